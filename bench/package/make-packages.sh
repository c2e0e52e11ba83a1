#!/usr/bin/env bash
# Builds the two benchmark packages once into a cache folder (argument 1):
# bench.deb (dpkg-deb, xz) and bench.rpm (rpmbuild, xz payload), both with
# the same 20,000 files of incompressible data, about 200 MB in all, and
# bench-200k.rpm (rpmbuild, xz payload): 200,000 files of 16 bytes in 2,000
# folders of 100. Files already in the cache are kept, so only the first run
# pays for the build.
set -euo pipefail
cache=${1:?cache folder}
here=$(cd "$(dirname "$0")" && pwd)
files=${BENCH_FILES:-20000}
mkdir -p "$cache"
cd "$cache"

if [[ ! -f bench-200k.rpm ]]; then
  rm -rf tree200k
  /usr/bin/python3 - <<'PY'
import os
for i in range(200000):
    d = f"tree200k/opt/benchlarge/d{i // 100:04d}"
    if i % 100 == 0:
        os.makedirs(d)
    with open(f"{d}/f{i:06d}", "wb") as f:
        f.write(os.urandom(16))
    os.chmod(f"{d}/f{i:06d}", 0o755 if i % 10 == 0 else 0o644)
PY
  /usr/bin/python3 "$here/../../tests/support/build_rpm.py" --root tree200k \
    --name benchlarge --version 1.0 --release 1 --summary "benchmark package with 200000 files" \
    --payload w6.xzdio --out bench-200k.rpm /opt/benchlarge
  rm -rf tree200k
fi
[[ -f bench.deb && -f bench.rpm ]] && exit 0

rm -rf tree
mkdir -p tree/DEBIAN
/usr/bin/python3 - "$files" <<'PY'
import os, sys
n = int(sys.argv[1])
for i in range(n):
    d = f"tree/opt/benchsoft/lib/d{i // 100:03d}"
    if i % 100 == 0:
        os.makedirs(d, exist_ok=True)
    p = f"{d}/f{i:05d}"
    with open(p, "wb") as f:
        f.write(os.urandom(10000))
    os.chmod(p, 0o755 if i % 10 == 0 else 0o644)
PY
cat > tree/DEBIAN/control <<CTL
Package: benchsoft
Version: 1.0-1
Architecture: amd64
Maintainer: Bench <bench@example.org>
Description: benchmark package with $files files
CTL
dpkg-deb --root-owner-group -Zxz --build tree bench.deb >/dev/null

/usr/bin/python3 "$here/../../tests/support/build_rpm.py" --root tree \
  --name benchsoft --version 1.0 --release 1 --summary "benchmark package with $files files" \
  --description "Benchmark package." --payload w6.xzdio --out bench.rpm /opt/benchsoft
rm -rf tree
