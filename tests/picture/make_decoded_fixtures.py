#!/usr/bin/python3
"""Makes PNG and JPEG pictures of every form into DIR/dec, and beside each in DIR/tga the
uncompressed 24-bit Targa of the pixels Pillow decodes from it (alpha over black as
(c * a + 127) // 255, 16-bit samples cut to their high byte, EXIF orientation applied)."""
import io
import os
import struct
import sys
import zlib

from PIL import Image, ImageOps

W, H = 61, 47  # odd sides: every interlace pass and chroma block meets a ragged edge


def picture(w=W, h=H):
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = ((x * 255) // (w - 1), (y * 255) // (h - 1), (x * 7 + y * 13) % 256)
    return im


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def raw_png(w, h, depth, ctype, rows, plte=None, trns=None, interlace=0, extra=b""):
    """A PNG written sample by sample: rows are lists of sample values."""
    def pack(row):
        if depth == 16:
            return b"".join(struct.pack(">H", v) for v in row)
        if depth == 8:
            return bytes(row)
        bits, out, acc, n = depth, bytearray(), 0, 0
        for v in row:
            acc = acc << bits | v
            n += bits
            if n == 8:
                out.append(acc)
                acc, n = 0, 0
        if n:
            out.append(acc << (8 - n))
        return bytes(out)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]

    def passes():
        if not interlace:
            yield [[(x, y) for x in range(w)] for y in range(h)]
            return
        for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
            sub = [[(x, y) for x in range(x0, w, dx)] for y in range(y0, h, dy)]
            sub = [r for r in sub if r]
            yield sub
    data = bytearray()
    for sub in passes():
        for r in sub:
            samples = []
            for (x, y) in r:
                samples.extend(rows[y][x * channels:(x + 1) * channels])
            data += b"\0" + pack(samples)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace))
    if plte:
        out += chunk(b"PLTE", bytes(plte))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    return out + extra + chunk(b"IDAT", zlib.compress(bytes(data))) + chunk(b"IEND", b"")


def png_forms():
    """(name, bytes) for every colour type and depth, some interlaced, some with tRNS."""
    forms = []
    for depth in (1, 2, 4, 8, 16):
        top = (1 << depth) - 1
        rows = [[((x * 3 + y * 5) * top // (W * 3 + H * 5)) for x in range(W)] for y in range(H)]
        forms.append((f"g{depth}", raw_png(W, H, depth, 0, rows)))
        forms.append((f"g{depth}i", raw_png(W, H, depth, 0, rows, interlace=1)))
        if depth == 8:
            forms.append(("g8t", raw_png(W, H, 8, 0, rows, trns=struct.pack(">H", rows[5][5]))))
        # palette: 1..8 bits, with and without tRNS
        if depth <= 8:
            n = 1 << depth
            plte = []
            for i in range(n):
                plte += [(i * 97) % 256, (i * 41 + 30) % 256, (255 - i * 13) % 256]
            forms.append((f"p{depth}", raw_png(W, H, depth, 3, rows, plte=plte)))
            alpha = bytes((i * 255) // max(1, n - 1) for i in range(n))
            forms.append((f"p{depth}t", raw_png(W, H, depth, 3, rows, plte=plte, trns=alpha, interlace=depth == 4)))
    for depth in (8, 16):
        top = (1 << depth) - 1
        def s(x, y, k):
            return ((x * (k + 3) + y * (7 - k) + k * 11) * top // (W * 10 + H * 10 + 33)) % (top + 1)
        rgb = [[s(x, y, k) for x in range(W) for k in range(3)] for y in range(H)]
        ga = [[s(x, y, k) for x in range(W) for k in (0, 3)] for y in range(H)]
        rgba = [[s(x, y, k) for x in range(W) for k in range(4)] for y in range(H)]
        forms.append((f"rgb{depth}", raw_png(W, H, depth, 2, rgb)))
        forms.append((f"rgb{depth}i", raw_png(W, H, depth, 2, rgb, interlace=1)))
        forms.append((f"ga{depth}", raw_png(W, H, depth, 4, ga)))
        forms.append((f"rgba{depth}", raw_png(W, H, depth, 6, rgba)))
        forms.append((f"rgba{depth}i", raw_png(W, H, depth, 6, rgba, interlace=1)))
        if depth == 8:
            forms.append(("rgb8t", raw_png(W, H, 8, 2, rgb, trns=struct.pack(">HHH", *rgb[3][6:9]))))
            # Chunks that change no pixel, large ones among them.
            extra = (chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"x" * 900000)) +
                     chunk(b"iTXt", b"XML\0\0\0\0\0" + b"y" * 200000) + chunk(b"tEXt", b"Title\0VIRO") +
                     chunk(b"iCCP", b"icc\0\0" + zlib.compress(b"z" * 5000)) + chunk(b"gAMA", struct.pack(">I", 45455)))
            forms.append(("rgb8x", raw_png(W, H, 8, 2, rgb, extra=extra)))
    big = picture(300, 230)
    b = io.BytesIO()
    big.save(b, "PNG")
    forms.append(("big", b.getvalue()))
    return forms


def over_black(im):
    """RGB pixels of a Pillow picture, alpha over black, 16-bit high bytes."""
    if im.mode in ("I;16", "I;16B", "I"):
        im = im.point(lambda v: v / 256).convert("L")  # high byte
    if im.mode == "P" or "transparency" in im.info:
        im = im.convert("RGBA")
    if im.mode in ("LA", "RGBA", "PA"):
        im = im.convert("RGBA")
        out = Image.new("RGB", im.size)
        src, dst = im.load(), out.load()
        for y in range(im.size[1]):
            for x in range(im.size[0]):
                r, g, b, a = src[x, y]
                dst[x, y] = tuple((c * a + 127) // 255 for c in (r, g, b))
        return out
    return im.convert("RGB")


def exif_block(orientation):
    ifd = struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack("<I", 0)
    return b"Exif\0\0II*\0" + struct.pack("<I", 8) + ifd


def jpeg_forms():
    pic = picture(W, H)
    forms = []
    def save(im, **kw):
        b = io.BytesIO()
        im.save(b, "JPEG", **kw)
        return b.getvalue()
    forms.append(("jbase", save(pic, quality=90)))
    forms.append(("jprog", save(pic, quality=85, progressive=True)))
    forms.append(("jgray", save(pic.convert("L"), quality=90)))
    forms.append(("jcmyk", save(pic.convert("CMYK"), quality=90)))
    forms.append(("j444", save(pic, quality=95, subsampling=0)))
    # Several of the library's row groups, for the rows a plan skips: 4:2:0 and 4:2:2.
    forms.append(("j420", save(picture(203, 157), quality=90)))
    forms.append(("j422", save(picture(203, 157), quality=90, subsampling=1)))
    # More rows than the memory holds: the rest in the work file.
    ramp = Image.linear_gradient("L").resize((1800, 1700))
    large = Image.merge("RGB", (ramp, ramp.rotate(90).resize((1800, 1700)), Image.effect_noise((1800, 1700), 30)))
    forms.append(("jlarge", save(large, quality=80)))
    for o in range(1, 9):
        forms.append((f"jexif{o}", save(pic, quality=90, exif=exif_block(o))))
    # Larger than the frame once turned: the oversize path, and strips of more than one row.
    forms.append(("jbig6", save(picture(331, 203), quality=80, exif=exif_block(6))))
    forms.append(("jbig7p", save(picture(301, 251), quality=80, progressive=True, exif=exif_block(7))))
    return forms


def main(out):
    os.makedirs(os.path.join(out, "dec"), exist_ok=True)
    os.makedirs(os.path.join(out, "tga"), exist_ok=True)
    for name, data in png_forms() + jpeg_forms():
        ext = "JPG" if name.startswith("j") else "PNG"
        path = os.path.join(out, "dec", name.upper() + "." + ext)
        with open(path, "wb") as f:
            f.write(data)
        im = Image.open(path)
        if ext == "JPG":
            im = ImageOps.exif_transpose(im)
        over_black(im).save(os.path.join(out, "tga", name.upper() + ".TGA"), compression=None)


if __name__ == "__main__":
    main(sys.argv[1])
