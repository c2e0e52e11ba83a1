#!/usr/bin/env bash
# Large data.tar.xz members as dpkg-deb writes them with several threads,
# read by the reader and by dpkg-deb --contents, each a whole process.
#   xz-levels.sh make CACHE      builds libs-{1g,2g}-z{9,6}.deb once: copies
#                                of the system's libraries (/usr/lib), 1.1
#                                and 1.86 GB, dpkg-deb -Zxz -z9 or -z6 ("-z9":
#                                192 MiB blocks, 64 MiB dictionaries; "-z6":
#                                24 MiB blocks, 8 MiB dictionaries; the blocks
#                                are those of any thread count above one, so
#                                --threads-max=8 only builds them sooner than 4)
#   xz-levels.sh measure CACHE RUNS PRINT_PACKAGE_MAP [EARLIER]
#                                runs dpkg-deb -c, the reader and an earlier
#                                build's reader (EARLIER: a print_package_map
#                                with its libinterfaces.so.1 beside it) in
#                                turn, RUNS times on each package there is,
#                                and prints the medians of wall time, CPU time
#                                and peak memory (GNU time), the wall time
#                                against dpkg-deb's and the load.
# Figures (8 CPUs shared with other builds at a load of 26 to 63, 3 runs,
# medians; in brackets the reader before, whose decoders shared 136 MiB
# and so ran two "xz -9" blocks at once, in the same run):
#   libs-1g-z9.deb (6 blocks): dpkg-deb -c 68.4 s wall, 47.3 s CPU,
#     1,487 MiB; the reader 53.0 s (0.77 of dpkg-deb), 25.9 s CPU, 395 MiB
#     (81.7 s, 1.19 of dpkg-deb; 19.8 s CPU, 137 MiB).
#   libs-1g-z6.deb: dpkg-deb -c 41.1 s, 33.7 s CPU, 487 MiB; the reader
#     31.2 s (0.76), 23.9 s CPU, 144 MiB (29.0 s, 0.71; 23.3 s CPU,
#     144 MiB): as before, 16 decoders at once.
# A second run, 5 runs each, load 15 to 37: libs-1g-z9.deb dpkg-deb -c
# 18.96 s wall, 48.7 s CPU, 1,480 MiB; the reader 9.29 s (0.49), 22.1 s
# CPU, 394 MiB (9.33 s, 0.49; 16.2 s CPU, 138 MiB); libs-1g-z6.deb
# dpkg-deb -c 12.20 s, 35.4 s CPU, 505 MiB; the reader 6.87 s (0.56),
# 23.2 s CPU, 144 MiB (6.82 s, 0.56; 22.4 s CPU, 144 MiB). A block is one
# decoder's work, so with every block decoding at once the largest of
# them (44.8 MB of the 180 MB) bounds the wall time: one reader alone
# (load 14) ran its six decoders for 3 s and the last one for 4 s more,
# 7.2 s in all; more decoders at once also cost more CPU time each.
# The 1.86 GB packages were not built under that load (an hour of "xz -9").
set -euo pipefail
cmd=${1:?make or measure}
cache=${2:?cache folder}
mkdir -p "$cache"
cd "$cache"

make_tree() { # size in bytes, folder
  rm -rf "$2"
  mkdir -p "$2/DEBIAN" "$2/opt/libcopy"
  find /usr/lib -xdev -type f -size +0 -printf '%s\t%P\n' | sort -t$'\t' -k2 |
    awk -F'\t' -v max="$1" 'sum < max { sum += $1; print $2 }' |
    tar -C /usr/lib -cf - --verbatim-files-from --files-from=- | tar -xf - -C "$2/opt/libcopy"
  chmod -R u+rwX,go+rX "$2/opt"
  cat >"$2/DEBIAN/control" <<CTL
Package: libcopy
Version: 1.0-1
Architecture: amd64
Maintainer: Bench <bench@example.org>
Description: a copy of the system's libraries
CTL
}

if [[ $cmd == make ]]; then
  for size in 1g:1100000000 2g:1860000000; do
    name=${size%%:*}
    for level in 9 6; do
      [[ -f libs-$name-z$level.deb ]] && continue
      [[ -d tree-$name ]] || make_tree "${size#*:}" "tree-$name"
      dpkg-deb --root-owner-group -Zxz -z$level --threads-max=8 --build "tree-$name" \
        "libs-$name-z$level.tmp" >/dev/null
      mv "libs-$name-z$level.tmp" "libs-$name-z$level.deb"
    done
    rm -rf "tree-$name"
  done
  exit 0
fi

runs=${3:?runs}
reader=${4:?print_package_map}
earlier=${5:-}
# One whole process under GNU time, added to the file $1: "wall cpu maxrss_kib".
timed() {
  local to=$1 out
  shift
  out=$(mktemp)
  /usr/bin/time -f '%e %U %S %M' -o "$out" "$@" >/dev/null
  awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }' "$out" >>"$to"
  rm -f "$out"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
col() { cut -d' ' -f"$2" "$1.txt" | median; }
for deb in libs-1g-z9.deb libs-2g-z9.deb libs-1g-z6.deb libs-2g-z6.deb; do
  [[ -f $deb ]] || continue
  load=$(cut -d' ' -f1 /proc/loadavg)
  who=(dpkg reader)
  [[ -n $earlier ]] && who+=(earlier)
  for w in "${who[@]}"; do : >"$w.txt"; done
  for ((i = 0; i < runs; ++i)); do
    timed dpkg.txt dpkg-deb -c "$deb"
    timed reader.txt "$reader" deb "$deb"
    [[ -z $earlier ]] || LD_LIBRARY_PATH=$(dirname "$earlier") timed earlier.txt "$earlier" deb "$deb"
  done
  for w in "${who[@]}"; do
    printf '%s %-7s wall %5.2f s (%.2f of dpkg-deb)  cpu %6.2f s  peak %4d MiB\n' "$deb" "$w" \
      "$(col "$w" 1)" "$(echo "$(col "$w" 1) / $(col dpkg 1)" | bc -l)" "$(col "$w" 2)" \
      "$(($(col "$w" 3 | cut -d. -f1) / 1024))"
  done
  echo "$deb: $runs runs, load $load to $(cut -d' ' -f1 /proc/loadavg)"
  rm -f "${who[@]/%/.txt}"
done
