#!/usr/bin/env bash
# Builds the package fixtures into folder $1: the acme-guard package as
# .deb with each data compression (xz, gzip, zstd, none) and as .rpm, and
# the hand-made files of craft-deb.py and craft-rpm.py, and the real package
# layouts of softdir-cases.json (softdir-cases.py).
set -euo pipefail
out=$(realpath -m "${1:?output folder}")
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/tree/DEBIAN"
cd "$out"

t=tree
mkdir -p $t/opt/acme-guard/bin $t/opt/acme-guard/lib $t/opt/acme-guard/data $t/usr/bin \
  $t/usr/lib/acme-guard $t/etc/acme-guard $t/usr/share/doc/acme-guard $t/usr/share/man/man1 \
  $t/usr/lib/x86_64-linux-gnu $t/var/lib/acme-guard/cache
printf '#!/bin/sh\n' > $t/opt/acme-guard/bin/guardd
printf '#!/bin/sh\n' > $t/usr/bin/acme-guard
printf '#!/bin/sh\n' > $t/usr/lib/acme-guard/helper
printf 'lib\n' > $t/opt/acme-guard/lib/libguard.so.1
printf 'lib\n' > $t/usr/lib/x86_64-linux-gnu/libacme.so.1
printf 'conf\n' > $t/etc/acme-guard/guard.conf
printf 'blank\n' > "$t/opt/acme-guard/data/my notes.txt"
printf 'chinese\n' > "$t/opt/acme-guard/data/说明.txt"
printf 'copyright\n' > $t/usr/share/doc/acme-guard/copyright
printf 'man\n' > $t/usr/share/man/man1/acme-guard.1
chmod 755 $t/opt/acme-guard/bin/guardd $t/usr/bin/acme-guard
chmod 750 $t/usr/lib/acme-guard/helper
chmod 644 $t/opt/acme-guard/lib/libguard.so.1 $t/usr/lib/x86_64-linux-gnu/libacme.so.1 \
  $t/etc/acme-guard/guard.conf "$t/opt/acme-guard/data/my notes.txt" \
  "$t/opt/acme-guard/data/说明.txt" $t/usr/share/doc/acme-guard/copyright \
  $t/usr/share/man/man1/acme-guard.1
ln -s ../../opt/acme-guard/bin/guardd $t/usr/bin/acmectl
cat > $t/DEBIAN/control <<'CTL'
Package: acme-guard
Version: 1:2.5.1-3
Architecture: amd64
Maintainer: Acme <dev@acme.example>
Description: Acme guard daemon
 Keeps watch over the acme products.
CTL
for z in xz gzip zstd none; do
  dpkg-deb --root-owner-group -Z$z --build $t "acme-guard-$z.deb" >/dev/null
done

/usr/bin/python3 "$here/../../../support/build_rpm.py" --root $t \
  --name acme-guard --version 2.5.1 --release 3.el8 --summary "Acme guard daemon" \
  --description "Keeps watch over the acme products." --payload w6.xzdio --out acme-guard.rpm \
  /opt/acme-guard /usr/bin/acme-guard /usr/bin/acmectl /usr/lib/acme-guard \
  /usr/lib/x86_64-linux-gnu/libacme.so.1 /etc/acme-guard /usr/share/doc/acme-guard \
  /usr/share/man/man1/acme-guard.1 "%dir /var/lib/acme-guard" "%dir /var/lib/acme-guard/cache"
rm -rf tree

/usr/bin/python3 "$here/craft-deb.py" "$out"
/usr/bin/python3 "$here/softdir-cases.py" "$here/softdir-cases.json" "$out"
# Hand-made .rpm files: a sound one, one whose 10,000 files in a
# directory of 4,000 bytes name more path bytes than the reader allows, and
# one without its owners' names, from which rpm lists no file.
/usr/bin/python3 "$here/craft-rpm.py" crafted-ok.rpm 3 20
/usr/bin/python3 "$here/craft-rpm.py" hostile-paths-too-long-together.rpm 10000 4000
/usr/bin/python3 "$here/craft-rpm.py" hostile-no-owners.rpm 3 20 --no-owners
# Recorded sizes that would let a cut payload pass: smaller than the header,
# and a 64-bit size that wraps around when added to the header's offset.
/usr/bin/python3 "$here/craft-rpm.py" hostile-size-below-header.rpm 3 20 100755 1
/usr/bin/python3 "$here/craft-rpm.py" hostile-longsize-wraps.rpm 3 20 100755 long:18446744073709551600
# The old form of the file list (OLDFILENAMES), and rpm's own listing of it
# (one path a line), which the reader must give; without the modes, refused.
/usr/bin/python3 "$here/craft-rpm.py" crafted-oldfilenames.rpm --old 40755:/opt/acme \
  40755:/opt/acme/bin 100755:/opt/acme/bin/run 100750:/opt/acme/bin/helper \
  "100644:/opt/acme/data/my notes.txt" 100644:/etc/acme.conf 120777:/usr/bin/acme
rpm -qlp crafted-oldfilenames.rpm > crafted-oldfilenames.rpm-list 2>/dev/null
/usr/bin/python3 "$here/craft-rpm.py" hostile-oldfilenames-no-modes.rpm --old /opt/acme/run
# Base names that make a file of a folder's name, which rpm -qlp lists
# ("/usr/bin/", "/usr/bin/.", "/opt/hr/bin/") and cannot install.
/usr/bin/python3 "$here/craft-rpm.py" hostile-base-empty.rpm --split /usr/bin/,
/usr/bin/python3 "$here/craft-rpm.py" hostile-base-dot.rpm --split /usr/bin/,.
/usr/bin/python3 "$here/craft-rpm.py" hostile-base-slash.rpm --split /opt/hr/,bin/
/usr/bin/python3 "$here/craft-rpm.py" hostile-base-inner-slash.rpm --split /opt/hr/,a/b
/usr/bin/python3 "$here/craft-rpm.py" hostile-oldfilenames-slash.rpm --old 100755:/usr/bin/
/usr/bin/python3 "$here/craft-rpm.py" hostile-oldfilenames-dot.rpm --old 100755:/usr/bin/.
# Paths rpm lists as they stand but does not install as named: relative
# ones, and modes of no file type.
/usr/bin/python3 "$here/craft-rpm.py" hostile-dir-relative.rpm --split usr/bin/,x
/usr/bin/python3 "$here/craft-rpm.py" hostile-dir-empty.rpm --split ,x
/usr/bin/python3 "$here/craft-rpm.py" hostile-oldfilenames-relative.rpm --old 100755:usr/bin/x
/usr/bin/python3 "$here/craft-rpm.py" hostile-type-none.rpm --split 755:/usr/bin/,x
/usr/bin/python3 "$here/craft-rpm.py" hostile-type-all-bits.rpm --split 170755:/usr/bin/,x
# A folder named with a final "/." (rpm makes it the folder above again,
# as dpkg does: a second name for one path, refused by the rule of both).
/usr/bin/python3 "$here/craft-rpm.py" hostile-folder-dot.rpm --split 40755:/opt/hr/,. 100755:/opt/hr/,run
# A path listed twice (rpm lists both), and a file named as a folder.
/usr/bin/python3 "$here/craft-rpm.py" hostile-rpm-twice.rpm --old 100644:/usr/bin/dup \
  100755:/usr/bin/dup
/usr/bin/python3 "$here/craft-rpm.py" hostile-rpm-folder-then-file.rpm --old 40755:/usr/bin/nd \
  100755:/usr/bin/nd
/usr/bin/python3 "$here/craft-rpm.py" hostile-rpm-file-slash.rpm --old 40755:/usr/bin \
  100755:/usr/bin/
# rpm writes each entry but a folder first under a name 9 bytes longer
# ("<name>;" and 8 hex digits), a folder under its own (NAME_MAX 255); it
# walks to each folder by folder, bound by no length of the whole path.
rep() { printf "%${2}s" "" | tr ' ' "$1"; }
deep=/opt/x$(for i in $(seq 20); do printf /%s "$(rep d 199)"; done)/
/usr/bin/python3 "$here/craft-rpm.py" crafted-long-names.rpm --split "/opt/x/,$(rep n 246)" \
  "40755:/opt/x/,$(rep m 255)" "/opt/x/$(rep m 255)/,f" "$deep,$(rep f 89)"
/usr/bin/python3 "$here/craft-rpm.py" hostile-rpm-name-247.rpm --split "/opt/x/,$(rep n 247)"
/usr/bin/python3 "$here/craft-rpm.py" hostile-rpm-folder-name-256.rpm --split \
  "40755:/opt/x/,$(rep m 256)"
/usr/bin/python3 "$here/craft-rpm.py" hostile-rpm-in-folder-256.rpm --split "/opt/$(rep m 256)/,f"
# What rpm -i leaves: hard-linked names whose modes differ take the last
# one's in header order (a and b 0644, c and d 0755); a ghost is never
# installed; a FIFO, a socket and devices are sound entries. And a file
# under a symbolic link of the same package, which rpm cannot install.
mkdir -p kinds/opt/mk under/opt/mu/real
printf 'x\n' > kinds/opt/mk/a
printf 'y\n' > kinds/opt/mk/c
ln kinds/opt/mk/a kinds/opt/mk/b
ln kinds/opt/mk/c kinds/opt/mk/d
printf 'g\n' > kinds/opt/mk/ghost
mkfifo kinds/opt/mk/fifo
/usr/bin/python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("kinds/opt/mk/sock")'
/usr/bin/python3 "$here/../../../support/build_rpm.py" --root kinds --name mk --version 1 \
  --release 1 --summary "file kinds" --out crafted-rpm-kinds.rpm "%dir /opt/mk" \
  "%attr(0755,-,-) /opt/mk/a" "%attr(0644,-,-) /opt/mk/b" "%attr(0644,-,-) /opt/mk/c" \
  "%attr(0755,-,-) /opt/mk/d" "%ghost %attr(0755,-,-) /opt/mk/ghost" /opt/mk/fifo /opt/mk/sock \
  "%attr(0644,-,-) %dev(c,1,3) /opt/mk/null" "%attr(0600,-,-) %dev(b,7,0) /opt/mk/loop"
ln -s real under/opt/mu/ln
printf '#!/bin/sh\n' > under/opt/mu/real/x
chmod 755 under/opt/mu/real/x
/usr/bin/python3 "$here/../../../support/build_rpm.py" --root under --name mu --version 1 \
  --release 1 --summary "under a link" --out hostile-rpm-under-link.rpm /opt/mu/ln /opt/mu/ln/x \
  /opt/mu/real
rm -rf kinds under
