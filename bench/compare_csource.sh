#!/usr/bin/env bash
# Whole-process C source of a 1280 x 1024 true-colour picture: `pixlorn-cli csource` on a PNG
# beside `xxd -i` on the same pixels as raw RGB (3.9 MB), both writing a file, in the same run.
#
# Usage: bench/compare_csource.sh [BUILD_DIR] [RUNS]   (defaults: build, 9)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-9}
cli=$build/bin/pixlorn-cli

[[ -x $cli ]] || { echo "compare_csource.sh: $cli is not built." >&2; exit 2; }
command -v xxd >/dev/null || { echo "compare_csource.sh: xxd is not installed." >&2; exit 2; }
command -v python3 >/dev/null || { echo "compare_csource.sh: python3 is not installed." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work

# The same photo-like pixels (gradients with noise) as a PNG and as raw RGB.
python3 - "$work/photo.png" "$work/photo.rgb" <<'EOF'
import random, struct, sys, zlib
w, h = 1280, 1024
rng = random.Random(4321)
rows = []
for y in range(h):
    row = bytearray(w * 3)
    for x in range(w):
        n = rng.randrange(13) - 6
        row[3 * x] = max(0, min(255, x * 255 // (w - 1) + n))
        row[3 * x + 1] = max(0, min(255, y * 255 // (h - 1) - n))
        row[3 * x + 2] = max(0, min(255, 128 + (x - y) // 16 + n))
    rows.append(bytes(row))
def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows), 6)) +
            chunk(b"IEND", b""))
with open(sys.argv[2], "wb") as f:
    f.write(b"".join(rows))
EOF

now_ns() { date +%s%N; }

# Median and best of $runs runs of one command, in milliseconds.
measure() {
    local times=() t0 t1
    "$@" >/dev/null
    for ((i = 0; i < runs; i++)); do
        t0=$(now_ns)
        "$@"
        t1=$(now_ns)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n |
        awk '{ a[NR] = $1 } END { printf "%.1f %.1f\n", a[int((NR + 1) / 2)] / 1000, a[1] / 1000 }'
}

run_cli() { "$cli" csource "$work/photo.png" -o "$work/photo.h"; }
run_xxd() { xxd -i "$work/photo.rgb" > "$work/photo_xxd.h"; }

read -r cli_median cli_best < <(measure run_cli)
read -r xxd_median xxd_best < <(measure run_xxd)

printf 'Input: 1280 x 1024 photo-like picture; PNG %d bytes, raw RGB %d bytes\n' \
    "$(stat -c %s "$work/photo.png")" "$(stat -c %s "$work/photo.rgb")"
printf '%-34s %10s %10s %12s\n' "command ($runs runs)" "median ms" "best ms" "output bytes"
printf '%-34s %10s %10s %12d\n' "pixlorn-cli csource photo.png" "$cli_median" "$cli_best" \
    "$(stat -c %s "$work/photo.h")"
printf '%-34s %10s %10s %12d\n' "xxd -i photo.rgb" "$xxd_median" "$xxd_best" \
    "$(stat -c %s "$work/photo_xxd.h")"
awk -v c="$cli_median" -v x="$xxd_median" \
    'BEGIN { printf "pixlorn-cli / xxd (median): %.2f  (bar: at most 1.00)\n", c / x }'
