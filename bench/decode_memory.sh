#!/bin/bash
# Peak resident memory of whole batch conversions of 24-megapixel pictures (6000 x 4000):
# a baseline JPEG upright and turned by its EXIF orientation, a progressive JPEG, and a PNG
# plain and interlaced, and a baseline JPEG of pure random noise (whose palette count needs the
# most room: with too little, the picture is decoded again), each to display mode 6 as PCX. Target for the baseline JPEG: under
# 16 MiB (the rows the rendering reads: 8 MiB of them in memory, the rest in the work file).
# The progressive JPEG holds its coefficients in memory by nature (bounded by the reader).
# Prints one line per picture: peak RSS in MiB and wall time.
#   bench/decode_memory.sh [VIRO_BINARY]
set -euo pipefail

VIRO=$(realpath "${1:-$(dirname "$0")/../build/viro}")
PYTHON=/usr/bin/python3
TIME=/usr/bin/time
[ -x "$VIRO" ] || { echo "no program at $VIRO (build it first)" >&2; exit 1; }
[ -x "$TIME" ] || { echo "needs $TIME (Debian package time)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$PYTHON" - "$WORK" <<'PY'
import struct, sys
from PIL import Image
out = sys.argv[1]
w, h = 6000, 4000
# A smooth picture with fine detail, cheap to make: gradients with a noise overlay.
base = Image.linear_gradient("L").resize((w, h))
im = Image.merge("RGB", (base, base.rotate(90).resize((w, h)), Image.effect_noise((w, h), 40)))
im.save(f"{out}/BASE.JPG", quality=90)
im.save(f"{out}/PROG.JPG", quality=90, progressive=True)
exif = b"Exif\0\0II*\0" + struct.pack("<IHHHIHHI", 8, 1, 0x0112, 3, 1, 6, 0, 0)
im.save(f"{out}/TURN6.JPG", quality=90, exif=exif)
im.save(f"{out}/PLAIN.PNG", compress_level=1)
import os
Image.frombytes("RGB", (w, h), os.urandom(w * h * 3)).save(f"{out}/NOISE.JPG", quality=90)
PY
convert "$WORK/PLAIN.PNG" -interlace PNG "$WORK/INTER.PNG" 2>/dev/null || true

cd "$WORK"
for p in BASE.JPG TURN6.JPG PROG.JPG PLAIN.PNG INTER.PNG NOISE.JPG; do
    [ -f "$p" ] || continue
    export VIRO_DISPLAY=none VIRO_KEYS=
    start=$(date +%s.%N)
    "$TIME" -v "$VIRO" "$p" M6 F2 </dev/null >/dev/null 2>"$WORK/time.txt" || true
    end=$(date +%s.%N)
    kib=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$WORK/time.txt")
    awk -v p="$p" -v k="$kib" -v s="$start" -v e="$end" 'BEGIN { printf "%-10s peak %6.1f MiB  %5.2f s\n", p, k / 1024, e - s }' 
done
