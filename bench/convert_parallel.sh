#!/bin/bash
# viro-convert's worker pool: 200 pictures of 1024 x 768 converted with all processors and
# with one (--jobs 1); prints both times and the ratio. The pictures are made once, with
# Pillow, in a temporary folder.
#   bench/convert_parallel.sh [BUILD_DIR] [MODE] [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mode=${2:-svga480}
count=${3:-200}
convert="$PWD/$build/viro-convert"
[ -x "$convert" ] || { echo "no $convert: build first" >&2; exit 1; }
work=$(mktemp -d /tmp/viro_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$count" <<'PY'
import sys, random
from PIL import Image, ImageDraw, ImageFilter
folder, count = sys.argv[1], int(sys.argv[2])
random.seed(7)
base = Image.radial_gradient("L").resize((1024, 768))
for i in range(count):
    r = base.rotate(i * 7 % 360)
    g = Image.linear_gradient("L").resize((1024, 768)).rotate(i * 13 % 360)
    b = Image.effect_noise((1024, 768), 40 + i % 60)
    img = Image.merge("RGB", (r, g, b))
    d = ImageDraw.Draw(img)
    for _ in range(12):
        x, y = random.randrange(1024), random.randrange(768)
        d.ellipse((x, y, x + random.randrange(40, 300), y + random.randrange(40, 300)),
                  fill=tuple(random.randrange(256) for _ in range(3)))
    img.save(f"{folder}/pic{i:03d}.tga")
PY

cpus=$(nproc)
run() {  # jobs -> seconds
    rm -rf "$work/out"
    local start end
    start=$(date +%s.%N)
    "$convert" -q -m "$mode" -d 5 -j "$1" -o "$work/out" "$work"/pic*.tga
    end=$(date +%s.%N)
    [ "$(ls "$work/out" | wc -l)" -eq "$count" ] || { echo "not every picture converted" >&2; exit 1; }
    echo "$end - $start" | bc -l
}
one=$(run 1)
all=$(run "$cpus")
printf '%d pictures of 1024 x 768, mode %s: --jobs 1 %.2f s, --jobs %d %.2f s, %.2f times faster (target %.1f = 0.7 x %d)\n' \
    "$count" "$mode" "$one" "$cpus" "$all" "$(echo "$one / $all" | bc -l)" "$(echo "0.7 * $cpus" | bc -l)" "$cpus"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
