#!/bin/bash
# Whole runs side by side: a photograph converted to an 800 x 600, 256-colour, error-diffused
# GIF by `viro` (display mode 9 with the optimised palette, diffusion 10), by `viro-convert`
# when it is built, and by the tools a user would pick for the job: ImageMagick, ffmpeg
# (palettegen and paletteuse) and pngquant (colours only: it is given the picture already at
# 800 x 600 as PNG). Each tool runs in turn with VIRO (VIRO, tool, VIRO, tool, ...), so that
# a drift of the machine's speed hits both; the script prints every command's median wall
# time, its peak resident size and the median of the pair-by-pair time ratios. The picture is
# used at 512 x 512, enlarged to 4000 x 3000 and as a 24-megapixel JPEG; beside the tools the
# floors (bench/floor: the picture read and the output's bytes written; the JPEG decoded and
# nothing more). Last, when the benchmarks are built, the LZW encoder alone against giflib's
# on the same screens (a stand-in for a dithered photograph, and the screen of a rendering).
#   bench/compare_tools.sh [PHOTO] [RUNS]
# PHOTO: any picture ImageMagick reads (default: scikit-image's astronaut, the photograph the
# speed targets name, when Debian's python3-skimage is installed; else samples/PHOTO.TGA);
# RUNS: pairs (default 11).
# VIRO_CONVERT_OPTS: the viro-convert options of the same job (it is skipped without them).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-$HERE/../build}
VIRO=$(realpath "$BUILD/viro")
ASTRONAUT=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
DEFAULT_PHOTO=$HERE/../samples/PHOTO.TGA
[ -r "$ASTRONAUT" ] && DEFAULT_PHOTO=$ASTRONAUT
PHOTO=$(realpath "${1:-$DEFAULT_PHOTO}")
RUNS=${2:-11}
TIME=/usr/bin/time
[ -x "$VIRO" ] || { echo "no program at $VIRO (build it first)" >&2; exit 1; }
command -v convert >/dev/null && [ -x "$TIME" ] || { echo "needs ImageMagick's convert and $TIME" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# One run in $WORK: prints its wall time in nanoseconds, read from the shell's own clock
# around the run (no timing program of its own in the interval), then the peak resident size
# in KiB from a second run under /usr/bin/time.
run() {
    local start end
    start=$EPOCHREALTIME
    (cd "$WORK" && exec "$@" > /dev/null 2>&1) || { echo "failed: $*" >&2; exit 1; }
    end=$EPOCHREALTIME
    echo "$(( (10#${end/[.,]/} - 10#${start/[.,]/}) * 1000 ))"
}
peak() {
    (cd "$WORK" && "$TIME" -f %M -o "$WORK/rss" "$@" > /dev/null 2>&1) || { echo "failed: $*" >&2; exit 1; }
    tail -n 1 "$WORK/rss"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair NAME -- TOOL COMMAND...: VIRO's batch run and the tool's command in turn.
pair() {
    local name=$1
    shift 2
    local a b ratios="" at="" bt=""
    for _ in $(seq "$RUNS"); do
        a=$(VIRO_DISPLAY=none run "$VIRO" "$PIC" M10 D10 F3)
        b=$(run "$@")
        at="$at $a"; bt="$bt $b"
        ratios="$ratios $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f", a / b }')"
    done
    local ma mb ra rb r
    ma=$(echo "$at" | tr ' ' '\n' | grep . | median)
    mb=$(echo "$bt" | tr ' ' '\n' | grep . | median)
    ra=$(VIRO_DISPLAY=none peak "$VIRO" "$PIC" M10 D10 F3)
    rb=$(peak "$@")
    r=$(echo "$ratios" | tr ' ' '\n' | grep . | median)
    awk -v n="$name" -v ma="$ma" -v mb="$mb" -v ra="$ra" -v rb="$rb" -v r="$r" 'BEGIN {
        printf "  viro %8.1f ms %6.1f MiB   %-14s %8.1f ms %6.1f MiB   ratio %.3f\n",
               ma / 1e6, ra / 1024, n, mb / 1e6, rb / 1024, r }'
}

for size in 512x512 4000x3000; do
    PIC=PHOTO.TGA
    convert "$PHOTO" -resize "$size!" -depth 8 -type TrueColor "$WORK/$PIC"
    convert "$WORK/$PIC" -resize '800x600!' "$WORK/PHOTO800.png"
    echo "$(basename "$PHOTO") at $size to 800 x 600, 256 colours, diffused, GIF (medians of $RUNS pairs):"
    VIRO_DISPLAY=none run "$VIRO" "$PIC" M10 D10 F3 > /dev/null
    [ -s "$WORK/PHOTO.GIF" ] || { echo "the batch run wrote no PHOTO.GIF" >&2; exit 1; }
    if [ -x "$BUILD/viro-convert" ]; then
        if [ -n "${VIRO_CONVERT_OPTS:-}" ]; then
            # shellcheck disable=SC2086
            pair viro-convert -- "$(realpath "$BUILD/viro-convert")" $VIRO_CONVERT_OPTS "$PIC"
        else
            echo "  viro-convert: set VIRO_CONVERT_OPTS to its options for this job; skipped"
        fi
    fi
    pair ImageMagick -- convert "$PIC" -resize '800x600!' -dither FloydSteinberg -colors 256 OUT.gif
    if command -v ffmpeg >/dev/null; then
        pair ffmpeg -- ffmpeg -v error -y -i "$PIC" -vf \
            "scale=800:600,split[a][b];[a]palettegen=max_colors=256[p];[b][p]paletteuse=dither=floyd_steinberg" OUT2.gif
    fi
    if command -v pngquant >/dev/null; then
        pair pngquant -- pngquant --force --output OUT3.png 256 PHOTO800.png
    fi
    # The floor of any conversion: the picture read, a file of the GIF's size written and renamed.
    if [ -x "$BUILD/bench_io_floor" ]; then
        pair "I/O floor" -- "$(realpath "$BUILD/bench_io_floor")" "$PIC" "$(stat -c %s "$WORK/PHOTO.GIF")" FLOOR.GIF
    fi
done

# A camera-sized JPEG (24 megapixels) read by each program itself.
PIC=PHOTO.JPG
convert "$PHOTO" -resize '6000x4000!' -quality 90 "$WORK/$PIC"
echo "$(basename "$PHOTO") as a 6000 x 4000 JPEG to the same GIF (medians of $RUNS pairs):"
pair ImageMagick -- convert "$PIC" -resize '800x600!' -dither FloydSteinberg -colors 256 OUT.gif
# The floor of a JPEG conversion: libjpeg-turbo decoding the picture to rows, nothing more.
if [ -x "$BUILD/bench_jpeg_decode" ]; then
    pair "JPEG decode" -- "$(realpath "$BUILD/bench_jpeg_decode")" "$PIC"
fi

if [ -x "$BUILD/viro_bench" ]; then
    echo "LZW encoder alone on an 800 x 600 screen (viro_bench, medians of 5, processor time):"
    "$BUILD/viro_bench" --benchmark_filter='BM_(Gif|Giflib)Encoder/' --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true 2>/dev/null | awk '/_median/ {
            name = $1; sub(/_median/, "", name); split(name, n, "/"); t[n[1] " " n[2] " " n[3]] = $4 }
        END { split("colours:16 rendered:0|colours:256 rendered:0|colours:256 rendered:1", s, "|")
            for (i = 1; i <= 3; ++i) if (t["BM_GiflibEncoder " s[i]] > 0) {
                split(s[i], a, /[: ]/)
                printf "  %3d colours, %-10s viro %.2f ms, giflib %.2f ms, ratio %.3f\n", a[2],
                       a[4] ? "rendering:" : "stand-in:", t["BM_GifEncoder " s[i]], t["BM_GiflibEncoder " s[i]],
                       t["BM_GifEncoder " s[i]] / t["BM_GiflibEncoder " s[i]] } }'
fi
