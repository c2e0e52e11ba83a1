"""Writes a hand-made binary .rpm in one of two forms:
  craft-rpm.py OUT COUNT DIRBYTES [MODE [SIZE]]
    a file list of COUNT files in one directory of DIRBYTES bytes. SIZE
    replaces the recorded size of header and payload: a number for the
    32-bit SIZE tag, or "long:" and a number for the 64-bit LONGSIZE tag.
    An rpm stores each directory name once and each file as a base name
    with the index of its directory, so a small header can stand for
    COUNT * DIRBYTES bytes of paths. rpmbuild would not build such a
    package in reasonable time.
  craft-rpm.py OUT --old [MODE:]PATH ...
    the old form of the file list, each path whole in OLDFILENAMES (as rpm
    before 4.0 and some packaging tools write it), with its octal mode (the
    modes are left out when no path has one), owned by root."""
import struct
import sys

INT16, INT32, INT64, STRING, STRING_ARRAY, I18NSTRING = 3, 4, 5, 6, 8, 9
ALIGN = {INT16: 2, INT32: 4, INT64: 8}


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


out = sys.argv[1]
if sys.argv[2] == "--old":
    entries = [arg.split(":", 1) if ":" in arg else [None, arg] for arg in sys.argv[3:]]
    paths = [path for _, path in entries]
    modes = [int(mode, 8) for mode, _ in entries if mode]
    # rpm lists no file whose owner and group are not named.
    owners = strings(*["root"] * len(paths))
    main = header(identity() + [(1027, STRING_ARRAY, len(paths), strings(*paths))] +
                  [(1030, INT16, len(modes), struct.pack(f">{len(modes)}H", *modes))] * bool(modes) +
                  [(1039, STRING_ARRAY, len(paths), owners), (1040, STRING_ARRAY, len(paths), owners)])
    size = None
else:
    count, dirbytes = int(sys.argv[2]), int(sys.argv[3])
    mode = int(sys.argv[4], 8) if len(sys.argv) > 4 else 0o100755
    directory = "/opt/" + "d" * max(1, dirbytes - 6) + "/"
    names = [f"f{i:07d}" for i in range(count)]
    main = header(identity() + [
        (1030, INT16, count, struct.pack(f">{count}H", *[mode] * count)),
        (1116, INT32, count, struct.pack(f">{count}i", *[0] * count)),
        (1117, STRING_ARRAY, count, strings(*names)),
        (1118, STRING_ARRAY, 1, strings(directory)),
    ])
    size = sys.argv[5] if len(sys.argv) > 5 else None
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
