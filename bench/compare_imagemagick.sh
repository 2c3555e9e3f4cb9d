#!/bin/bash
# Side by side in one run: a whole batch conversion of a 512 x 512 photograph to display
# mode 9 (800 x 600, 256 colours) with an optimised palette, diffusion 10 and GIF output,
# and ImageMagick's comparable job. Prints both times, their ratio and the peak resident
# memory of each (from /usr/bin/time -v). Target: ratio at most 0.10, VIRO under 16 MiB.
#   bench/compare_imagemagick.sh [VIRO_BINARY] [PICTURE.TGA] [RUNS]
set -euo pipefail

VIRO=$(realpath "${1:-$(dirname "$0")/../build/viro}")
PICTURE=${2:-}
RUNS=${3:-5}
CONVERT=/usr/bin/convert
TIME=/usr/bin/time
[ -x "$VIRO" ] || { echo "no program at $VIRO (build it first)" >&2; exit 1; }
[ -x "$CONVERT" ] && [ -x "$TIME" ] || { echo "needs $CONVERT and $TIME" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [ -n "$PICTURE" ]; then
    "$CONVERT" "$PICTURE" -resize 512x512! -depth 8 -type TrueColor "$WORK/PHOTO.TGA"
else
    # A photograph (ImageMagick's built-in rose) enlarged and given fine detail.
    "$CONVERT" rose: -resize 512x512! \( -size 512x512 -seed 1 plasma:fractal -blur 0x1 \) \
        -compose overlay -composite -depth 8 -type TrueColor "$WORK/PHOTO.TGA"
fi

# Runs a command RUNS times in $WORK; prints the best wall time (s) and the largest peak RSS
# (KiB). The wall time is taken around the run in nanoseconds: /usr/bin/time's own clock
# counts hundredths, too coarse for a run of a few tens of milliseconds.
measure() {
    local best="" rss=0
    for _ in $(seq "$RUNS"); do
        local start end t k
        start=$(date +%s%N)
        (cd "$WORK" && "$TIME" -v -o "$WORK/time.txt" "$@" > /dev/null 2>&1) || { echo "failed: $*" >&2; exit 1; }
        end=$(date +%s%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')
        k=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
        if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
        [ "$k" -gt "$rss" ] && rss=$k
    done
    echo "$best $rss"
}

read -r viro_s viro_kb < <(VIRO_DISPLAY=none measure "$VIRO" PHOTO.TGA M10 o1 D10 F3)
[ -s "$WORK/PHOTO.GIF" ] || { echo "the batch run wrote no PHOTO.GIF" >&2; exit 1; }
read -r im_s im_kb < <(measure "$CONVERT" PHOTO.TGA -resize '800x600!' -dither FloydSteinberg -colors 256 OUT.gif)

awk -v vs="$viro_s" -v vk="$viro_kb" -v is="$im_s" -v ik="$im_kb" -v runs="$RUNS" 'BEGIN {
    printf "512 x 512 photograph to 800 x 600, 256 colours, diffused, GIF (best of %d runs)\n", runs
    printf "  VIRO batch run   %7.4f s   peak RSS %6.1f MiB\n", vs, vk / 1024
    printf "  ImageMagick      %7.4f s   peak RSS %6.1f MiB\n", is, ik / 1024
    printf "  time ratio       %7.3f      (target at most 0.10)\n", (is > 0 ? vs / is : 0)
    printf "  VIRO memory      %s (target under 16 MiB)\n", (vk < 16384 ? "within" : "OVER")
}'
