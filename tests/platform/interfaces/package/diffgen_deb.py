"""The .deb side of the differential check: a package drawn from a grammar
of tar header variants, compressed member forms and ar member variants, or
a product's tree that GNU tar or bsdtar archives in one of its formats
(tar_built).
Each package holds sound entries and at most one odd item, whose name (the
feature) says what is odd about it, so that a disagreement is laid to one
shape. A package without an odd item is sound: dpkg installs it, and the
reader must read it (as it must the shapes in MUST_READ)."""
import bz2
import gzip
import os
import shutil
import subprocess
import tempfile

import diffgen_debsparse

DIRS = ["usr/bin", "opt/p", "opt/p/sub"]
BASE_DIRS = ["./", "./usr/", "./usr/bin/", "./opt/", "./opt/p/", "./opt/p/sub/"]
# Sizes at the edges of 512-byte blocks, and a few others.
SIZES = [0, 1, 100, 511, 512, 513, 1023, 1024, 1025, 2048, 5000]
MODES = [0o644, 0o755, 0o600, 0o700, 0o711, 0o4755, 0o744, 0o640]
GNU, USTAR, V7 = b"ustar  \0", b"ustar\x0000", b"\0" * 8
# Typeflags dpkg unpacks; every other one is an unknown typeflag here.
KNOWN = b"0123456\0"
UNKNOWN = b"789ABCDEFGHIJMNOPQRSTUVWXYZabcdefhijklmnopqrstuvwyz"


def header(name, kind=b"0", size=0, mode=0o644, link=b"", magic=GNU, prefix=b"", size_field=None):
    h = bytearray(512)
    h[0:len(name[:100])] = name[:100]
    h[100:108] = b"%07o\0" % (mode & 0o7777777)
    h[108:116] = h[116:124] = b"0000000\0"
    h[124:136] = size_field if size_field is not None else b"%011o\0" % size
    h[136:148] = b"14701233000\0"
    h[156] = kind[0]
    h[157:157 + len(link[:100])] = link[:100]
    h[257:265] = magic
    if magic != V7:
        h[265:269] = h[297:301] = b"root"
    h[345:345 + len(prefix[:155])] = prefix[:155]
    h[148:156] = b" " * 8
    h[148:156] = b"%06o\0 " % sum(h)
    return bytes(h)


def pad(data):
    return data + bytes(-len(data) % 512)


def extension(kind, body, name=b"././@LongLink"):
    """A GNU long name ('L') or long link ('K') record, or a pax header ('x',
    'g') whose body is already formed."""
    return header(name, kind, len(body)) + pad(body)


def pax(records):
    out = b""
    for key, value in records:
        text = b" %s=%s\n" % (key, value)
        n = len(text) + 1
        while len(b"%d" % n) + len(text) != n:
            n = len(b"%d" % n) + len(text)
        out += b"%d" % n + text
    return out


class Package:
    """The records of one data.tar, and what was drawn."""

    def __init__(self, rnd):
        self.rnd, self.raw, self.files, self.feature, self.counter = rnd, [], [], None, 0
        self.raw += [header(d.encode(), b"5", mode=0o755) for d in BASE_DIRS]

    def name(self, prefix="./"):
        self.counter += 1
        base = "".join(self.rnd.choice("abcdefghij") for _ in range(self.rnd.randint(1, 6)))
        return f"{prefix}{self.rnd.choice(DIRS)}/{base}{self.counter}".encode()

    def data(self, size=None):
        size = self.rnd.choice(SIZES) if size is None else size
        if size >= 512 and self.rnd.random() < 0.3:
            # Data that is itself a tar header: it must be skipped, not read.
            inner = header(b"./usr/bin/hidden", mode=0o755)
            return (inner + bytes(size))[:size]
        return self.rnd.randbytes(size)

    def long_name(self):
        """A name beyond the header's 100 bytes, each segment within what a
        file system takes."""
        return self.name() + b"-" + b"l" * self.rnd.randint(90, 200)

    def file(self, name=None, mode=None, kind=b"0", data=None, magic=GNU, prefix=b"", long=False):
        """A regular file, its name in a GNU long-name record when `long`."""
        name = name or self.name()
        if long:
            self.raw.append(extension(b"L", name + b"\0"))
        data = self.data() if data is None else data
        mode = self.rnd.choice(MODES) if mode is None else mode
        self.raw.append(header(name[:100], kind, len(data), mode, magic=magic, prefix=prefix) +
                        pad(data))
        self.files.append(name)
        return name

    def link(self, kind, target, name=None, mode=0o777, size=0):
        name = name or self.name()
        self.raw.append(header(name, kind, size, mode, link=target) + pad(self.rnd.randbytes(size)))
        return name

    def sound(self):
        """One sound item: a file, folder, link or long-named entry."""
        r = self.rnd
        choice = r.randrange(7)
        if choice <= 2:
            self.file(name=self.name(r.choice(["./", ""])))
        elif choice == 3:
            self.raw.append(header(self.name() + b"/", b"5", mode=0o755))
        elif choice == 4:
            self.link(b"2", r.choice([b"../x", b"/etc/passwd", b"run"]))
        elif choice == 5 and any(len(f) <= 100 for f in self.files):
            target = r.choice([f for f in self.files if len(f) <= 100])
            # the link's mode as its target's, as tar writes it
            self.link(b"1", target, mode=int(self.raw_mode(target), 8))
        else:
            self.file(name=self.long_name(), long=True)

    def raw_mode(self, name):
        for rec in self.raw:
            if rec[:len(name)] == name[:100] and rec[len(name[:100])] == 0:
                return rec[100:107]
        return b"0644"


def odd_name(rnd, name):
    forms = {
        "name-trailing-slash": name + b"/",
        "name-trailing-slashdot": name + b"/.",
        "name-trailing-dotdot": name + b"/..",
        "name-dotdot-inside": name.replace(b"/", b"/../", 1),
        "name-dot-inside": name.replace(b"/", b"/./", 1),
        "name-double-slash": name.replace(b"/", b"//", 1),
        "name-absolute": b"/" + name.lstrip(b"./"),
        "name-empty": b"",
        "name-dot": b".",
        "name-dotslash-dot": b"./.",
        "name-base-dot": b"./usr/bin/.",
        "name-dir-dotslash": b"./usr/bin/./",
        "name-dotdot-only": b"..",
    }
    key = rnd.choice(sorted(forms))
    return key, forms[key]


def odd(pkg):
    """One odd item; returns its feature name. What it writes is never a
    later link's target."""
    files = list(pkg.files)
    feature = odd_item(pkg)
    pkg.files = files
    return feature


def odd_item(pkg):
    r = pkg.rnd
    choice = r.randrange(14 + len(LATER_ITEMS))
    if choice == 0:
        key, name = odd_name(r, pkg.name())
        kind = r.choice([b"0", b"5"])
        pkg.file(name=name, kind=kind, mode=0o755, data=b"" if kind == b"5" else None)
        return f"{key}-{'file' if kind == b'0' else 'dir'}"
    if choice == 1:
        flag = bytes([r.choice(UNKNOWN)])
        pkg.file(mode=0o755, kind=flag)
        return "typeflag-unknown"
    if choice == 2:
        # The same path twice, in either kind order and spelling.
        a, b = r.sample(["file644", "file755", "dir", "sym"], 2)
        name = pkg.name()
        second = r.choice([name, name.lstrip(b"./"), b"/" + name.lstrip(b"./")])
        for kind, spelt in ((a, name), (b, second)):
            if kind.startswith("file"):
                pkg.file(name=spelt, mode=int(kind[4:], 8))
            elif kind == "dir":
                pkg.raw.append(header(spelt + b"/", b"5", mode=0o755))
            else:
                pkg.link(b"2", b"run", name=spelt)
        return f"dup-{a}-then-{b}"
    if choice == 3:
        keys = [(b"path", b"./usr/bin/gevil"), (b"comment", b"x"), (b"mtime", b"5")]
        pkg.raw.append(extension(b"g", pax([r.choice(keys)]), b"./GlobalHead"))
        pkg.file(mode=0o755)
        return "pax-global"
    if choice == 4:
        key = r.choice(["path", "path-odd", "size-differs", "linkpath-on-file", "path-on-dir",
                        "path-empty", "path-trailing-slash"])
        name = pkg.name()
        records = {"path": [(b"path", pkg.name()), (b"mtime", b"1.5")],
                   "path-odd": [(b"path", b"./usr/bin/.")],
                   "size-differs": [(b"size", b"0")],
                   "linkpath-on-file": [(b"linkpath", b"/bin/sh")],
                   "path-on-dir": [(b"path", name + b"/")],
                   "path-empty": [(b"path", b"")],
                   "path-trailing-slash": [(b"path", name + b"/")]}[key]
        pkg.raw.append(extension(b"x", pax(records), b"./PaxHeaders/x"))
        pkg.file(name=name if key != "path-on-dir" else None, mode=0o755, magic=USTAR,
                 data=pkg.data(r.choice([512, 1024])))
        return f"pax-{key}"
    if choice == 5:
        short = [f for f in pkg.files if len(f) <= 100]
        kind = r.choice([b"1", b"2"]) if short else b"2"
        target = r.choice(short) if kind == b"1" else b"run"
        form = r.choice(["ustar", "pax"])
        if form == "pax":
            pkg.raw.append(extension(b"x", pax([(b"linkpath", target)]), b"./PaxHeaders/x"))
        size = r.choice([512, 1024])
        name = pkg.name()
        pkg.raw.append(header(name, kind, size, 0o755, link=target,
                              magic=USTAR if form == "pax" else GNU) +
                       pad(header(b"./usr/bin/hidden", mode=0o755) + bytes(size - 512)))
        return f"{'hard' if kind == b'1' else 'sym'}link-with-data-{form}"
    if choice == 6:
        # A hard link whose mode differs from its target's.
        target = pkg.file(mode=r.choice([0o644, 0o755]))
        target_mode = int(pkg.raw_mode(target), 8)
        pkg.link(b"1", target, mode=0o644 if target_mode & 0o111 else 0o755)
        return "hardlink-mode-differs"
    if choice == 7:
        key = r.choice(["L-twice", "L-then-x", "L-on-link", "K-on-file", "L-empty",
                        "L-no-nul", "L-odd-name", "L-at-end"])
        long = pkg.long_name()
        if key == "L-twice":
            pkg.raw.append(extension(b"L", b"./usr/bin/first\0"))
            pkg.raw.append(extension(b"L", long + b"\0"))
        elif key == "L-then-x":
            pkg.raw.append(extension(b"L", long + b"\0"))
            pkg.raw.append(extension(b"x", pax([(b"path", b"./usr/bin/paxname")]),
                                     b"./PaxHeaders/x"))
        elif key == "L-on-link":
            pkg.raw.append(extension(b"L", long + b"\0"))
            pkg.raw.append(extension(b"K", b"/bin/sh\0"))
            pkg.raw.append(header(long[:100], b"2", 0, 0o777, link=b"short"))
            return key
        elif key == "K-on-file":
            pkg.raw.append(extension(b"K", b"/bin/sh\0"))
        elif key == "L-empty":
            pkg.raw.append(extension(b"L", b""))
        elif key == "L-no-nul":
            pkg.raw.append(extension(b"L", long))
        elif key == "L-odd-name":
            pkg.raw.append(extension(b"L", long + b"/.\0"))
        else:
            pkg.raw.append(extension(b"L", long + b"\0"))
            return key
        pkg.file(name=long, mode=0o755)
        return key
    if choice == 8:
        key = r.choice(["ustar", "gnu", "ustar-slash-in-name", "ustar-dotslash-prefix"])
        d = r.choice(DIRS).encode()
        base = b"pf%d" % r.randrange(1000)
        if key == "ustar":
            pkg.file(name=base, prefix=b"./" + d, magic=USTAR, mode=0o755)
        elif key == "gnu":
            pkg.file(name=base, prefix=b"./" + d, magic=GNU, mode=0o755)
        elif key == "ustar-slash-in-name":
            pkg.file(name=b"/" + base, prefix=b"./" + d + b"/", magic=USTAR, mode=0o755)
        else:
            pkg.file(name=d + b"/" + base, prefix=b".", magic=USTAR, mode=0o755)
        return f"prefix-{key}"
    if choice == 9:
        kind = r.choice([b"3", b"4", b"6", b"5"])
        pkg.raw.append(header(pkg.name() + (b"/" if kind == b"5" else b""), kind, 512, 0o755) +
                       pad(header(b"./usr/bin/hidden", mode=0o755)))
        return f"type{kind.decode()}-with-data"
    if choice == 10:
        key = r.choice(["v7", "old-regular-nul", "contiguous-7"])
        if key == "v7":
            pkg.file(magic=V7, mode=0o755)
        elif key == "old-regular-nul":
            pkg.file(kind=b"\0", mode=0o755)
        else:
            pkg.file(kind=b"7", mode=0o755)
        return key
    if choice == 11:
        # A folder not listed: a product's own, one a platform has by
        # standard, or one that only packages make.
        key, folder = r.choice([("vendor", b"./opt/q"), ("system", b"./etc/default"),
                                ("filled", b"./usr/share/vim")])
        pkg.file(name=folder + b"/missing-parent", mode=0o755)
        return f"missing-parent-{key}"
    if choice == 12:
        key = r.choice(["to-dir", "to-missing", "to-later", "to-self"])
        target = {"to-dir": b"./usr/bin/", "to-missing": b"./usr/bin/nowhere",
                  "to-later": b"./usr/bin/later", "to-self": None}[key]
        name = pkg.name()
        pkg.link(b"1", target or name, name=name, mode=0o755)
        if key == "to-later":
            pkg.file(name=b"./usr/bin/later", mode=0o644)
        return f"hardlink-{key}"
    if choice == 13:
        key = r.choice(["base256-size", "size-nul-blanks", "size-spaces"])
        data = pkg.data(r.choice([1, 512, 1000]))
        field = {"base256-size": b"\x80" + bytes(7) + len(data).to_bytes(4, "big"),
                 "size-nul-blanks": b"\0" + b" " * 11 if not data else b"%011o " % len(data),
                 "size-spaces": b"%11o " % len(data)}[key]
        pkg.raw.append(header(pkg.name(), b"0", 0, 0o755, size_field=field) + pad(data))
        return f"sizefield-{key}"
    return LATER_ITEMS[choice - 14](pkg)


def under_symlink(pkg):
    """An entry below a symbolic link the package itself lists: dpkg puts
    links in place only at the end of the unpack."""
    r = pkg.rnd
    key = r.choice(["file", "dir", "symlink", "hardlink"])
    link = pkg.name()
    # Targets inside the unpack root: should dpkg ever write through the
    # link, it writes nowhere else.
    pkg.link(b"2", r.choice([b"sub", b"../p/sub", b"real"]), name=link)
    child = link + b"/x%d" % r.randrange(100)
    if key == "file":
        pkg.file(name=child, mode=0o755)
    elif key == "dir":
        pkg.raw.append(header(child + b"/", b"5", mode=0o755))
    elif key == "symlink":
        pkg.link(b"2", b"/bin/sh", name=child)
    else:
        target = pkg.file(mode=0o755)
        pkg.link(b"1", target, name=child, mode=0o755)
    return f"under-listed-symlink-{key}"


def link_target_form(pkg):
    """A hard link whose target names a listed file in another spelling:
    "./", none or "/" in front installs; "." or empty segments, or a final
    "/", make dpkg fail."""
    r = pkg.rnd
    stem = pkg.name("")
    listed = r.choice([b"./", b""]) + stem
    pkg.file(name=listed, mode=r.choice([0o644, 0o755]))
    mode = int(pkg.raw_mode(listed), 8)
    key, target = r.choice([("dotslash", b"./" + stem), ("relative", stem),
                            ("absolute", b"/" + stem),
                            ("dot-inside", stem.replace(b"/", b"/./", 1)),
                            ("double-slash", stem.replace(b"/", b"//", 1)),
                            ("trailing-slash", listed + b"/")])
    pkg.link(b"1", target, mode=mode)
    return f"hardlink-target-{key}"


def child_before_folder(pkg):
    """A folder listed after an entry inside it: dpkg fails only where the
    folder is not on the system yet, as a product's own folder is not; a
    platform has its standard ones (/etc, /etc/default)."""
    r = pkg.rnd
    folder = pkg.name()
    key = r.choice(["file", "dir", "nested", "standard"])
    if key == "standard":
        pkg.file(name=b"./etc/default/x%d" % r.randrange(100), mode=0o644)
        pkg.raw.append(header(b"./etc/default/", b"5", mode=0o755))
        pkg.raw.append(header(b"./etc/", b"5", mode=0o755))
        return f"child-before-folder-{key}"
    if key == "file":
        pkg.file(name=folder + b"/x", mode=0o755)
    elif key == "dir":
        pkg.raw.append(header(folder + b"/x/", b"5", mode=0o755))
    else:
        pkg.raw.append(header(folder + b"/x/", b"5", mode=0o755))
        pkg.file(name=folder + b"/x/y", mode=0o755)
    pkg.raw.append(header(folder + b"/", b"5", mode=0o755))
    return f"child-before-folder-{key}"


# Bytes a path may hold on disk but the reader refuses: control characters
# and names that are not UTF-8.
ODD_BYTES = {"tab": b"\t", "newline": b"\n", "cr": b"\r", "esc": b"\x1b", "del": b"\x7f",
             "c1": b"\xc2\x85", "latin1": b"\xe9", "lone-lead": b"\xc3", "overlong": b"\xc0\xaf",
             "surrogate": b"\xed\xa0\x80", "ff": b"\xff"}


def odd_bytes_name(pkg):
    r = pkg.rnd
    key = r.choice(sorted(ODD_BYTES))
    where = r.choice(["file", "dir"])
    name = pkg.name() + ODD_BYTES[key] + b"z"
    if where == "file":
        pkg.file(name=name, mode=0o755)
    else:
        pkg.raw.append(header(name + b"/", b"5", mode=0o755))
    return f"name-bytes-{key}-{where}"


# Absolute path lengths around the 4 KiB a path may have (PATH_MAX, its NUL
# included) and around what dpkg needs beside it (the ".dpkg-new" it
# writes first). The shortest is read by dpkg even below the check's private
# root (UNPACK_ROOT_SLACK), the others by no dpkg at all: none falls where
# the private root alone would fail.
PATH_LENGTHS = [3990, 4040, 4087, 4094, 4095, 4096, 4097]
UNPACK_ROOT_SLACK = 4086 - 4040
# Segment lengths around NAME_MAX (255) and what ".dpkg-new" leaves of it.
SEGMENT_LENGTHS = [246, 247, 255, 256]


def long_path(pkg):
    """A file at a path of a drawn length, in segments of 200 bytes, named
    in a GNU long-name record."""
    r = pkg.rnd
    if r.random() < 0.5:
        length = r.choice(PATH_LENGTHS)
        stem = b"/opt/p/sub"
        while length - len(stem) > 201:
            stem += b"/" + b"d" * 200
        name = stem + b"/" + b"f" * (length - len(stem) - 1)
        folders = [stem[:i] for i in range(len(b"/opt/p/sub") + 1, len(stem) + 1)
                   if i == len(stem) or stem[i:i + 1] == b"/"]
        key = f"path-{length}"
    else:
        length = r.choice(SEGMENT_LENGTHS)
        name, folders = b"/opt/p/sub/" + b"s" * length, []
        key = f"segment-{length}"
    for folder in folders:
        pkg.raw.append(extension(b"L", b"." + folder + b"/\0"))
        pkg.raw.append(header(b"." + folder[:98] + b"/", b"5", mode=0o755))
    pkg.file(name=b"." + name, mode=0o755, long=True)
    return key


LATER_ITEMS = [under_symlink, link_target_form, child_before_folder, odd_bytes_name, long_path]

def tool(args, raw):
    return subprocess.run(args, input=raw, check=True, capture_output=True).stdout


def xz(raw, block=None):
    return tool(["xz", "-1", "-T2", "-c"] + ([f"--block-size={block}"] if block else []), raw)


# Member suffix and compressor of each compression a data.tar may take.
CODECS = {"gz": (".gz", lambda raw: gzip.compress(raw, compresslevel=1)),
          "xz": (".xz", xz),
          "zst": (".zst", lambda raw: tool(["zstd", "-q", "-1", "-c"], raw)),
          "bz2": (".bz2", lambda raw: bz2.compress(raw, 1)),
          "lzma": (".lzma", lambda raw: tool(["xz", "--format=lzma", "-1", "-c"], raw)),
          "none": ("", lambda raw: raw)}
# Compressed members of several streams or frames, as parallel compressors
# write them: cut at an entry's edge, inside a header, or just before the
# end-of-archive blocks; for each compression whose decoders may stop after
# the first stream.
STREAM_CUTS = {"gz": ["members-entry-edge", "members-header-cut"],
               "xz": ["streams-entry-edge", "streams-header-cut", "streams-end-apart",
                      "streams-padding-between", "stream-padding"],
               "zst": ["frames-entry-edge", "frames-header-cut", "frames-end-apart",
                       "skippable-first", "skippable-last"],
               "bz2": ["streams-entry-edge", "streams-header-cut", "single"],
               "lzma": ["single"]}
SKIPPABLE = b"\x50\x2a\x4d\x18" + (8).to_bytes(4, "little") + b"skipped!"
# Contents of debian-binary that dpkg may take: its own "2.0\n", a later
# minor version, further lines; and what it refuses.
DEBIAN_BINARY = {"2.1": b"2.1\n", "2.99": b"2.99\n", "extra-line": b"2.0\nmore\n",
                 "3.0": b"3.0\n", "1.0": b"1.0\n", "2": b"2\n", "no-newline": b"2.0",
                 "leading-space": b" 2.0\n", "empty": b""}


# Shapes of sound packages among the features: dpkg installs them whole,
# and the reader must read them (a folder that a platform has by standard,
# missing or listed after its entries, is there already), as it must what
# the GNU formats of GNU tar and bsdtar hold.
MUST_READ = {"gz-members-entry-edge", "gz-members-header-cut", "xz-stream-padding", "bz2-single",
             "lzma-single", "hardlink-target-dotslash", "hardlink-target-relative",
             "hardlink-target-absolute", "child-before-folder-standard", "missing-parent-system",
             "gnutar-gnu", "gnutar-oldgnu", "bsdtar-gnutar"}


def cut_points(pkg, ends):
    """Offsets in the data.tar where an entry begins (no extension record
    just before) and the end of the entries."""
    edges, at = [], 0
    for rec in pkg.raw:
        if not (len(rec) >= 512 and rec[156:157] in b"LKxg" and rec[156]):
            edges.append(at)
        at += len(rec)
    return [e for e in edges if e > 0] + ([at] if ends else [])


def streams(pkg, codec, cut, raw):
    """The member's bytes, in several streams or frames where `cut` says."""
    compress = CODECS[codec][1]
    r = pkg.rnd
    end = len(raw) - 1024
    if cut == "single":
        return compress(raw)
    if cut == "stream-padding":
        return compress(raw) + bytes(4 * r.randint(1, 4))
    if cut.startswith("skippable"):
        return SKIPPABLE + compress(raw) if cut == "skippable-first" else compress(raw) + SKIPPABLE
    if cut.endswith("end-apart"):
        at = end
    elif cut.endswith("header-cut"):
        at = r.choice(cut_points(pkg, False)) + r.randrange(1, 512)
    else:
        at = r.choice(cut_points(pkg, False))
    between = bytes(4 * r.randint(1, 4)) if cut == "streams-padding-between" else b""
    return compress(raw[:at]) + between + compress(raw[at:])


def ar_header(name, size):
    return b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name, 0, 0, 0, b"100644", size)


def ar(members, slash=False):
    out = [b"!<arch>\n"]
    for name, data in members:
        name = name.encode() + (b"/" if slash else b"")
        out += [ar_header(name, len(data)), data, b"\n" if len(data) % 2 else b""]
    return b"".join(out)


CONTROL = (b"Package: difftest\nVersion: 1.0-1\nArchitecture: all\n"
           b"Maintainer: Diff <diff@example.org>\nDescription: generated\n")


def control(codec="gz"):
    raw = (header(b"./", b"5", mode=0o755) + header(b"./control", size=len(CONTROL)) +
           pad(CONTROL) + bytes(1024))
    return "control.tar" + CODECS[codec][0], CODECS[codec][1](raw)


def members(pkg, data_name, data):
    """The ar members, and the feature of their odd form if one is drawn."""
    r = pkg.rnd
    plain = [("debian-binary", b"2.0\n"), control(), (data_name, data)]
    key = r.choice(["name-slash", "debian-binary", "control", "extra-end", "extra-underscore",
                    "extra-middle", "extra-first", "data-first", "control-twice",
                    "odd-end-no-pad", "symbol-table"])
    if key == "name-slash":
        return plain, "ar-name-slash"
    if key == "debian-binary":
        version = r.choice(sorted(DEBIAN_BINARY))
        return [("debian-binary", DEBIAN_BINARY[version])] + plain[1:], \
            f"ar-debian-binary-{version}"
    if key == "control":
        codec = r.choice(["none", "xz", "zst"])
        return [plain[0], control(codec), plain[2]], f"ar-control-{codec}"
    odd = ("_extra" if key == "extra-underscore" else "extra", r.randbytes(r.choice([1, 2, 77])))
    forms = {"extra-end": plain + [odd], "extra-underscore": plain[:2] + [odd] + plain[2:],
             "extra-middle": plain[:2] + [odd] + plain[2:], "extra-first": [odd] + plain,
             "data-first": [plain[0], plain[2], plain[1]],
             "control-twice": plain[:2] + [control("xz")] + plain[2:],
             "odd-end-no-pad": plain + [("extra", b"odd")],
             "symbol-table": [("/", b"\0\0\0\0")] + plain}
    return forms[key], f"ar-{key}"


# The real builders: GNU tar and bsdtar in each format they write, the
# feature named after the builder. The formats without long names drop
# what does not fit (bsdtar's ustar a folder of 101 to 155 bytes, but not
# the files in it); pax headers dpkg refuses.
TAR_BUILDERS = {
    **{f"gnutar-{f}": ["tar", "-c", "-f", "-", f"--format={f}", "--sort=name", "--owner=0",
                       "--group=0", "--numeric-owner"]
       for f in ("gnu", "oldgnu", "ustar", "posix", "v7")},
    **{f"bsdtar-{f}": ["bsdtar", "-c", "-f", "-", "--format", f, "--uid", "0", "--gid", "0"]
       for f in ("ustar", "pax", "gnutar", "v7")},
}


def vendor_tree(rnd, root):
    """A product's tree as a vendor lays it out, below `root`, with a few
    of: long names, a folder of 101 to 155 bytes, a deep path, links, a
    long link target, odd sizes, names with blanks or beyond ASCII, an
    empty folder, a file in a standard folder. Returns what it holds."""
    vendor = "".join(rnd.choice("abcdefghij") for _ in range(rnd.randint(3, 8)))
    base = f"opt/{vendor}"

    def put(path, data=b"x", mode=0o644):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        os.chmod(full, mode)
        return path

    put(f"usr/bin/{vendor}", mode=0o755)
    run = put(f"{base}/bin/run", mode=rnd.choice(MODES))
    put(f"{base}/lib/lib{vendor}.so.1", rnd.randbytes(rnd.choice(SIZES)))
    extras = rnd.sample(["long-file", "long-folder", "deep", "symlink", "hardlink", "long-target",
                         "sizes", "names", "empty-dir", "etc-default"], rnd.randint(1, 4))
    for extra in extras:
        if extra == "long-file":
            put(f"{base}/share/" + "f" * rnd.randint(90, 180), mode=0o755)
        elif extra == "long-folder":
            # "./" and the folder's path: 101 to 155 bytes
            folder = f"{base}/" + "d" * (rnd.randint(101, 155) - len(base) - 3)
            put(f"{folder}/tool", mode=0o755)
            put(f"{folder}/sub/data")
        elif extra == "deep":
            put(f"{base}/" + "/".join(["s" * 60] * rnd.randint(3, 6)) + "/leaf", mode=0o700)
        elif extra == "symlink":
            os.symlink("run", os.path.join(root, base, "bin", "alias"))
            os.symlink("/etc/passwd", os.path.join(root, base, "passwd"))
        elif extra == "hardlink":
            os.link(os.path.join(root, run), os.path.join(root, base, "bin", "again"))
        elif extra == "long-target":
            os.symlink("../" + "t" * rnd.randint(100, 200), os.path.join(root, base, "far"))
        elif extra == "sizes":
            for size in rnd.sample(SIZES, 3):
                put(f"{base}/data/s{size}", rnd.randbytes(size), rnd.choice(MODES))
        elif extra == "names":
            put(f"{base}/share/my notes.txt")
            put(f"{base}/share/说明.txt", mode=0o755)
        elif extra == "empty-dir":
            os.makedirs(os.path.join(root, base, "var", "empty"))
        else:
            put(f"etc/default/{vendor}")
    return sorted(extras)


def tar_built(rnd):
    """(bytes of a .deb whose data.tar a real builder wrote, the builder,
    the compression and the tree's extras)."""
    builder = rnd.choice(sorted(TAR_BUILDERS))
    comp = rnd.choice(["gz", "xz", "zst"])
    work = tempfile.mkdtemp(prefix="dt", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        tree = os.path.join(work, "tree")
        os.makedirs(tree)
        extras = vendor_tree(rnd, tree)
        # The tree as "." or as its top folders by name; what does not fit
        # the format is left out, with a failure status.
        tops = rnd.choice([["."], sorted(os.listdir(tree))])
        raw = subprocess.run(TAR_BUILDERS[builder] + ["-C", tree] + tops,
                             capture_output=True).stdout
        members = [("debian-binary", b"2.0\n"), control(),
                   ("data.tar" + CODECS[comp][0], CODECS[comp][1](raw))]
        for name, data in members:
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        subprocess.run(["ar", "rc", "p.deb"] + [name for name, _ in members], cwd=work,
                       check=True, capture_output=True)
        with open(os.path.join(work, "p.deb"), "rb") as f:
            return f.read(), builder, "+".join([comp, "dot" if tops == ["."] else "named"] +
                                               extras)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def generate(rnd):
    """(bytes of a .deb, or a diffgen_debsparse.LargeDeb that builds one;
    feature or None; compression)."""
    first = rnd.random()
    if first < diffgen_debsparse.SHARE and diffgen_debsparse.drawn:
        return diffgen_debsparse.generate(rnd)
    if first < 0.15:
        return tar_built(rnd)
    pkg = Package(rnd)
    items = rnd.randint(1, 5)
    # The odd item: an entry (most), the compressed member, or the ar form.
    where = rnd.choices(["entry", "member", "ar", None], [0.6, 0.15, 0.08, 0.17])[0]
    odd_at = rnd.randrange(items + 1) if where == "entry" else -1
    for i in range(items + 1):
        if i == odd_at:
            pkg.feature = odd(pkg)
        else:
            pkg.sound()
    comp = rnd.choice(["gz", "gz", "gz", "xz", "xz-multi", "zst", "none"])
    cut = None
    if where == "member":
        comp = rnd.choice(sorted(STREAM_CUTS))
        cut = rnd.choice(STREAM_CUTS[comp])
        pkg.feature = f"{comp}-{cut}"
        # the last stream holds a program of its own
        pkg.file(mode=0o755)
    raw = b"".join(pkg.raw)
    if comp == "xz-multi" or rnd.random() < 0.1:
        # Blocks of 32 KiB and more on average: a multi-block member is
        # read in parallel.
        raw += header(b"./opt/p/filler", size=300000) + pad(rnd.randbytes(300000))
    raw += bytes(1024)
    if comp == "xz-multi":
        data = xz(raw, block=rnd.choice(["40KiB", "64KiB"]))
    else:
        data = streams(pkg, comp, cut, raw) if cut else CODECS[comp][1](raw)
    data_name = "data.tar" + CODECS["xz" if comp == "xz-multi" else comp][0]
    if where == "ar":
        parts, pkg.feature = members(pkg, data_name, data)
        return ar(parts, slash=pkg.feature == "ar-name-slash"), pkg.feature, comp
    return ar([("debian-binary", b"2.0\n"), control(), (data_name, data)]), pkg.feature, comp
