"""Writes hand-made .deb files into the folder argv[1]: one well-formed
package (crafted-ok.deb) and variants that each break one rule, which the
package reader must refuse, and data.tar.xz packages of many small xz
blocks, as multi-threaded xz writes them (multiblock-*.deb). dpkg-deb
itself would not build them."""
import bz2
import gzip
import io
import lzma
import random
import subprocess
import sys
import tarfile
import zlib

OUT = sys.argv[1]


def tar(entries, compress=True, fmt=tarfile.GNU_FORMAT, pax=None, glob=None):
    """entries: (name, data) or (name, data, file mode), data None for a
    directory, ("sym" or "hard", target) for a link, ("chr", ""), ("blk",
    "") or ("fifo", "") for a device node (0, 0) or a FIFO; pax: extended
    header records by entry name; glob: the records of a global header."""
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=fmt, pax_headers=glob) as t:
        for name, data, *mode in entries:
            info = tarfile.TarInfo(name)
            info.pax_headers = (pax or {}).get(name, {})
            if data is None:
                info.type, info.mode = tarfile.DIRTYPE, 0o755
                t.addfile(info)
            elif isinstance(data, tuple):
                kind, info.linkname = data
                info.type = {"sym": tarfile.SYMTYPE, "hard": tarfile.LNKTYPE,
                             "chr": tarfile.CHRTYPE, "blk": tarfile.BLKTYPE,
                             "fifo": tarfile.FIFOTYPE}[kind]
                info.mode = 0o777 if kind == "sym" else 0o755
                t.addfile(info)
            else:
                info.size, info.mode = len(data), mode[0] if mode else 0o755
                t.addfile(info, io.BytesIO(data))
    raw = buf.getvalue()
    return gzip.compress(raw, compresslevel=1) if compress else raw


def with_folders(entries):
    """entries, each folder above an entry listed before it where no entry
    does so already: dpkg writes an entry only into a folder in place."""
    out, seen = [], set()
    for entry in entries:
        parts = entry[0].removeprefix("./").rstrip("/").split("/")
        for depth in range(1, len(parts)):
            folder = "./" + "/".join(parts[:depth]) + "/"
            if folder not in seen:
                seen.add(folder)
                out.append((folder, None))
        if entry[1] is None:
            seen.add(entry[0])
        out.append(entry)
    return out


def ar(members):
    out = [b"!<arch>\n"]
    for name, data in members:
        head = b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name.encode(), 0, 0, 0, b"100644", len(data))
        out += [head, data, b"\n" if len(data) % 2 else b""]
    return b"".join(out)


def control_text(package=b"acme-guard", version=b"2.5.1-3", source=None):
    return b"Package: " + package + (b"\nSource: " + source if source else b"") + \
        b"\nVersion: " + version + b"\nDescription: crafted\n"


def control(package=b"acme-guard", version=b"2.5.1-3", source=None):
    return tar([("./", None), ("./control", control_text(package, version, source))])


DATA = [("./", None), ("./opt/", None), ("./opt/acme/", None), ("./opt/acme/run", b"x")]


def deb(name, members):
    with open(f"{OUT}/{name}.deb", "wb") as f:
        f.write(ar(members))


def standard(ctl=None, data=None):
    return [("debian-binary", b"2.0\n"), ("control.tar.gz", ctl or control()),
            ("data.tar.gz", data or tar(DATA))]


deb("crafted-ok", standard())
# Links are listed as they stand and never followed, whatever they point at.
# The hard link in /opt/acme-tools is the only file there: the folder is
# offered for its sake.
deb("crafted-links", standard(data=tar(with_folders(DATA + [
    ("./opt/acme/again", ("hard", "./opt/acme/run")),
    ("./opt/acme-tools/run", ("hard", "./opt/acme/run")),
    ("./opt/acme/shadow", ("sym", "/etc/shadow")),
    ("./opt/acme/up", ("sym", "../../../..")),
]))))
# A path named again: installers differ on which listing wins (dpkg
# installs the last), so it is refused.
deb("hostile-repeats", standard(data=tar(DATA + [
    ("./opt/acme/run", b"y", 0o644), ("./opt/acme/", None), ("./opt/acme/run", b"z"),
])))
# Files, each folder listed just before the first entry in it.
deb("crafted-softdir", standard(ctl=control(source=b"acme"), data=tar(with_folders([
    ("./usr/share/locale/de/LC_MESSAGES/acme.mo", b"x"),
    ("./usr/share/icons/hicolor/48x48/apps/acme.png", b"x"),
    ("./usr/lib/systemd/system/acme.timer", b"x"),
    ("./usr/lib/python3/dist-packages/acme/__init__.py", b"x"),
    ("./usr/lib/x86_64-linux-gnu/acme/plugin.so", b"x"),
    ("./usr/lib/x86_64-linux-gnu/libacme.so.1", b"x"),
    ("./etc/rc2.d/S01acme", b"x"),
    ("./acme-root/tool", b"x"),
    ("./opt/acme/bin/run", b"x"),
    ("./opt/acme/lib/more", b"x"),
    ("./var/lib/acme/state", b"x"),
    ("./usr/share/acme/data", b"x"),
    ("./topfile", b"x"),
]))))
# Folders not in place when dpkg comes to an entry in them (missing, or
# listed after it): a platform has its standard folders, but not a
# product's own, nor one that only packages make (/usr/share/vim).
for tag, entries in [
        ("vendor-missing", DATA + [("./opt/acme/lib/x", b"x")]),
        ("vendor-after", DATA + [("./opt/acme/lib/x", b"x"), ("./opt/acme/lib/", None)]),
        ("vendor-deep", DATA + [("./opt/acme/a/", None), ("./opt/acme/a/b/c/x", b"x")]),
        ("filled-missing", DATA + [("./usr/share/vim/acme.vim", b"x")]),
        ("system-missing", DATA + [("./usr/share/doc/acme/", None),
                                   ("./usr/share/doc/acme/copyright", b"x"),
                                   ("./usr/lib/x86_64-linux-gnu/libacme.so", b"x")]),
        ("system-after", DATA + [("./etc/default/acme", b"x"), ("./etc/default/", None),
                                 ("./etc/", None)])]:
    deb(f"folder-{tag}", standard(data=tar(entries)))
for tag, package in [("slash", b"acme/guard"), ("dotdot", b"acme..guard"),
                     ("blank", b"acme guard"), ("bell", b"acme\x07guard"),
                     ("nul", b"acme\x00guard"), ("escape", b"acme\x1bguard"),
                     ("empty", b"")]:
    deb(f"hostile-name-{tag}", standard(ctl=control(package=package)))
for tag, version in [("slash", b"1/2"), ("dotdot", b"1..2"), ("blank", b"1 2"),
                     ("cr", b"1\r2"), ("epoch", b"x:1.0")]:
    deb(f"hostile-version-{tag}", standard(ctl=control(version=version)))
for tag, path in [("dotdot", "./opt/../../etc/shadow"), ("newline", "./opt/a\nb"),
                  ("escape", "./opt/a\x1bb"), ("rootdotdot", "../etc/passwd")]:
    deb(f"hostile-path-{tag}", standard(data=tar(DATA + [(path, b"x")])))
deb("hostile-no-magic", standard()[1:])
deb("hostile-magic-3", [("debian-binary", b"3.0\n")] + standard()[1:])
deb("hostile-data-first", [standard()[0], standard()[2], standard()[1]])
deb("hostile-no-data", standard()[:2])
deb("hostile-no-control", [standard()[0], standard()[2]])
deb("hostile-bz2-member", [standard()[0], standard()[1], ("data.tar.bz2", b"BZh9")])
deb("hostile-stray-member", standard() + [("evil", b"x")])
deb("hostile-control-not-gzip", [standard()[0], ("control.tar.gz", tar(DATA, False)),
                                 standard()[2]])

# pax extended headers whose numbers are none, in control.tar, which dpkg
# extracts with tar (its own unpacker refuses every pax header in data.tar).
# A tar reader takes "size=12abc" for 12: the empty ./run would have 512
# bytes of data, the header of ./control, and the control file would be lost.
def pax_control(records, extra=(), run=b""):
    return tar([("./", None), ("./run", run)] + list(extra) + [("./control", control_text())],
               fmt=tarfile.PAX_FORMAT, pax={"./run": records})


PAX_DATA = DATA[:3] + [("./opt/acme/run", b""), ("./opt/acme/hidden", b""),
                       ("./opt/acme/last", b"x")]


def pax_data(records, glob=None):
    return tar(PAX_DATA, fmt=tarfile.PAX_FORMAT, pax={"./opt/acme/run": records}, glob=glob)


for tag, key, value in [
        ("size-letters", "size", "12abc"), ("size-empty", "size", ""), ("size-plus", "size", "+0"),
        ("size-blank", "size", " 0"), ("size-overflow", "size", "9223372036854775808"),
        ("uid-minus", "uid", "-1"), ("gid-overflow", "gid", "4294967296"),
        ("mtime-letters", "mtime", "1700000000.5x"), ("mtime-point", "mtime", "1700000000."),
        ("mtime-plus", "mtime", "+1"), ("mtime-points", "mtime", "1.2.3"),
        ("atime-empty", "atime", ""), ("sparse-size", "GNU.sparse.size", "1k"),
        ("sparse-realsize", "GNU.sparse.realsize", ""), ("sparse-offset", "GNU.sparse.offset", "-5"),
        ("sparse-numbytes", "GNU.sparse.numbytes", "0x10"),
        ("sparse-numblocks", "GNU.sparse.numblocks", "1e3"),
        ("sparse-major", "GNU.sparse.major", "1.0"),
        ("sparse-minor", "GNU.sparse.minor", "2147483648"),
        ("sparse-map", "GNU.sparse.map", "0,5,10")]:
    deb(f"hostile-pax-{tag}", standard(ctl=pax_control({key: value})))
# Any pax header in data.tar, sound numbers and all, a global one (which
# renames every later entry to tar) too: dpkg refuses the package.
deb("hostile-pax-data", standard(data=pax_data({"mtime": "1.5"})))
deb("hostile-pax-global", standard(data=pax_data({}, glob={"path": "./opt/acme/gevil"})))
deb("hostile-pax-control", standard(ctl=tar([("./", None), ("./control", control_text())],
                                             fmt=tarfile.PAX_FORMAT,
                                             pax={"./control": {"uid": "abc"}})))
# A pax size holds for its entry alone: the symbolic link after the file
# that one is given for has none.
deb("crafted-pax-size",
    standard(ctl=pax_control({"size": "1"}, [("./link", ("sym", "run"))], run=b"x")))
# Sound numbers at their limits, a time before 1970, and a text that only
# looks like one.
deb("crafted-pax", standard(ctl=pax_control(
    {"mtime": "1700000000.123456789", "atime": "-86400.5", "uid": "4294967295", "gid": "0",
     "SCHILY.nlink": "1", "comment": "size=12abc"})))

# One entry more than the reader's cap (250,000), as raw GNU tar headers.
def header(name, kind=b"0", size=b"00000000000\0"):
    h = bytearray(512)
    h[0:len(name)] = name
    h[100:108], h[124:136], h[136:148] = b"0000644\0", size, b"00000000000\0"
    h[156], h[257:265], h[148:156] = kind[0], b"ustar  \0", b" " * 8
    h[148:156] = b"%06o\0 " % sum(h)
    return bytes(h)

raw = b"".join(header(b"./f%06d" % i) for i in range(250001)) + bytes(1024)


# The pax header after a GNU long name whose size is written in base-256,
# as the reader finds its way to it; and one that no entry follows.
def extension(name, kind, body, size=None):
    size = size or b"%011o\0" % len(body)
    return header(name, kind, size) + body + bytes(-len(body) % 512)


long_name = b"./opt/acme/" + b"r" * 120
deb("hostile-pax-after-longname", standard(data=gzip.compress(
    header(b"./", b"5") + header(b"./opt/", b"5") +
    header(b"./opt/acme/", b"5") +
    extension(b"././@LongLink", b"L", long_name + b"\0",
              b"\x80" + bytes(10) + bytes([len(long_name) + 1])) +
    extension(b"././@PaxHeader", b"x", b"14 size=12abc\n") + header(b"./opt/acme/run") +
    header(b"./opt/acme/hidden") + header(b"./opt/acme/last") + bytes(1024))))
deb("hostile-pax-at-end", standard(data=gzip.compress(
    header(b"./", b"5") + extension(b"././@PaxHeader", b"x", b"12 uid=100\n") + bytes(1024))))
deb("hostile-too-many-entries", standard(data=gzip.compress(raw, compresslevel=1)))
# 9,000 paths of 4,000 bytes (in folders of 199-byte names): each within
# the caps on one path, together beyond the 32 MiB the reader allows for
# all paths.
long_dir = "./opt/" + "/".join(["d" * 199] * 20)
deb("hostile-paths-too-long-together", standard(data=tar(
    [(f"{long_dir}/f{i:05d}", b"", 0o644) for i in range(9000)])))


def deep(total):
    """Folders of 199-byte names under /opt/acme, then a file: its absolute
    path takes `total` bytes."""
    folders = ["./opt/acme"]
    while total - len(folders[-1]) + 1 > 201:
        folders.append(folders[-1] + "/" + "d" * 199)
    return [(f + "/", None) for f in folders[1:]] + \
        [(folders[-1] + "/" + "f" * (total - len(folders[-1])), b"x")]


# dpkg writes each entry, folders too, first under a name 9 bytes longer
# ("<name>.dpkg-new"): it writes names of 246 bytes and absolute paths of
# 4,086 at most (NAME_MAX 255, PATH_MAX 4096 with its NUL).
deb("crafted-long-names", standard(data=tar(DATA + [
    ("./opt/acme/" + "n" * 246, b"x"), ("./opt/acme/" + "m" * 246 + "/", None)] + deep(4086))))
deb("hostile-name-247", standard(data=tar(DATA + [("./opt/acme/" + "n" * 247, b"x")])))
deb("hostile-folder-name-247", standard(data=tar(DATA + [("./opt/acme/" + "m" * 247 + "/", None)])))
deb("hostile-path-4087", standard(data=tar(DATA + deep(4087))))

# Entries that dpkg cannot write where the package puts them, each a rule of
# its own in the reader: a link, a device or a FIFO under the symbolic link
# ./opt/acme/ln (dpkg puts links in place at the end of the unpack), listed
# after it or before; an executable two levels under the link ./lib, the
# standard folder between not listed; a file named "./opt//y" and a hard
# link to "./opt/y" (dpkg finds the file only by the name the package gives
# it); a file in a folder whose name takes 256 bytes, beyond the system's
# limit (not listed: listed, the folder is refused for its own name).
UNDER_LINK = DATA + [("./opt/acme/ln", ("sym", "run"))]
for tag, entry in [("link", ("sym", "../run")), ("chr", ("chr", "")), ("blk", ("blk", "")),
                   ("fifo", ("fifo", ""))]:
    deb(f"unwritable-{tag}-under-link",
        standard(data=tar(UNDER_LINK + [("./opt/acme/ln/x", entry)])))
deb("unwritable-chr-before-link", standard(data=tar(
    DATA + [("./opt/acme/ln/x", ("chr", "")), ("./opt/acme/ln", ("sym", "run"))])))
deb("unwritable-two-under-link", standard(data=tar(
    DATA + [("./lib", ("sym", "usr/lib")), ("./lib/x86_64-linux-gnu/acme-run", b"x", 0o755)])))
deb("unwritable-hardlink-other-name", standard(data=tar(
    DATA + [("./opt//y", b"x", 0o755), ("./opt/z", ("hard", "./opt/y"))])))
# A symbolic link whose target takes one byte more than the system takes,
# and one at the limit, which dpkg creates.
deb("unwritable-link-target-4096", standard(data=tar(DATA + [("./opt/acme/ln", ("sym", "a/" * 2048))])))
deb("crafted-link-target-4095", standard(data=tar(DATA + [("./opt/acme/ln", ("sym", "a/" * 2047 + "a"))])))
deb("unwritable-in-folder-256", standard(data=tar(DATA + [("./opt/" + "m" * 256 + "/f", b"x")])))


# Multi-block xz: about 900 KiB of file data in blocks of about 200 KiB
# (well beyond what the reader keeps at each block start), so headers,
# long-name and pax records and the fake headers of a tar file inside the
# package fall anywhere in blocks; the fourth block ends inside the first
# header record of the last entry with an extension header (the blocks are
# no whole number of tar records long).
def xz_blocks(raw, level="-6", block="150KiB"):
    return subprocess.run(["xz", level, "-T2", f"--block-size={block}", "-c"], input=raw,
                          check=True, capture_output=True).stdout


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append(n & 0x7f | 0x80)
        n >>= 7
    return bytes(out + bytes([n]))


def read_varint(raw, at):
    n = shift = 0
    while True:
        n, shift, at = n | (raw[at] & 0x7f) << shift, shift + 7, at + 1
        if raw[at - 1] < 0x80:
            return n, at


def one_stream(*streams):
    """The blocks of xz streams (one stream each, of one check type) as the
    blocks of a single stream, with an index of them all."""
    blocks, records = [], []
    for s in streams:
        assert s[6:8] == streams[0][6:8]
        index = len(s) - 12 - (int.from_bytes(s[-8:-4], "little") + 1) * 4
        blocks.append(s[12:index])
        count, at = read_varint(s, index + 1)
        for _ in range(2 * count):
            n, at = read_varint(s, at)
            records.append(varint(n))
    body = b"\0" + varint(len(records) // 2) + b"".join(records)
    body += bytes(-len(body) % 4)
    index = body + zlib.crc32(body).to_bytes(4, "little")
    footer = (len(index) // 4 - 1).to_bytes(4, "little") + streams[0][6:8]
    return (streams[0][:12] + b"".join(blocks) + index + zlib.crc32(footer).to_bytes(4, "little") +
            footer + b"YZ")


def last_extended(raw):
    """Where the headers of the last entry with an extension header begin."""
    with tarfile.open(fileobj=io.BytesIO(raw)) as t:
        return [m for m in t.getmembers() if m.offset_data - m.offset > 512][-1].offset


def xz_straddling(raw, changed=None):
    """raw, or its `changed` form, in blocks the fourth of which ends in
    the first header record of raw's last entry with an extension header."""
    return xz_blocks(changed or raw, block=str((last_extended(raw) + 300) // 4))


def multiblock_tar(fmt, cut=None, pax=None):
    rand = random.Random(7)
    entries = [("./", None), ("./opt/", None), ("./opt/multi/", None), ("./opt/multi/bin/", None)]
    entries += [(f"./opt/multi/bin/run-{i}", rand.randbytes(rand.randrange(1, 60000)),
                 0o755 if i % 3 else 0o644) for i in range(24)]
    inner = tar([("../../etc/passwd", b"x" * 700), ("./" + "evil/" * 30 + "name", b"y")],
                compress=False)
    entries += [("./opt/multi/share/inner.tar", inner * 6, 0o644),
                ("./opt/multi/" + "long-directory-name/" * 8 + "file", b"z" * 3000),
                ("./opt/multi/data/my notes.txt", b"notes", 0o644),
                ("./opt/multi/data/说明.txt", rand.randbytes(70000)),
                ("./opt/multi/again", ("hard", "./opt/multi/bin/run-3")),
                ("./opt/multi/link", ("sym", "../../etc/shadow"))]
    raw = tar(with_folders(entries), compress=False, fmt=fmt, pax=pax)
    return raw[:cut] if cut else raw


def multiblock(name, data):
    deb(name, [standard()[0], standard()[1], ("data.tar.xz", data)])


multiblock("multiblock-gnu", xz_straddling(multiblock_tar(tarfile.GNU_FORMAT)))
multiblock("multiblock-pax", xz_straddling(multiblock_tar(tarfile.PAX_FORMAT)))
# Where the parallel decoding stops short, the reading goes on in order:
# the later blocks need more decoder memory than the first block, and a
# pax header of 100 KB holds more than is kept after it (multiblock-flood
# below spends the kept budget).
memory = multiblock_tar(tarfile.GNU_FORMAT)
memory = one_stream(xz_blocks(memory[:len(memory) // 3], level="-0"),
                    xz_blocks(memory[len(memory) // 3:]))
multiblock("multiblock-memory", memory)
late = bytearray(memory)
late[len(memory) * 5 // 6] ^= 0x55
multiblock("multiblock-bad-late-block", bytes(late))
multiblock("multiblock-longpax", xz_blocks(multiblock_tar(
    tarfile.PAX_FORMAT, pax={"./opt/multi/data/my notes.txt": {"comment": "c" * 100000}})))
# A pax number that is none in the header of the last entry with an
# extension header, whose first record the fourth block ends inside.
multiblock("multiblock-bad-pax", xz_straddling(multiblock_tar(
    tarfile.PAX_FORMAT, pax={"./opt/multi/link": {"mtime": "1700000000.5.5"}})))
# A mode that is no octal number in the header record that the fourth
# block ends inside (a GNU long name's), the checksum made to fit.
gnu = bytearray(multiblock_tar(tarfile.GNU_FORMAT))
at = last_extended(gnu)
gnu[at + 100:at + 108], gnu[at + 148:at + 156] = b"0000955\0", b" " * 8
gnu[at + 148:at + 156] = b"%06o\0 " % sum(gnu[at:at + 512])
multiblock("multiblock-bad-header", xz_straddling(multiblock_tar(tarfile.GNU_FORMAT), bytes(gnu)))
whole = xz_blocks(multiblock_tar(tarfile.GNU_FORMAT))
multiblock("multiblock-bad-xz-cut", whole[:len(whole) * 3 // 5])
multiblock("multiblock-bad-tar-cut",
           xz_blocks(multiblock_tar(tarfile.GNU_FORMAT, cut=len(whole) * 3 // 5 + 100)))
flipped = bytearray(whole)
flipped[len(whole) // 2] ^= 0x55
multiblock("multiblock-bad-block", bytes(flipped))
with open(f"{OUT}/multiblock-gnu.deb", "rb") as f:
    complete = f.read()
with open(f"{OUT}/multiblock-bad-file-cut.deb", "wb") as f:
    f.write(complete[:len(complete) * 3 // 5])
# A file of 70,000 copies of a valid tar header: more header look-alikes
# than the parallel reading keeps.
flood = tar([("./opt/", None), ("./opt/flood", header(b"./fake") * 70000)], compress=False)
multiblock("multiblock-flood", xz_blocks(flood, level="-0", block="1MiB"))

# Many small blocks (about 40 of 32 KiB), so that every parallel reading
# runs several rounds of block decoders on each thread.
rand = random.Random(11)
many = [("./", None), ("./opt/", None), ("./opt/many/", None)]
many += [(f"./opt/many/f{i:03d}", rand.randbytes(rand.randrange(1000, 12000)))
         for i in range(200)]
multiblock("multiblock-many", xz_blocks(tar(many, compress=False), level="-1", block="32KiB"))

# Blocks too small to be worth splitting (1 KiB): read sequentially.
multiblock("multiblock-tiny", xz_blocks(tar(many, compress=False), level="-0", block="1KiB"))

# A disk image of zeros: its first block holds 64 MiB and needs a decoder of
# 64 MiB, the block after it a small one.
image = tar([("./", None), ("./opt/", None), ("./opt/image/", None),
             ("./opt/image/disk.img", bytes(64 << 20)), ("./opt/image/run", b"#!/bin/sh\n", 0o755)],
            compress=False)
multiblock("multiblock-bigdict", subprocess.run(
    ["xz", "-T1", "--block-list=64MiB", "--lzma2=dict=64MiB,mf=hc3,mode=fast,nice=8,depth=4",
     "-c"], input=image, check=True, capture_output=True).stdout)



def asking_dictionary(stream, first):
    """stream with the headers of its blocks from block `first` on asking
    for an LZMA2 dictionary of 1 GiB, the header checksums made to fit."""
    out = bytearray(stream)
    index = len(stream) - 12 - (int.from_bytes(stream[-8:-4], "little") + 1) * 4
    count, at = read_varint(stream, index + 1)
    pos = 12
    for i in range(count):
        unpadded, at = read_varint(stream, at)
        _, at = read_varint(stream, at)
        if i >= first:
            size, flags, p = (stream[pos] + 1) * 4, stream[pos + 1], pos + 2
            for present in (0x40, 0x80):
                if flags & present:
                    _, p = read_varint(stream, p)
            assert stream[p:p + 2] == b"\x21\x01"
            out[p + 2] = 36
            out[pos + size - 4:pos + size] = zlib.crc32(out[pos:pos + size - 4]).to_bytes(4, "little")
        pos += (unpadded + 3) // 4 * 4
    return bytes(out)


# Blocks whose headers ask for more decoder memory than the cap allows,
# though a dictionary of their own size would do: all of them, and all but
# the first.
for tag, first in [("first", 0), ("later", 1)]:
    multiblock(f"multiblock-dict-{tag}", asking_dictionary(whole, first))

# 2 MiB after the end of the control archive, and of a multi-block data archive.
deb("hostile-control-tail", standard(ctl=gzip.compress(gzip.decompress(control()) +
                                                       bytes(2 << 20))))
multiblock("hostile-data-tail", xz_blocks(multiblock_tar(tarfile.GNU_FORMAT) + bytes(2 << 20)))

# Entry shapes that dpkg installs otherwise than a tar reader lists them,
# or not at all, each a few bytes changed in a sound multi-block member
# (multiblock-shapes): read in order and in parallel, each is refused.
# ./opt/multi/bin/tool holds the tar header of ./opt/multi/bin/hidden.
def shapes_tar(fmt, pax=None):
    raw = bytearray(multiblock_tar(fmt, pax=pax))
    end = len(raw.rstrip(b"\0")) + 511 & ~511
    tool = tar([("./opt/multi/bin/tool", header(b"./opt/multi/bin/hidden") + bytes(512))],
               compress=False)
    return raw[:end] + tool


def changed(raw, name, fields):
    """raw with the header of entry `name` changed: bytes at offsets, the
    checksum made to fit."""
    raw = bytearray(raw)
    at = raw.index(name + b"\0")
    assert at % 512 == 0
    for offset, value in fields:
        raw[at + offset:at + offset + len(value)] = value
    raw[at + 148:at + 156] = b" " * 8
    raw[at + 148:at + 156] = b"%06o\0 " % sum(raw[at:at + 512])
    return bytes(raw)


SHAPES = shapes_tar(tarfile.GNU_FORMAT)
multiblock("multiblock-shapes", xz_blocks(SHAPES, level="-1"))
for tag, name, fields in [
        ("slash-file", b"./opt/multi/bin/tool", [(0, b"./opt/multi/bin/too/")]),
        ("slash-empty", b"./opt/multi/bin/tool", [(0, b"./opt/multi/bin/too/"),
                                                  (124, b"00000000000\0")]),
        ("dot-file", b"./opt/multi/bin/run-1", [(0, b"./opt/multi/bin/.\0")]),
        ("twice", b"./opt/multi/bin/run-4", [(0, b"./opt/multi/bin/run-3")]),
        ("twice-bare", b"./opt/multi/bin/run-4", [(0, b"opt/multi/bin/run-3\0")]),
        ("twice-folder", b"./opt/multi/bin/run-1", [(0, b"./opt/multi/bin\0")]),
        ("type-Z", b"./opt/multi/bin/run-1", [(156, b"Z")]),
        ("type-7", b"./opt/multi/bin/run-1", [(156, b"7")]),
        ("type-g", b"./opt/multi/bin/run-1", [(156, b"g")]),
        ("hardlink-size", b"./opt/multi/again", [(124, b"00000002000\0")]),
        # a file of type NUL named as a folder (dpkg makes a file of it)
        ("slash-nul", b"./opt/multi/bin/tool", [(0, b"./opt/multi/bin/too/"), (156, b"\0")]),
        # entries under the symbolic link ./opt/multi/link, listed after
        # it (a file) and before it (a file, a hard link), and under a file
        ("under-link", b"./opt/multi/bin/tool", [(0, b"./opt/multi/link/x\0")]),
        ("under-link-before", b"./opt/multi/bin/run-1", [(0, b"./opt/multi/link/r\0")]),
        ("hardlink-under-link", b"./opt/multi/again", [(0, b"./opt/multi/link/h\0")]),
        ("under-file", b"./opt/multi/bin/tool", [(0, b"./opt/multi/bin/run-2/x\0")]),
        # hard link targets that dpkg does not find (the package names the
        # file ./opt/multi/bin/run-3)
        ("hardlink-innerdot", b"./opt/multi/again", [(157, b"opt/./multi/bin/run-3\0")]),
        ("hardlink-slashes", b"./opt/multi/again", [(157, b"opt//multi/bin/run-3\0")]),
        ("hardlink-trailing", b"./opt/multi/again", [(157, b"./opt/multi/bin/run-3/\0")])]:
    multiblock(f"multiblock-shape-{tag}", xz_blocks(changed(SHAPES, name, fields), level="-1"))
# A pax size on a hard link, "comment=a" made "size=1024" (as long).
SHAPES_PAX = shapes_tar(tarfile.PAX_FORMAT, pax={"./opt/multi/again": {"comment": "a"}})
assert SHAPES_PAX.count(b"13 comment=a\n") == 1
multiblock("multiblock-shape-hardlink-paxsize",
           xz_blocks(SHAPES_PAX.replace(b"13 comment=a\n", b"13 size=1024\n"), level="-1"))

# The compressed forms of one member that dpkg 1.21 reads whole, and those
# it reads only in part: it decodes the first xz, bzip2 or lzma stream and
# the first zstd frame alone (after a skippable frame, nothing), all gzip
# members. The data of acme-guard-none.deb (dpkg-deb -Znone), compressed
# here, cut where the header of the executable ./usr/bin/acme-guard begins
# or 100 bytes into it.
def ar_members(path):
    with open(path, "rb") as f:
        raw = f.read()
    members, at = {}, 8
    while at < len(raw):
        name, size = raw[at:at + 16].decode().rstrip(" /"), int(raw[at + 48:at + 58])
        members[name] = raw[at + 60:at + 60 + size]
        at += 60 + size + size % 2
    return members


NONE = ar_members(f"{OUT}/acme-guard-none.deb")
NONE_DATA = NONE["data.tar"]
edge = NONE_DATA.index(b"./usr/bin/acme-guard\0")
assert edge % 512 == 0


def zst(raw):
    return subprocess.run(["zstd", "-q", "-c"], input=raw, check=True, capture_output=True).stdout


def xz(raw):
    return lzma.compress(raw, format=lzma.FORMAT_XZ)


def lzma_alone(raw):
    return lzma.compress(raw, format=lzma.FORMAT_ALONE)


def in_parts(compress, raw, cut):
    return compress(raw[:cut]) + compress(raw[cut:])


def acme(tag, member, data, control=None):
    deb(tag, [("debian-binary", b"2.0\n"),
              control or ("control.tar", NONE["control.tar"]), (member, data)])


acme("stream-xz-padding", "data.tar.xz", xz(NONE_DATA) + bytes(8))
acme("stream-gzip-members", "data.tar.gz", in_parts(gzip.compress, NONE_DATA, edge + 100))
acme("stream-bzip2", "data.tar.bz2", bz2.compress(NONE_DATA))
acme("stream-lzma", "data.tar.lzma", lzma_alone(NONE_DATA))
for tag, cut in [("edge", edge), ("header", edge + 100)]:
    acme(f"hostile-xz-streams-{tag}", "data.tar.xz", in_parts(xz, NONE_DATA, cut))
    acme(f"hostile-zstd-frames-{tag}", "data.tar.zst", in_parts(zst, NONE_DATA, cut))
acme("hostile-xz-streams-padded", "data.tar.xz",
     xz(NONE_DATA[:edge]) + bytes(4) + xz(NONE_DATA[edge:]))
acme("hostile-xz-stream-garbage", "data.tar.xz", xz(NONE_DATA) + b"\0\0\0\0garbage!")
acme("hostile-xz-padding-odd", "data.tar.xz", xz(NONE_DATA) + bytes(3))
acme("hostile-zstd-skippable", "data.tar.zst",
     b"\x50\x2a\x4d\x18" + (8).to_bytes(4, "little") + bytes(8) + zst(NONE_DATA))
acme("hostile-bzip2-streams", "data.tar.bz2", in_parts(bz2.compress, NONE_DATA, edge))
acme("hostile-lzma-streams", "data.tar.lzma", in_parts(lzma_alone, NONE_DATA, edge))
# An lzma header asking for a dictionary of 1 GiB, beyond the decoder cap.
big_dictionary = bytearray(lzma_alone(NONE_DATA))
big_dictionary[1:5] = (1 << 30).to_bytes(4, "little")
acme("hostile-lzma-dictionary", "data.tar.lzma", bytes(big_dictionary))
# dpkg reads a control member only as it is or in gzip, xz or zstd.
for suffix, compress in [("bz2", bz2.compress), ("lzma", lzma_alone)]:
    acme(f"hostile-control-{suffix}", "data.tar", NONE_DATA,
         (f"control.tar.{suffix}", compress(NONE["control.tar"])))
control_cut = NONE["control.tar"].index(b"./control\0")
acme("hostile-control-xz-streams", "data.tar", NONE_DATA,
     ("control.tar.xz", in_parts(xz, NONE["control.tar"], control_cut)))

# The multi-block member in two xz streams of several blocks each, cut at
# the header of ./opt/multi/bin/run-20 or inside it (the reading in order
# refuses it, the parallel one leaves it to that reading), and in one stream
# with stream padding after it (read either way).
MULTI = multiblock_tar(tarfile.GNU_FORMAT)
multi_edge = MULTI.index(b"./opt/multi/bin/run-20\0")
for tag, cut in [("edge", multi_edge), ("header", multi_edge + 100)]:
    multiblock(f"multiblock-streams-{tag}", in_parts(xz_blocks, MULTI, cut))
multiblock("multiblock-padding", xz_blocks(MULTI) + bytes(12))
