"""The .rpm side of the differential check: a binary .rpm whose file list
(new form: directory names, base names, indexes; or the old form of whole
paths) is drawn from a grammar of variants, with sound entries and at most
one odd item, named by its feature as in diffgen_deb."""
import struct

INT16, INT32, STRING, STRING_ARRAY, I18NSTRING = 3, 4, 6, 8, 9
ALIGN = {INT16: 2, INT32: 4}
DIR, REG, LNK = 0o040000, 0o100000, 0o120000
SOUND_DIRS = ["/usr/bin/", "/opt/p/", "/opt/p/sub/"]
PERMS = [0o644, 0o755, 0o600, 0o700, 0o711, 0o4755]
# File types rpm knows besides folders, files and links: char, block, fifo,
# socket; and two it does not: none and all bits.
OTHER_TYPES = {"char": 0o020000, "block": 0o060000, "fifo": 0o010000, "socket": 0o140000,
               "none": 0, "all-bits": 0o170000}


def header(entries):
    """entries: (tag, type, count, data bytes), in ascending tag order."""
    index, store = [], b""
    for tag, kind, n, data in sorted(entries, key=lambda e: e[0]):
        store += b"\0" * (-len(store) % ALIGN.get(kind, 1))
        index.append(struct.pack(">iiii", tag, kind, len(store), n))
        store += data
    return (b"\x8e\xad\xe8\x01\0\0\0\0" + struct.pack(">ii", len(entries), len(store)) +
            b"".join(index) + store)


def strings(texts):
    return b"".join(t.encode() + b"\0" for t in texts)


class Listing:
    """Entries as (directory, base name, mode)."""

    def __init__(self, rnd):
        self.rnd, self.entries, self.counter = rnd, [], 0
        self.entries += [("/opt/", "p", DIR | 0o755), ("/opt/p/", "sub", DIR | 0o755)]

    def base(self):
        self.counter += 1
        return "".join(self.rnd.choice("abcdefghij") for _ in range(self.rnd.randint(1, 6))) + \
            str(self.counter)

    def sound(self):
        r = self.rnd
        kind = r.choice([REG, REG, REG, DIR, LNK])
        perm = r.choice(PERMS) if kind == REG else 0o755 if kind == DIR else 0o777
        self.entries.append((r.choice(SOUND_DIRS), self.base(), kind | perm))

    def odd(self):
        r = self.rnd
        choice = r.randrange(5)
        if choice == 0:
            key, base = r.choice([("base-empty", ""), ("base-dot", "."), ("base-dotdot", ".."),
                                  ("base-trailing-slash", self.base() + "/"),
                                  ("base-with-slash", "x/" + self.base()),
                                  ("base-slashdot", self.base() + "/.")])
            kind = r.choice([REG, DIR])
            self.entries.append((r.choice(SOUND_DIRS), base, kind | 0o755))
            return f"{key}-{'file' if kind == REG else 'dir'}"
        if choice == 1:
            key, d = r.choice([("dir-no-slash", "/usr/bin"), ("dir-relative", "usr/bin/"),
                               ("dir-double-slash", "/usr//bin/"), ("dir-dot", "/usr/./bin/"),
                               ("dir-dotdot", "/usr/../bin/"), ("dir-empty", "")])
            self.entries.append((d, self.base(), REG | 0o755))
            return key
        if choice == 2:
            a, b = r.sample(["file644", "file755", "dir", "sym"], 2)
            d, base = r.choice(SOUND_DIRS), self.base()
            for kind in (a, b):
                mode = REG | int(kind[4:], 8) if kind.startswith("file") else \
                    DIR | 0o755 if kind == "dir" else LNK | 0o777
                self.entries.append((d, base, mode))
            return f"dup-{a}-then-{b}"
        if choice == 3:
            key = r.choice(sorted(OTHER_TYPES))
            self.entries.append((r.choice(SOUND_DIRS), self.base(), OTHER_TYPES[key] | 0o755))
            return f"type-{key}"
        key, path = r.choice([("old-trailing-slash", "/usr/bin/"), ("old-slashdot", "/usr/bin/."),
                              ("old-relative", "usr/bin/x"), ("old-double-slash", "/usr//bin/x"),
                              ("old-dotdot", "/usr/bin/../x"), ("old-empty", "")])
        self.old = (path, REG | 0o755)
        return key


def generate(rnd):
    """(bytes of an .rpm, feature or None, file list form)."""
    listing = Listing(rnd)
    listing.old = None
    items = rnd.randint(1, 6)
    odd_at = rnd.randrange(items + 1) if rnd.random() < 0.8 else -1
    feature = None
    for i in range(items + 1):
        if i == odd_at:
            feature = listing.odd()
        else:
            listing.sound()
    form = "old" if listing.old or rnd.random() < 0.2 else "new"
    entries = listing.entries
    count = len(entries) + bool(listing.old)
    modes = [m for _, _, m in entries] + ([listing.old[1]] if listing.old else [])
    tags = [(1000, STRING, 1, strings(["difftest"])), (1001, STRING, 1, strings(["1.0"])),
            (1002, STRING, 1, strings(["1"])), (1004, I18NSTRING, 1, strings(["generated"])),
            (1030, INT16, count, struct.pack(f">{count}H", *[m & 0xffff for m in modes])),
            (1039, STRING_ARRAY, count, strings(["root"] * count)),
            (1040, STRING_ARRAY, count, strings(["root"] * count))]
    if form == "old":
        paths = [d + b for d, b, _ in entries] + ([listing.old[0]] if listing.old else [])
        tags.append((1027, STRING_ARRAY, count, strings(paths)))
    else:
        dirs = sorted({d for d, _, _ in entries})
        tags += [(1116, INT32, count, struct.pack(f">{count}i",
                                                  *[dirs.index(d) for d, _, _ in entries])),
                 (1117, STRING_ARRAY, count, strings([b for _, b, _ in entries])),
                 (1118, STRING_ARRAY, len(dirs), strings(dirs))]
    main = header(tags)
    payload = b"\0" * 16
    signature = header([(1000, INT32, 1, struct.pack(">I", len(main) + len(payload)))])
    lead = (b"\xed\xab\xee\xdb\x03\x00" + struct.pack(">hh", 0, 1) +
            b"difftest".ljust(66, b"\0") + struct.pack(">hh", 1, 5) + b"\0" * 16)
    return lead + signature + b"\0" * (-len(signature) % 8) + main + payload, feature, form
