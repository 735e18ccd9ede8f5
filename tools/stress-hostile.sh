#!/usr/bin/env bash
# Runs the hostile shapes that once cost quadratic time or the memory an
# index merely claims, at their full sizes, and prints the wall time and
# peak memory of each, so anyone can see they stay linear and bounded:
#   - extract of a package of 32,767 entries that all bear one name;
#   - list, verify and extract of a 16 MiB entry of random bytes that
#     claims to unpack to 4 GiB;
#   - a dry run of FILE_00=data\* (NORD) on a game whose folder is DATA,
#     with 5,000 files in it and 5,000 beside it.
# Not a test and not run by CI: a status other than 0 or 1 from keldor (a
# crash, a kill) is the only thing it fails on.
#   tools/stress-hostile.sh [KELDOR]    (default: build/keldor)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keldor=$(realpath "${1:-$root/build/keldor}")
[ -x "$keldor" ] || { echo "no program at $keldor (build it, or name it)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/keldor-stress.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The fixtures, written byte by byte: a package is a 64-byte header, an
# index of 32-byte records sorted by name, and the bodies back to back.
python3 - "$work" <<'PY'
import os, random, struct, sys
work = sys.argv[1]

def package(path, entries):
    """entries: (name, body, unpacked_size), in name order."""
    header = b"KELDOR\0\0" + struct.pack("<hhhhh", 1601, 2, len(entries), 16, 8) + bytes(14)
    header += b"Stress".ljust(32, b"\0")
    offset = 64 + 32 * len(entries)
    index, bodies = [], []
    for name, body, unpacked in entries:
        index.append(name.ljust(16, b"\0") + struct.pack("<IIII", offset, len(body), unpacked, 2))
        bodies.append(body)
        offset += len(body)
    with open(path, "wb") as out:
        out.write(header + b"".join(index) + b"".join(bodies))

# Four literal bytes and the end marker: the smallest LZO1X stream of data.
tiny = bytes([17 + 4]) + b"TEXT" + bytes([0x11, 0, 0])
package(os.path.join(work, "shared.pak"), [(b"A.TXT", tiny, 4)] * 32767)

random.seed(4)
noise = random.randbytes(16 << 20)
package(os.path.join(work, "claim.pak"), [(b"BIG.DAT", noise, 0xFFFFFFFF)])

game = os.path.join(work, "game")
os.makedirs(os.path.join(game, "DATA"))
with open(os.path.join(game, "GAMEEXE.INI"), "w") as ini:
    ini.write("#CAPTION=\"Stress\"\n")
for i in range(5000):
    open(os.path.join(game, "DATA", "F%05d.TXT" % i), "wb").write(b"in")
    open(os.path.join(game, "B%05d.TXT" % i), "wb").write(b"beside")
with open(os.path.join(work, "case.kcf"), "w", newline="\r\n") as kcf:
    kcf.write("[KELDORSET]\nTITLESTR=Stress\nFILENAME=STRESS.PAK\nRUNVERS=1601\nGRPBITS=16\nMSKBITS=8\n"
              "TYPE_00=NORD\nFILE_00=data\\*\n")
PY

printf '%-34s %10s %12s %s\n' "shape" "wall (s)" "peak (KiB)" "status"
measure() {
  local label=$1
  shift
  local status=0
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || status=$?
  read -r wall peak <"$work/time" || true
  # GNU time adds a line of its own when the command fails.
  if [ "$status" -ne 0 ]; then read -r wall peak < <(tail -n 1 "$work/time"); fi
  printf '%-34s %10s %12s %s\n' "$label" "$wall" "$peak" "$status"
  if [ "$status" -gt 1 ]; then
    echo "keldor ended with status $status:" >&2
    tail -n 5 "$work/err" >&2
    exit 1
  fi
}

measure "extract 32,767 x A.TXT" "$keldor" extract "$work/shared.pak" "$work/shared-out"
measure "list, 4 GiB claim" "$keldor" list "$work/claim.pak"
measure "verify, 4 GiB claim" "$keldor" verify "$work/claim.pak"
measure "extract, 4 GiB claim" "$keldor" extract "$work/claim.pak" "$work/claim-out"
measure "dry run data\\* on DATA, 5,000+5,000" "$keldor" convert --dry-run "$work/case.kcf" "$work/game"
