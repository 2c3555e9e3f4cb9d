#!/bin/bash
# The main job: converts the bundled sample pictures in batch runs into samples/out/.
set -euo pipefail
cd "$(dirname "$0")/.."
VIRO="$PWD/build/viro"
mkdir -p samples/out
cd samples/out
shopt -s nullglob nocaseglob
count=0
for pic in ../*.tga ../*.icb ../*.pix ../*.win ../*.bpx ../*.vst ../*.png ../*.jpg ../*.jpeg; do
    base=$(basename "$pic")
    # One output per picture: SUNSET.PIX becomes SUNSET_PIX.GIF and SUNSET_PIX.pcx.
    name="${base%.*}_${base##*.}.${base##*.}"
    cp "$pic" "$name"
    # VGA 320x200x256 with an optimised palette and diffusion, as GIF; EGA 640x350 as PCX.
    VIRO_DISPLAY=none "$VIRO" "$name" M6 D10 F3 </dev/null >/dev/null
    VIRO_DISPLAY=none "$VIRO" "$name" M5 p1 F2 </dev/null >/dev/null
    rm -f "$name"
    count=$((count + 1))
done
echo "Converted $count sample pictures; the files are in samples/out/:"
ls
