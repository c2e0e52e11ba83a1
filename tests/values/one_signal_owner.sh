#!/bin/sh
# The platform library and the generator each carry a copy of the owner of
# the ending signals: the process has one owner only if the loader binds
# every call to them, from either library, to the same copy. Runs a program
# that loads both ("$@") with every binding made at its start and listed.
set -eu
bindings=$(LD_BIND_NOW=1 LD_DEBUG=bindings "$@" 2>&1 >/dev/null |
  grep -E "normal symbol \`_ZN4ravk(17takeEndingSignals|21giveEndingSignalsBack|18endByEarlierAction)" || true)
callers=$(printf '%s\n' "$bindings" | sed -n 's/.*binding file \([^ ]*\) .*/\1/p' | sort -u)
owners=$(printf '%s\n' "$bindings" | sed -n 's/.* to \([^ ]*\) .*/\1/p' | sort -u)
for library in libinterfaces librulesmith; do
  printf '%s\n' "$callers" | grep -q "/$library\.so" ||
    { echo "no call from $library to the owner of the signals was bound"; exit 1; }
done
if [ "$(printf '%s\n' "$owners" | wc -l)" -ne 1 ]; then
  echo "the calls are bound to more than one owner of the signals:"
  printf '%s\n' "$bindings"
  exit 1
fi
