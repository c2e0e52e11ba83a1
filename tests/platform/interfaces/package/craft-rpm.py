"""Writes a hand-made binary .rpm in one of two forms:
  craft-rpm.py OUT COUNT DIRBYTES [MODE [SIZE]] [--colliding-inodes]
    a file list of COUNT files in one directory of DIRBYTES bytes (in
    folders of at most 200-byte names, as the installer writes). SIZE
    replaces the recorded size of header and payload: a number for the
    32-bit SIZE tag, or "long:" and a number for the 64-bit LONGSIZE tag.
    An rpm stores each directory name once and each file as a base name
    with the index of its directory, so a small header can stand for
    COUNT * DIRBYTES bytes of paths. rpmbuild would not build such a
    package in reasonable time. --colliding-inodes gives the files device
    and inode numbers, each pair another, that all fall into one bucket of
    the table in which librpm looks for hard links.
  craft-rpm.py OUT --old [MODE:]PATH ...
    the old form of the file list, each path whole in OLDFILENAMES (as rpm
    before 4.0 and some packaging tools write it), with its octal mode (the
    modes are left out when no path has one).
  craft-rpm.py OUT --split [MODE:]DIRNAME,BASENAME ...
    the compressed form with each file's directory and base name as given
    (each directory stored once), mode 0100755 unless given.
Every file is owned by root, user and group named, without which rpm lists
no file at all; --no-owners leaves out the owners' names (FILEUSERNAME)."""
import struct
import sys

INT16, INT32, INT64, STRING, STRING_ARRAY, I18NSTRING = 3, 4, 5, 6, 8, 9
ALIGN = {INT16: 2, INT32: 4, INT64: 8}
FLAGS = ("--no-owners", "--colliding-inodes")


def header(entries):
    """entries: (tag, type, count, data bytes), in ascending tag order."""
    index, store = [], b""
    for tag, kind, n, data in entries:
        store += b"\0" * (-len(store) % ALIGN.get(kind, 1))
        index.append(struct.pack(">iiii", tag, kind, len(store), n))
        store += data
    return (b"\x8e\xad\xe8\x01\0\0\0\0" + struct.pack(">ii", len(entries), len(store)) +
            b"".join(index) + store)


def strings(*texts):
    return b"".join(t.encode() + b"\0" for t in texts)


def identity():
    return [(1000, STRING, 1, strings("crafted")), (1001, STRING, 1, strings("1.0")),
            (1002, STRING, 1, strings("1")), (1004, I18NSTRING, 1, strings("crafted file list"))]


def owners(count):
    """FILEUSERNAME and FILEGROUPNAME: root for each file."""
    names = strings(*["root"] * count)
    return [(1039, STRING_ARRAY, count, names)] * ("--no-owners" not in flags) + \
        [(1040, STRING_ARRAY, count, names)]


def inodes(count):
    """FILEDEVICES and FILEINODES: librpm hashes a pair (device d, inode i)
    as i + (d << 16) + (d >> 16), so inode C - (d << 16) - (d >> 16) gives
    every device d the hash C."""
    devices = range(1, count + 1)
    numbers = [(0x7fff0000 - (d << 16) - (d >> 16)) % 2**32 for d in devices]
    return [(1095, INT32, count, struct.pack(f">{count}I", *devices)),
            (1096, INT32, count, struct.pack(f">{count}I", *numbers))]


flags = {arg for arg in sys.argv[1:] if arg in FLAGS}
args = [arg for arg in sys.argv[1:] if arg not in FLAGS]
out = args[0]
if args[1] == "--old":
    entries = [arg.split(":", 1) if ":" in arg else [None, arg] for arg in args[2:]]
    paths = [path for _, path in entries]
    modes = [int(mode, 8) for mode, _ in entries if mode]
    main = header(identity() + [(1027, STRING_ARRAY, len(paths), strings(*paths))] +
                  [(1030, INT16, len(modes), struct.pack(f">{len(modes)}H", *modes))] * bool(modes) +
                  owners(len(paths)))
    size = None
elif args[1] == "--split":
    entries = [arg.split(":", 1) if ":" in arg else ["100755", arg] for arg in args[2:]]
    files = [(int(mode, 8), *place.split(",", 1)) for mode, place in entries]
    dirs = list(dict.fromkeys(d for _, d, _ in files))
    count = len(files)
    main = header(identity() + [
        (1030, INT16, count, struct.pack(f">{count}H", *[m for m, _, _ in files]))] +
        owners(count) + [
        (1116, INT32, count, struct.pack(f">{count}i", *[dirs.index(d) for _, d, _ in files])),
        (1117, STRING_ARRAY, count, strings(*[b for _, _, b in files])),
        (1118, STRING_ARRAY, len(dirs), strings(*dirs)),
    ])
    size = None
else:
    count, dirbytes = int(args[1]), int(args[2])
    mode = int(args[3], 8) if len(args) > 3 else 0o100755
    folders = "".join("/" if i % 201 == 200 else "d" for i in range(max(1, dirbytes - 6)))
    directory = "/opt/" + folders.rstrip("/") + "d" * folders.endswith("/") + "/"
    names = [f"f{i:07d}" for i in range(count)]
    main = header(identity() + [
        (1030, INT16, count, struct.pack(f">{count}H", *[mode] * count))] + owners(count) +
        inodes(count) * ("--colliding-inodes" in flags) + [
        (1116, INT32, count, struct.pack(f">{count}i", *[0] * count)),
        (1117, STRING_ARRAY, count, strings(*names)),
        (1118, STRING_ARRAY, 1, strings(directory)),
    ])
    size = args[4] if len(args) > 4 else None
payload = b"\0" * 16
size = size or str(len(main) + len(payload))
if size.startswith("long:"):
    signature = header([(270, INT64, 1, struct.pack(">Q", int(size[5:])))])
else:
    signature = header([(1000, INT32, 1, struct.pack(">I", int(size)))])
lead = (b"\xed\xab\xee\xdb\x03\x00" + struct.pack(">hh", 0, 1) + b"crafted".ljust(66, b"\0") +
        struct.pack(">hh", 1, 5) + b"\0" * 16)
with open(out, "wb") as f:
    f.write(lead + signature + b"\0" * (-len(signature) % 8) + main + payload)
