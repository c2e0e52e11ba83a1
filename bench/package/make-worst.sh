#!/usr/bin/env bash
# Builds the worst packages the reader meets into a cache folder (argument
# 1), once: for each kind, one that the caps refuse only after much work
# and ones that stay just within the caps with the most to hold.
#   worst-refused.deb  250,000 entries with 4,000-byte paths (1 GB of paths,
#                      a few MB of gzip)
#   worst-files.deb    250,000 executable files with 134-byte paths and long
#                      base names: just under the 32 MiB of paths
#   worst-dirs.deb     250,000 files, each in a directory of its own, paths
#                      just under the 32 MiB
#   worst-levels.deb   8,000 directories of 2,040 levels (paths of 4,090
#                      bytes) under /usr, where the installation-directory
#                      walk goes down every level: just under the 32 MiB
#   worst-deepdirs.deb 250,000 directories of 63 levels (133-byte paths)
#                      under /usr: 16 million levels to walk
#   worst-refused.rpm  250,000 files in one directory of 4,000 bytes
#   worst-files.rpm    250,000 files in one directory of 126 bytes
set -euo pipefail
cache=${1:?cache folder}
here=$(cd "$(dirname "$0")" && pwd)
craft_rpm=$here/../../tests/platform/interfaces/package/craft-rpm.py
mkdir -p "$cache"
cd "$cache"
[[ -f worst-refused.deb && -f worst-files.deb && -f worst-dirs.deb && -f worst-refused.rpm &&
   -f worst-files.rpm && -f worst-levels.deb && -f worst-deepdirs.deb ]] && exit 0

/usr/bin/python3 - <<'PY'
import io, tarfile, zlib

def member(name, data):
    return b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name, 0, 0, 0, b"100644", len(data)) + data + \
        (b"\n" if len(data) % 2 else b"")

def deb(name, paths, mode):
    ctl = io.BytesIO()
    with tarfile.open(fileobj=ctl, mode="w:gz") as t:
        text = b"Package: worst\nVersion: 1.0-1\nDescription: worst case\n"
        info = tarfile.TarInfo("./control")
        info.size = len(text)
        t.addfile(info, io.BytesIO(text))
    z = zlib.compressobj(1, zlib.DEFLATED, 31)
    data = []
    for p in paths:
        info = tarfile.TarInfo(p)
        info.mode = mode
        data.append(z.compress(info.tobuf(tarfile.GNU_FORMAT)))
    data.append(z.compress(b"\0" * 10240) + z.flush())
    with open(name, "wb") as f:
        f.write(b"!<arch>\n" + member(b"debian-binary", b"2.0\n") +
                member(b"control.tar.gz", ctl.getvalue()) + member(b"data.tar.gz", b"".join(data)))

n = 250000
deb("worst-refused.deb", (f"./opt/{'d' * 3980}/f{i:06d}" for i in range(n)), 0o755)
deb("worst-files.deb", (f"./opt/w/d{i // 100:04d}/{'x' * 115}{i:06d}" for i in range(n)), 0o755)
deb("worst-dirs.deb", (f"./opt/w/{'y' * 119}{i:06d}/f" for i in range(n)), 0o755)
deb("worst-levels.deb", (f"./usr{'/x' * 2040}/{i:05d}/" for i in range(8000)), 0o755)
deb("worst-deepdirs.deb", (f"./usr{'/x' * 61}/{i:06d}/" for i in range(n)), 0o755)
PY
/usr/bin/python3 "$craft_rpm" worst-refused.rpm 250000 4000
/usr/bin/python3 "$craft_rpm" worst-files.rpm 250000 126
