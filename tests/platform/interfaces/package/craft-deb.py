"""Writes hand-made .deb files into the folder argv[1]: one well-formed
package (crafted-ok.deb) and variants that each break one rule, which the
package reader must refuse. dpkg-deb itself would not build them."""
import gzip
import io
import sys
import tarfile

OUT = sys.argv[1]


def tar(entries, compress=True):
    """entries: (name, data), data None for a directory, ("sym" or "hard",
    target) for a link."""
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=tarfile.GNU_FORMAT) as t:
        for name, data in entries:
            info = tarfile.TarInfo(name)
            if data is None:
                info.type, info.mode = tarfile.DIRTYPE, 0o755
                t.addfile(info)
            elif isinstance(data, tuple):
                kind, info.linkname = data
                info.type = tarfile.SYMTYPE if kind == "sym" else tarfile.LNKTYPE
                info.mode = 0o777 if kind == "sym" else 0o755
                t.addfile(info)
            else:
                info.size, info.mode = len(data), 0o755
                t.addfile(info, io.BytesIO(data))
    raw = buf.getvalue()
    return gzip.compress(raw, compresslevel=1) if compress else raw


def ar(members):
    out = [b"!<arch>\n"]
    for name, data in members:
        head = b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name.encode(), 0, 0, 0, b"100644", len(data))
        out += [head, data, b"\n" if len(data) % 2 else b""]
    return b"".join(out)


def control(package=b"acme-guard", version=b"2.5.1-3"):
    text = b"Package: " + package + b"\nVersion: " + version + b"\nDescription: crafted\n"
    return tar([("./", None), ("./control", text)])


DATA = [("./", None), ("./opt/", None), ("./opt/acme/", None), ("./opt/acme/run", b"x")]


def deb(name, members):
    with open(f"{OUT}/{name}.deb", "wb") as f:
        f.write(ar(members))


def standard(ctl=None, data=None):
    return [("debian-binary", b"2.0\n"), ("control.tar.gz", ctl or control()),
            ("data.tar.gz", data or tar(DATA))]


deb("crafted-ok", standard())
# Links are listed as they stand and never followed, whatever they point at.
deb("crafted-links", standard(data=tar(DATA + [
    ("./opt/acme/again", ("hard", "./opt/acme/run")),
    ("./opt/acme/shadow", ("sym", "/etc/shadow")),
    ("./opt/acme/up", ("sym", "../../../..")),
])))
# Files only, no directory entries: the directories come from the paths.
deb("crafted-softdir", standard(data=tar([
    ("./usr/share/locale/de/LC_MESSAGES/acme.mo", b"x"),
    ("./usr/share/icons/hicolor/48x48/apps/acme.png", b"x"),
    ("./usr/lib/systemd/system/acme.service", b"x"),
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
])))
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

# One entry more than the reader's cap (250,000), as raw GNU tar headers.
def header(name):
    h = bytearray(512)
    h[0:len(name)] = name
    h[100:108], h[124:136], h[136:148] = b"0000644\0", b"00000000000\0", b"00000000000\0"
    h[156], h[257:265], h[148:156] = ord("0"), b"ustar  \0", b" " * 8
    h[148:156] = b"%06o\0 " % sum(h)
    return bytes(h)

raw = b"".join(header(b"./f%06d" % i) for i in range(250001)) + bytes(1024)
deb("hostile-too-many-entries", standard(data=gzip.compress(raw, compresslevel=1)))
