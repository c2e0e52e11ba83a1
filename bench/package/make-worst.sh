#!/usr/bin/env bash
# Builds the worst packages the reader meets into a cache folder (argument
# 1), once: for each kind, one that the caps refuse only after much work
# and ones that stay just within the caps with the most to hold. The folders
# above the entries are listed as dpkg needs them, and count against the
# caps of 250,000 entries and 32 MiB (33.55 MB) of paths.
#   worst-refused.deb  250,000 entries with 4,000-byte paths (1 GB of paths,
#                      a few MB of gzip)
#   worst-files.deb    247,500 executable files with 134-byte paths and long
#                      base names in 2,475 folders: 33.2 MB of paths
#   worst-dirs.deb     124,999 files, each in a directory of its own:
#                      33.25 MB of paths
#   worst-levels.deb   7,100 directories of 2,038 levels (paths of 4,086
#                      bytes) under /usr, where the installation-directory
#                      walk goes down every level, and the 2,038 folders
#                      above them: 33.2 MB of paths
#   worst-deepdirs.deb 249,939 directories of 63 levels (133-byte paths)
#                      under /usr, and the 61 above them: 16 million
#                      levels to walk
#   worst-services.deb 250,000 init scripts with 121-byte names, each giving
#                      the installation-directory rule names to relate
#   worst-names.deb    1,024 init scripts and 1,024 programs in /usr/sbin
#                      with 246-byte names of one-letter words (the most
#                      names that count, at the longest dpkg writes), then 240,000
#                      directories in /etc named in such words
#   worst-refused.rpm  250,000 files in one directory of 4,000 bytes
#   worst-files.rpm    250,000 files in one directory of 126 bytes
#
# Shapes that cost much more to read than to store, each a few MB at most;
# each data.tar lists ./opt and ./opt/w before the entries in them, as dpkg
# needs a vendor's folder listed:
#   bomb-gz.deb        data.tar.gz: one file of 20 GiB of zeros (20 MB)
#   bomb-xz.deb        the same as one data.tar.xz stream in 64 MiB blocks
#   bomb-zst.deb       data.tar.zst: 40 GiB of zeros as zstd -3 writes them (1.3 MB)
#   bomb-bz2.deb       data.tar.bz2: 5 GiB of zeros (4 KB)
#   bomb-lzma.deb      data.tar.lzma: 9 GiB of zeros (1.3 MB)
#   bomb-tail.deb      control.tar.gz: 2 GiB of zeros after the archive's end
#   tiny-blocks.deb    data.tar.xz in 200,000 blocks of 100 bytes
#   many-blocks.deb    data.tar.xz in 1,000,000 blocks of 16 bytes
#   repeats.deb        one executable path 200,000 times
#   pax-records.deb    control.tar.gz: 1,000 entries (the most a control
#                      member holds), each after a pax header of 1 MiB (the
#                      most the tar reader takes) of 8-byte uid records:
#                      the most pax numbers to check (dpkg refuses pax
#                      headers in data.tar, but its tar reads control.tar's)
#   header-records.deb 249,998 empty files (the entry cap, with the two
#                      folders), each after 17 GNU long-name
#                      records of its 114-byte name: 8.75 million tar header
#                      records (4.17 GiB), the most header records that the
#                      entry cap and the decoding budget admit
#   size-1.rpm         a recorded header-and-payload size of 1
#   worst-links.rpm    worst-files.rpm with device and inode numbers, each
#                      pair another, of one hash in librpm's hard-link
#                      table (rpm -qlp takes 60 s to build its file set)
#
# data.tar.xz members of 1 GiB where the parallel reading stops short and
# reads on in order:
#   giveup-budget.deb  8 MiB blocks: a file of zeros, then 36 MiB of tar
#                      header look-alikes in the last blocks, so the kept
#                      budget runs out after all other blocks were decoded
#   giveup-memory.deb  one stream: 900 MiB in 8 MiB blocks of "xz -0" (256 KiB
#                      dictionary), then blocks whose decoder needs 16 MiB
#   giveup-walk.deb    16 MiB blocks: 64 files of zeros, each after a
#                      symbolic link whose 100,000-byte target (a GNU long
#                      link record) is more than is kept after it; the one
#                      shape whose blocks are decoded again (once). No
#                      other extension in a data.tar that dpkg reads is
#                      that long, and dpkg cannot create such a link:
#                      refused at the first link, after the walk gave
#                      up on its block
#
# Real data, read against dpkg-deb -c by bench_package (VANTORIL_BENCH_DEBS):
#   image-xz.deb, image-zst.deb, image-gz.deb
#                      dpkg-deb -Zxz, -Zzstd, -Zgzip of a tree holding a
#                      4 GiB file of zeros (sparse) and a script
#   dense-bz2.deb, dense-lzma.deb, dense-gz.deb
#                      data.tar.bz2 (bzip2 -9), data.tar.lzma (xz
#                      --format=lzma -6) and data.tar.gz (gzip -6) of the first 400 MiB of files
#                      under /usr/lib/x86_64-linux-gnu, in name order
set -euo pipefail
cache=${1:?cache folder}
here=$(cd "$(dirname "$0")" && pwd)
craft_rpm=$here/../../tests/platform/interfaces/package/craft-rpm.py
mkdir -p "$cache"
cd "$cache"

for z in xz:xz zstd:zst gzip:gz; do
  name=image-${z#*:}.deb
  [[ -f $name ]] && continue
  tree=$(mktemp -d "$cache/image.XXXXXX")
  mkdir -p "$tree/DEBIAN" "$tree/opt/image"
  printf 'Package: image\nVersion: 1.0\nArchitecture: all\nMaintainer: Bench <bench@example.org>\nDescription: a disk image\n' \
    > "$tree/DEBIAN/control"
  printf '#!/bin/sh\nexec true\n' > "$tree/opt/image/run"
  chmod 755 "$tree/opt/image/run"
  truncate -s 4G "$tree/opt/image/disk.img"
  dpkg-deb --root-owner-group -Z"${z%:*}" --build "$tree" "$name" > /dev/null
  rm -rf "$tree"
done

dense() { # name, suffix, compressor...
  local name=$1 suffix=$2 work
  shift 2
  [[ -f $name ]] && return
  work=$(mktemp -d "$cache/dense.XXXXXX")
  printf '2.0\n' > "$work/debian-binary"
  printf 'Package: dense\nVersion: 1.0\nDescription: real data\n' > "$work/control"
  tar -C "$work" -czf "$work/control.tar.gz" ./control
  /usr/bin/python3 - > "$work/list" <<'PY'
import os
total = 0
print("./usr\n./usr/lib")
for root, dirs, files in os.walk("/usr/lib/x86_64-linux-gnu"):
    dirs.sort()
    print("." + root)
    for f in sorted(files):
        p = os.path.join(root, f)
        if total <= 400 << 20 and not os.path.islink(p) and os.path.isfile(p):
            total += os.path.getsize(p)
            print("." + p)
PY
  tar -C / --owner=0 --group=0 --no-recursion -cf - -T "$work/list" | "$@" > "$work/data.tar$suffix"
  (cd "$work" && ar rc "$cache/$name" debian-binary control.tar.gz "data.tar$suffix")
  rm -rf "$work"
}
dense dense-bz2.deb .bz2 bzip2 -9
dense dense-lzma.deb .lzma xz --format=lzma -6
dense dense-gz.deb .gz gzip -6

[[ -f bomb-gz.deb && -f bomb-xz.deb && -f bomb-zst.deb && -f bomb-bz2.deb && -f bomb-lzma.deb &&
   -f bomb-tail.deb && -f tiny-blocks.deb &&
   -f many-blocks.deb && -f repeats.deb && -f size-1.rpm &&
   -f giveup-budget.deb && -f giveup-memory.deb && -f giveup-walk.deb &&
   -f pax-records.deb && -f header-records.deb ]] ||
  /usr/bin/python3 - "$craft_rpm" "$here/../../tests/platform/interfaces/package/craft-deb.py" <<'PY'
import ast, bz2, io, lzma, subprocess, sys, tarfile, threading, zlib

# The fixtures' xz helpers (varint, read_varint, one_stream), their
# definitions alone.
with open(sys.argv[2]) as f:
    helpers = [d for d in ast.parse(f.read()).body if isinstance(d, ast.FunctionDef) and
               d.name in ("varint", "read_varint", "one_stream")]
exec(compile(ast.Module(helpers, []), sys.argv[2], "exec"))

def member(name, data):
    return b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name, 0, 0, 0, b"100644", len(data)) + data + \
        (b"\n" if len(data) % 2 else b"")

def gz(data):
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    return z.compress(data) + z.flush()

def gz_zeros(n):  # one gzip member of n zero bytes
    z, out, chunk = zlib.compressobj(9, zlib.DEFLATED, 31), [], bytes(1 << 24)
    for _ in range(n >> 24):
        out.append(z.compress(chunk))
    return b"".join(out) + z.flush()

def control_tar():
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=tarfile.GNU_FORMAT) as t:
        text = b"Package: worst\nVersion: 1.0-1\nDescription: worst case\n"
        info = tarfile.TarInfo("./control")
        info.size = len(text)
        t.addfile(info, io.BytesIO(text))
    return buf.getvalue()

def deb(name, data_name, data, control=None):
    with open(name, "wb") as f:
        f.write(b"!<arch>\n" + member(b"debian-binary", b"2.0\n") +
                member(b"control.tar.gz", control or gz(control_tar())) +
                member(data_name, data))

def folder(name):
    info = tarfile.TarInfo(name)
    info.type, info.mode = tarfile.DIRTYPE, 0o755
    return info.tobuf(tarfile.GNU_FORMAT)

# The folders above the entries of ./opt/w, listed first as dpkg-deb lists
# them: dpkg needs a vendor's folder before the entries in it.
folders = folder("./opt/") + folder("./opt/w/")

def big_file_header(size):  # the folders, then a file of `size` bytes
    info = tarfile.TarInfo("./opt/w/zeros")
    info.size, info.mode = size, 0o755
    return folders + info.tobuf(tarfile.GNU_FORMAT)

GiB = 1 << 30
zeros = gz_zeros(GiB)  # gzip members may follow each other
deb("bomb-gz.deb", b"data.tar.gz", gz(big_file_header(20 * GiB)) + zeros * 20 + gz(bytes(1024)))
deb("bomb-tail.deb", b"data.tar.gz", gz(control_tar()), gz(control_tar()) + zeros * 2)

def xz(data, *options):
    return subprocess.run(["xz", "-c", *options], input=data, check=True,
                          capture_output=True).stdout

# One xz stream of 320 blocks of 64 MiB.
gib_xz = subprocess.run("head -c 1073741824 /dev/zero | xz -c -0 -T4 --block-size=64MiB",
                        shell=True, check=True, capture_output=True).stdout
deb("bomb-xz.deb", b"data.tar.xz",
    one_stream(xz(big_file_header(20 * GiB)), *[gib_xz] * 20, xz(bytes(1024))))

def zeros_through(compressor, size):  # a tar of one file of `size` zeros, compressed
    out = [compressor.compress(big_file_header(size))]
    out += [compressor.compress(bytes(1 << 26)) for _ in range(size >> 26)]
    return b"".join(out) + compressor.compress(bytes(1024)) + compressor.flush()

deb("bomb-bz2.deb", b"data.tar.bz2", zeros_through(bz2.BZ2Compressor(9), 5 * GiB))
deb("bomb-lzma.deb", b"data.tar.lzma",
    zeros_through(lzma.LZMACompressor(lzma.FORMAT_ALONE, preset=0), 9 * GiB))
with subprocess.Popen(["zstd", "-q", "-3", "-c"], stdin=subprocess.PIPE,
                      stdout=subprocess.PIPE) as zstd:
    out = []
    reader = threading.Thread(target=lambda: out.append(zstd.stdout.read()))
    reader.start()
    zstd.stdin.write(big_file_header(40 * GiB))
    for _ in range(40 * 16):
        zstd.stdin.write(bytes(1 << 26))
    zstd.stdin.write(bytes(1024))
    zstd.stdin.close()
    reader.join()
deb("bomb-zst.deb", b"data.tar.zst", out[0])

def small_tar(files):
    buf = io.BytesIO()
    buf.write(folders)
    with tarfile.open(fileobj=buf, mode="w", format=tarfile.GNU_FORMAT) as t:
        for i in range(files):
            info = tarfile.TarInfo(f"./opt/w/f{i:06d}")
            info.size, info.mode = 1000, 0o755
            t.addfile(info, io.BytesIO(bytes(1000)))
    return buf.getvalue()

deb("tiny-blocks.deb", b"data.tar.xz", xz(small_tar(13000), "-0", "-T4", "--block-size=100"))
deb("many-blocks.deb", b"data.tar.xz", xz(small_tar(10400), "-0", "-T4", "--block-size=16"))

def xz_tar(files, fmt, *streams):
    """files: (name, size, pax headers, bytes or None for zeros, or the
    target of a symbolic link as text; a name ending in "/" is a folder); streams:
    (bytes or None for the rest, xz options) each: the tar is streamed into
    xz, one xz stream after the other."""
    procs = [subprocess.Popen(["xz", "-c", "-T4", *options], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE) for _, options in streams]
    outs = [[] for _ in procs]
    readers = [threading.Thread(target=lambda p=p, o=o: o.append(p.stdout.read()))
               for p, o in zip(procs, outs)]
    for r in readers:
        r.start()

    class Split(io.RawIOBase):
        at, left = 0, streams[0][0]

        def writable(self):
            return True

        def write(self, b):
            b, size = bytes(b), len(b)
            while b:
                n = len(b) if self.left is None else min(len(b), self.left)
                procs[self.at].stdin.write(b[:n])
                b = b[n:]
                if self.left is not None:
                    self.left -= n
                    if self.left == 0:
                        procs[self.at].stdin.close()
                        self.at += 1
                        self.left = streams[self.at][0]
            return size

    with open("/dev/zero", "rb") as zeros, \
            tarfile.open(fileobj=Split(), mode="w|", format=fmt) as t:
        for name, size, pax, data in files:
            info = tarfile.TarInfo(name)
            info.size, info.mode, info.pax_headers = size, 0o755, pax
            if name.endswith("/"):
                info.type = tarfile.DIRTYPE
            elif isinstance(data, str):
                info.type, info.linkname = tarfile.SYMTYPE, data
            t.addfile(info, io.BytesIO(data) if isinstance(data, bytes) else zeros)
    procs[-1].stdin.close()
    for p, r in zip(procs, readers):
        r.join()
        p.wait()
    return one_stream(*(o[0] for o in outs))

MiB = 1 << 20
blocks8 = (None, ["-0", "--block-size=8MiB"])
fake = tarfile.TarInfo("./fake").tobuf(tarfile.GNU_FORMAT)
dirs = [("./opt/", 0, {}, None), ("./opt/w/", 0, {}, None)]
deb("giveup-budget.deb", b"data.tar.xz",
    xz_tar(dirs + [("./opt/w/zeros", 980 * MiB, {}, None),
            ("./opt/w/fake", 36 * MiB, {}, fake * (36 * MiB // 512))], tarfile.GNU_FORMAT, blocks8))
deb("giveup-memory.deb", b"data.tar.xz",
    xz_tar(dirs + [("./opt/w/zeros", 1016 * MiB, {}, None)], tarfile.GNU_FORMAT,
           (900 * MiB, ["-0", "--block-size=8MiB"]),
           (None, ["--lzma2=preset=0,dict=16MiB", "--block-size=8MiB"])))
deb("giveup-walk.deb", b"data.tar.xz",
    xz_tar(dirs + [f for i in range(64) for f in
                   ((f"./opt/w/l{i:03d}", 0, {}, "t" * 100000),
                    (f"./opt/w/z{i:03d}", 16 * MiB - 110000, {}, None))],
           tarfile.GNU_FORMAT, (None, ["-0", "--block-size=16MiB"])))

info = tarfile.TarInfo("./opt/w/run")
info.mode = 0o755
deb("repeats.deb", b"data.tar.gz",
    gz(folders + info.tobuf(tarfile.GNU_FORMAT) * 200000 + bytes(1024)))

# dpkg refuses pax headers in data.tar, but extracts control.tar with tar,
# which reads them: the pax records go into control.tar, 1,000 entries
# (the most the control member may hold), the control file the last.
pax = tarfile.TarInfo("././@PaxHeader")
pax.type, pax.size = tarfile.XHDTYPE, MiB
pax = pax.tobuf(tarfile.USTAR_FORMAT) + b"8 uid=1\n" * (MiB // 8)
text = b"Package: worst\nVersion: 1.0-1\nDescription: worst case\n"
z, parts = zlib.compressobj(9, zlib.DEFLATED, 31), []
for i in range(1000):
    info = tarfile.TarInfo(f"./f{i:04d}" if i < 999 else "./control")
    info.size = 0 if i < 999 else len(text)
    parts.append(z.compress(pax + info.tobuf(tarfile.USTAR_FORMAT)))
parts.append(z.compress(text.ljust(512, b"\0") + bytes(1024)) + z.flush())
info = tarfile.TarInfo("./opt/w/run")
info.mode = 0o755
deb("pax-records.deb", b"data.tar.gz", gz(folders + info.tobuf(tarfile.GNU_FORMAT) + bytes(1024)),
    control=b"".join(parts))

# GNU long-name records in data.tar, which dpkg reads: each entry's name
# (114 bytes) given 17 times, so 35 header records an entry.
z = zlib.compressobj(1, zlib.DEFLATED, 31)
parts = [z.compress(folders)]
for i in range(249998):
    info = tarfile.TarInfo(f"./opt/w/{'n' * 100}{i:06d}")
    info.mode = 0o755
    record = info.tobuf(tarfile.GNU_FORMAT)
    parts.append(z.compress(record[:1024] * 16 + record))
deb("header-records.deb", b"data.tar.gz", b"".join(parts) + z.compress(bytes(1024)) + z.flush())

subprocess.run(["/usr/bin/python3", sys.argv[1], "size-1.rpm", "3", "20", "100755", "1"], check=True)
PY
# Workbooks, each read or refused within the reader's caps: the most items,
# and for each shape whose cost grows faster than its file, the worst the
# caps allow (read) and the shape as first measured (refused):
#   many-strings.xlsx     8,000,000 empty shared strings
#   many-cells.xlsx       2,000,000 cells, all at A1
#   shared.xlsx           a 32 MiB shared string (in runs of 1 MiB) shown
#                         by one cell
#   shared-200.xlsx       an 8 MiB shared string (in runs of 1 MiB) shown
#                         by 200 cells
#   attributes.xlsx       64 MiB of elements of 64 attributes each, their
#                         prefix declared first of 32 declarations in scope
#   attributes-100000.xlsx one cell with 100,000 attributes
#   inline.xlsx           a 32 MiB inline text in runs of 1 MiB
#   inline-120.xlsx       a 120 MiB inline text
#   nesting.xlsx          64 MiB of empty elements 64 deep, 32 namespace
#                         declarations in scope
#   nesting-5m.xlsx       elements nested 5,000,000 deep
#   sheets.xlsx           a workbook part listing 1,500,000 sheets
#   relationships.xlsx    1,000,000 relationships of the workbook part
# and the zip entries, each workbook with the four platform sheets (the
# catalogue command reads them all):
#   entries-100000.xlsx   100,000 empty entries
#   entries-600000.xlsx   600,000 empty entries
#   entries-4096.xlsx     4,096 entries in all, empty parts beside the sheets
#   entries-names.xlsx    the same with 65,000-byte part names
books="many-strings many-cells shared shared-200 attributes attributes-100000 inline
       inline-120 nesting nesting-5m sheets relationships entries-100000 entries-600000
       entries-4096 entries-names"
for book in $books; do [[ -f $book.xlsx ]] || missing=1; done
[[ -z ${missing:-} ]] || /usr/bin/python3 - <<'PY'
import os, random, zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
MiB = 1 << 20

TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
SML = "application/vnd.openxmlformats-officedocument.spreadsheetml"

def xlsx(name, shared, rows, after="", sheets="", rels="", stored=False, entries=()):
    """One sheet "Talvane"; the shared-string table `shared`, the sheet's
    rows `rows` and what follows them `after`; more <sheet> entries and
    relationships of the workbook part; then empty entries of the names
    `entries`."""
    method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(name, "w", method) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="%s"><Override PartName="/xl/workbook.xml" '
                   'ContentType="%s.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" '
                   'ContentType="%s.worksheet+xml"/></Types>' % (TYPES, SML, SML))
        z.writestr("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" '
                   'Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>'
                   % (PKG, REL))
        z.writestr("xl/workbook.xml", '<workbook %s xmlns:r="%s"><sheets><sheet name="Talvane" '
                   'sheetId="1" r:id="rId1"/>%s</sheets></workbook>' % (NS, REL, sheets))
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="%s"><Relationship '
                   'Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship '
                   'Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>%s'
                   '</Relationships>' % (PKG, REL, REL, rels))
        z.writestr("xl/sharedStrings.xml", "<sst %s>%s</sst>" % (NS, shared))
        z.writestr("xl/worksheets/sheet1.xml",
                   "<worksheet %s><sheetData>%s</sheetData>%s</worksheet>" % (NS, rows, after))
        for entry in entries:
            z.writestr(entry, "")

# Letters a to d at random: deflate keeps them below the 100-fold ratio cap.
table = bytes(b"abcd"[i & 3] for i in range(256))
def letters(n):
    return os.urandom(n).translate(table).decode()

def runs(n):  # n runs of 1 MiB of text each
    return "".join("<r><t>%s</t></r>" % letters(MiB) for _ in range(n))

def fill(head, element, tail, size):  # head, then element repeated, then tail: size bytes
    return head + element * ((size - len(head) - len(tail)) // len(element)) + tail

# A blank at random keeps deflate below the reader's 100-fold ratio cap.
rand = random.Random(5)
xlsx("many-strings.xlsx", "".join(rand.choice(("<si/>", "<si/> ")) for _ in range(8000000)),
     '<row r="1"><c r="A1" t="s"><v>0</v></c></row>')
xlsx("many-cells.xlsx", "", '<row r="1">' + "".join('<c r="A1"><v>%d</v></c>' % rand.randrange(10)
                                                   for _ in range(2000000)) + "</row>")

# The parts together just within 64 MiB, the sheet part within 48 MiB.
cell = '<row r="1"><c r="A1"><v>1</v></c></row>'
xlsx("shared.xlsx", "<si>%s</si>" % runs(32), '<row r="1"><c r="A1" t="s"><v>0</v></c></row>')
xlsx("shared-200.xlsx", "<si>%s</si>" % runs(8), "<row>%s</row>" % ('<c t="s"><v>0</v></c>' * 200))
# Each part's root declares one namespace; 31 more, the prefix p first.
decls = '<p:w xmlns:p="u">' + "".join('<q xmlns:n%d="u">' % i for i in range(30))
ends = "</q>" * 30 + "</p:w>"
attrs = "<p:x %s/>" % " ".join('p:a%d=""' % i for i in range(64))
xlsx("attributes.xlsx", fill(decls, attrs, ends, 16 * MiB - 4096), cell,
     fill(decls, attrs, ends, 48 * MiB - 4096), stored=True)
xlsx("attributes-100000.xlsx", "",
     '<row r="1"><c r="A1" %s><v>1</v></c></row>' % " ".join('a%d=""' % i for i in range(100000)))
xlsx("inline.xlsx", "", '<row r="1"><c r="A1" t="inlineStr"><is>%s</is></c></row>' % runs(32))
xlsx("inline-120.xlsx", "",
     '<row r="1"><c r="A1" t="inlineStr"><is><t>%s</t></is></c></row>' % letters(120 * MiB))
# The root, 31 levels declaring and 31 more hold empty elements at level 64.
decls = "".join('<q xmlns:n%d="u">' % i for i in range(31)) + "<x>" * 31
ends = "</x>" * 31 + "</q>" * 31
xlsx("nesting.xlsx", fill(decls, "<x/>", ends, 16 * MiB - 4096), cell,
     fill(decls, "<x/>", ends, 48 * MiB - 4096), stored=True)
xlsx("nesting-5m.xlsx", "", cell + "<x>" * 5000000 + "</x>" * 5000000, stored=True)
xlsx("sheets.xlsx", "", cell, sheets="".join('<sheet name="%x" r:id="rId1"/>' % i
                                             for i in range(1500000)), stored=True)
xlsx("relationships.xlsx", "", cell, rels="".join('<Relationship Id="%x" Type="" Target="%x"/>'
                                                  % (i, i) for i in range(1000000)), stored=True)

# The catalogue's headers and one row; every platform sheet shows the one part.
def text(column, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (column, value)
catalogue = ('<row r="1">%s</row><row r="2">%s</row>'
             % ("".join(text(c + "1", h) for c, h in zip("ABCDE", ("序号", "敏感文件", "文件类型", "类型", "敏感权限"))),
                "".join(text(c + "2", v) for c, v in zip("ABCDE", ("1", "/etc/a", "文件", "etc_t", "read")))))
platforms = "".join('<sheet name="%s" sheetId="%d" r:id="rId1"/>' % (p, i)
                    for i, p in enumerate(("Pellora", "Kestrune", "Kestrune-服务器"), 2))
xlsx("entries-100000.xlsx", "", catalogue, sheets=platforms,
     entries=("t/%06d" % i for i in range(100000)))
xlsx("entries-600000.xlsx", "", catalogue, sheets=platforms,
     entries=("t/%06d" % i for i in range(600000)))
# Six parts beside the empty ones.
xlsx("entries-4096.xlsx", "", catalogue, sheets=platforms,
     entries=("t/%06d.xml" % i for i in range(4090)))
xlsx("entries-names.xlsx", "", catalogue, sheets=platforms,
     entries=("t/%s%06d.xml" % ("n" * 64990, i) for i in range(4090)))
PY

[[ -f worst-refused.deb && -f worst-files.deb && -f worst-dirs.deb && -f worst-refused.rpm &&
   -f worst-files.rpm && -f worst-links.rpm && -f worst-levels.deb && -f worst-deepdirs.deb &&
   -f worst-services.deb && -f worst-names.deb ]] && exit 0

/usr/bin/python3 - <<'PY'
import io, tarfile, zlib

def member(name, data):
    return b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name, 0, 0, 0, b"100644", len(data)) + data + \
        (b"\n" if len(data) % 2 else b"")

# Folders a platform has by standard, which dpkg needs no entry for.
standard = {"./etc/init.d/", "./usr/sbin/"}

def deb(name, paths, mode):
    """Each folder above an entry, below the top level and not standard, is
    listed before it, as dpkg needs."""
    ctl = io.BytesIO()
    with tarfile.open(fileobj=ctl, mode="w:gz") as t:
        text = b"Package: worst\nVersion: 1.0-1\nDescription: worst case\n"
        info = tarfile.TarInfo("./control")
        info.size = len(text)
        t.addfile(info, io.BytesIO(text))
    z = zlib.compressobj(1, zlib.DEFLATED, 31)
    data, listed = [], set(standard)

    def entry(p):
        info = tarfile.TarInfo(p)
        info.mode = mode
        if p.endswith("/"):  # a folder, as dpkg-deb writes one
            info.type = tarfile.DIRTYPE
        data.append(z.compress(info.tobuf(tarfile.GNU_FORMAT)))

    for p in paths:
        parts = p.rstrip("/").split("/")
        for k in range(3, len(parts)):
            folder = "/".join(parts[:k]) + "/"
            if folder not in listed:
                listed.add(folder)
                entry(folder)
        entry(p)
    data.append(z.compress(b"\0" * 10240) + z.flush())
    with open(name, "wb") as f:
        f.write(b"!<arch>\n" + member(b"debian-binary", b"2.0\n") +
                member(b"control.tar.gz", ctl.getvalue()) + member(b"data.tar.gz", b"".join(data)))

n = 250000
deb("worst-refused.deb", (f"./opt/{'/'.join(['d' * 198] * 20)}/f{i:06d}" for i in range(n)), 0o755)
deb("worst-files.deb", (f"./opt/w/d{i // 100:04d}/{'x' * 115}{i:06d}" for i in range(247500)), 0o755)
deb("worst-dirs.deb", (f"./opt/w/{'y' * 119}{i:06d}/f" for i in range(124999)), 0o755)
deb("worst-levels.deb", (f"./usr{'/x' * 2038}/{i:05d}/" for i in range(7100)), 0o755)
deb("worst-deepdirs.deb", (f"./usr{'/x' * 61}/{i:06d}/" for i in range(n - 61)), 0o755)
deb("worst-services.deb", (f"./etc/init.d/lib{'s' * 111}{i:06d}d" for i in range(n)), 0o755)
words = "-".join("abcdefghij" * 198)[:241]
deb("worst-names.deb", [f"./etc/init.d/{words}{i:04d}" for i in range(1024)] +
    [f"./usr/sbin/{words}{i:04d}d" for i in range(1024)] +
    [f"./etc/{words[:70]}-{i:06d}/" for i in range(240000)], 0o755)
PY
/usr/bin/python3 "$craft_rpm" worst-refused.rpm 250000 4000
/usr/bin/python3 "$craft_rpm" worst-files.rpm 250000 126
/usr/bin/python3 "$craft_rpm" worst-links.rpm 250000 126 --colliding-inodes
