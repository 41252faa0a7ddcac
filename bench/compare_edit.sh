#!/usr/bin/env bash
# Whole-process whole-picture transforms of a 1280 x 1024 picture: `pixlorn-cli edit` beside
# ImageMagick doing the same (-rotate 90, -flop, -negate, a flood fill) on the same PNG, both
# writing a PNG, alternating in the same run. The bar is half of ImageMagick's time for each.
#
# Usage: bench/compare_edit.sh [BUILD_DIR] [RUNS]   (defaults: build, 9)
# CONVERT names ImageMagick's convert (default: /usr/bin/convert where it exists, else convert).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-9}
cli=$build/bin/pixlorn-cli
if [ -z "${CONVERT:-}" ]; then
  if [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert; else CONVERT=convert; fi
fi

[[ -x $cli ]] || { echo "compare_edit.sh: $cli is not built." >&2; exit 2; }
command -v "$CONVERT" >/dev/null ||
  { echo "compare_edit.sh: ImageMagick's convert is not installed." >&2; exit 2; }
command -v python3 >/dev/null || { echo "compare_edit.sh: python3 is not installed." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work

# Soft colour clouds with sensor-like noise: a photo's colours, as hard to compress.
"$CONVERT" -seed 7 -size 1280x1024 plasma:fractal -blur 0x2 -attenuate 0.25 +noise Gaussian -depth 8 \
  "$work/photo.png"
# Large single-colour regions for the bucket: a white page crossed by black lines.
"$CONVERT" -size 1280x1024 xc:white -stroke black -strokewidth 3 \
  -draw "line 0,300 1279,900" -draw "line 200,0 900,1023" -draw "circle 640,512 640,700" \
  -depth 8 "$work/page.png"

python3 - "$cli" "$CONVERT" "$work" "$runs" <<'PY'
import statistics, subprocess, sys, time
from pathlib import Path

cli, convert, work, runs = sys.argv[1], sys.argv[2], Path(sys.argv[3]), int(sys.argv[4])
photo = str(work / "photo.png")
page = str(work / "page.png")
cases = [
    ("rotate", photo, ["--rotate", "right"], ["-rotate", "90"]),
    ("flip", photo, ["--flip"], ["-flop"]),
    ("invert", photo, ["--invert"], ["-negate"]),
    ("bucket", page, ["--pen", "FF0000", "--bucket", "100,100"],
     ["-fill", "red", "-draw", "color 100,100 floodfill"]),
]

def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True)
    return (time.perf_counter() - start) * 1000

def same_pixels(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                         capture_output=True, text=True)
    return out.stderr.strip() == "0"

failed = False
print(f"input: 1280x1024 PNG (a photo; a page of lines for the bucket), {runs} runs each, "
      "alternating; medians")
for name, source, ours_args, theirs_args in cases:
    ours = [cli, "edit", source, "-o", str(work / f"ours-{name}.png")] + ours_args
    theirs = [convert, source] + theirs_args + [str(work / f"theirs-{name}.png")]
    timed(ours), timed(theirs)  # warm-up: neither pays for a cold cache
    a, b = [], []
    for _ in range(runs):
        a.append(timed(ours))
        b.append(timed(theirs))
    ratio = statistics.median(a) / statistics.median(b)
    met = ratio <= 0.5
    failed |= not met
    same = same_pixels(str(work / f"ours-{name}.png"), str(work / f"theirs-{name}.png"))
    print(f"{name:7s} pixlorn-cli {statistics.median(a):7.1f} ms   convert "
          f"{statistics.median(b):7.1f} ms   ratio {ratio:.3f} (bar: at most 0.500) -> "
          f"{'met' if met else 'NOT met'}; same pixels: {'yes' if same else 'NO'}")
PY
