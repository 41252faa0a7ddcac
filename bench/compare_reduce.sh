#!/usr/bin/env bash
# Times the whole 236-colour reduction of a 1280 x 1024 photo, PNG in and PNG out, with
# pixlorn-cli beside ImageMagick on the same input in the same run; the bar is a quarter of
# ImageMagick's time.
#
# Usage: bench/compare_reduce.sh [BUILD_DIR] [RUNS]   (defaults: build, 10)
# CONVERT names ImageMagick's convert (default: /usr/bin/convert where it exists, else convert).
set -euo pipefail

build=${1:-build}
runs=${2:-10}
cli="$build/bin/pixlorn-cli"
if [ -z "${CONVERT:-}" ]; then
  if [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert; else CONVERT=convert; fi
fi

if [ ! -x "$cli" ]; then
  echo "compare_reduce: $cli is not built; build the project first." >&2
  exit 2
fi
if ! command -v "$CONVERT" >/dev/null; then
  echo "compare_reduce: ImageMagick's convert is not installed (scripts/install-deps.sh installs it)." >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt warns on standard error when there is no runtime folder; give it one.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

# Soft colour clouds with sensor-like noise: as many colours as a photo, and as hard to compress.
photo="$work/photo.png"
"$CONVERT" -seed 7 -size 1280x1024 plasma:fractal -blur 0x2 -attenuate 0.25 +noise Gaussian \
  "$photo"

ours=("$cli" reduce --mode 8bit "$photo" -o "$work/ours.png")
theirs=("$CONVERT" "$photo" -dither FloydSteinberg -colors 236 "$work/theirs.png")

# One warm-up each, so neither pays for a cold disk cache.
"${ours[@]}"
"${theirs[@]}"

describe() { "$CONVERT" "$1" -format '%k colours, %b' info:; }
report() {
  echo "input: 1280x1024, $(describe "$photo")"
  echo "pixlorn-cli output: $(describe "$work/ours.png")"
  echo "ImageMagick output: $(describe "$work/theirs.png")"
}

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" \
    -n pixlorn-cli "${ours[*]}" -n convert "${theirs[*]}"
  report
  python3 - "$work/times.json" <<'EOF'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
ratio = r["pixlorn-cli"] / r["convert"]
print(f"median ratio pixlorn-cli / convert: {ratio:.3f} (bar: at most 0.250) -> "
      + ("met" if ratio <= 0.25 else "NOT met"))
EOF
  exit 0
fi

# Without hyperfine: alternate the two, so a busy machine slows both alike.
ms() { echo $(( $(date +%s%N) / 1000000 )); }
ours_ms=()
theirs_ms=()
for ((i = 0; i < runs; ++i)); do
  t0=$(ms); "${ours[@]}"; t1=$(ms); "${theirs[@]}"; t2=$(ms)
  ours_ms+=($((t1 - t0)))
  theirs_ms+=($((t2 - t1)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
minimum() { printf '%s\n' "$@" | sort -n | head -1; }
ours_med=$(median "${ours_ms[@]}")
theirs_med=$(median "${theirs_ms[@]}")
report
echo "runs: $runs each, alternating"
echo "pixlorn-cli reduce --mode 8bit:            median ${ours_med} ms, min $(minimum "${ours_ms[@]}") ms"
echo "convert -dither FloydSteinberg -colors 236: median ${theirs_med} ms, min $(minimum "${theirs_ms[@]}") ms"
awk -v a="$ours_med" -v b="$theirs_med" 'BEGIN {
  r = a / b
  printf "median ratio pixlorn-cli / convert: %.3f (bar: at most 0.250) -> %s\n", r, (r <= 0.25 ? "met" : "NOT met")
}'
