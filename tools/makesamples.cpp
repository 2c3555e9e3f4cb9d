// Makes the bundled sample pictures: procedural scenes (a photograph-like landscape, a colour
// wheel, a sunset sky, fine detail, text-like edges) in every Targa form the reader takes,
// and a PNG and a JPEG written through libpng and libjpeg.
//
//   makesamples [DIRECTORY]     (default: samples)
//
// Everything is computed from fixed seeds, so the files are the same on every machine.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <jpeglib.h>

namespace {

// Computes each picture pixel by pixel as float RGB in an Image, then turns it into file bytes at
// the very end. The scene functions build on seeded noise and keep no state between pixels, so a
// pixel depends just on its position, the picture size and the seed. From there the data takes one
// of two routes: Encode quantises the rows bottom first, reduces them to a palette, gray or packed
// words and may run-length code them, while the PNG and JPEG writers take 8-bit rows top first.
// Write failures come back as false, and main turns them into the exit status.
struct Image {
    int width = 0, height = 0;
    std::vector<float> rgb;  // 0..1, rows top first
    Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0.0f) {}
    // There is no range check here, so callers must keep x and y inside the picture. With width
    // 256, pixel (2, 1) starts at float 3 * (256 + 2) = 774.
    float* At(int x, int y) { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
    const float* At(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
// The edges may be given in falling order, which turns the ramp round: Smooth(0.035, 0, x) is 1 at
// x = 0 and 0 from x = 0.035 on. Equal edges would divide by zero.
float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A small deterministic generator (the pictures must not change between runs).
uint32_t Hash(uint32_t x) {
    // Each step can be undone (xor with a shifted copy, multiplication by an odd number modulo
    // 2^32), so two different inputs never give the same result. Zero stays zero.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
// b and the seed are hashed before a is mixed in, so swapping a and b gives another value. The low
// 24 bits are kept because a float holds them exactly; the result therefore stays below 1.
float Rand(uint32_t a, uint32_t b, uint32_t seed) {
    return static_cast<float>(Hash(a * 0x9E3779B1u ^ Hash(b + seed * 0x85EBCA77u)) & 0xFFFFFF) / 16777216.0f;
}

// Value noise with smooth interpolation, summed over octaves.
float Noise(float x, float y, uint32_t seed) {
    // floor, unlike a plain cast, also rounds negative coordinates down, so the fractions below
    // stay in 0..1.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Corner values depend only on the lattice point and the seed, so neighbouring cells agree on
    // their shared edge and the noise has no seams.
    auto v = [&](int a, int b) { return Rand(static_cast<uint32_t>(a), static_cast<uint32_t>(b), seed); };
    return Mix(Mix(v(xi, yi), v(xi + 1, yi), fx), Mix(v(xi, yi + 1), v(xi + 1, yi + 1), fx), fy);
}
// Octave o uses seed + o, so a call takes up a range of consecutive seeds. Callers space their
// offsets to keep layers independent: in Landscape the clouds use seed + 11 to seed + 15 and the
// far ridge starts at seed + 21.
float Fractal(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x, y, seed + static_cast<uint32_t>(o));
        total += amp;
        // A factor slightly off 2 keeps the lattice lines of successive octaves from falling on
        // top of each other regularly.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in 0..1 for any octave count from 1 up;
    // three octaves give 0.5 + 0.25 + 0.125 = 0.875. Zero octaves would divide zero by zero.
    return sum / total;
}

// Hue is counted in turns, not degrees, and wraps. For h = 0.5 and s = 1, i is 3 and f is 0, so p
// = 0 and q = v, which gives (0, v, v), cyan.
void HsvToRgb(float h, float s, float v, float* out) {
    h = h - std::floor(h);
    float i = std::floor(h * 6), f = h * 6 - i;
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r, g, b;
    // The remainder matters when a tiny negative hue rounds up to exactly 1 after wrapping: i is
    // then 6 and must land in the red sector, 0.
    switch (static_cast<int>(i) % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    out[0] = r, out[1] = g, out[2] = b;
}

// --- The scenes -----------------------------------------------------------------------------

// A lake among mountains in afternoon light, with haze, foliage texture and film grain.
Image Landscape(int w, int h, uint32_t seed) {
    // Every pixel is painted back to front into c: sky, sun, clouds, far range, near range, then
    // water. Later layers replace or mix with what is there, so their order decides what hides
    // what.
    Image im(w, h);
    const float horizon = 0.55f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
            float c[3];
            // Sky: deep blue overhead to pale near the horizon, a soft sun glow, light clouds.
            float sky_t = Clamp01(v / horizon);
            c[0] = Mix(0.18f, 0.78f, sky_t);
            c[1] = Mix(0.36f, 0.86f, sky_t);
            c[2] = Mix(0.72f, 0.95f, sky_t);
            // The glow falls off with squared distance: 0.1 away from the centre it is exp(-0.6),
            // about 0.55. Blue gets the smaller share, which makes it warm. The sum may pass 1; it
            // is clamped only when the pixel is stored.
            float sun = std::exp(-((u - 0.72f) * (u - 0.72f) + (v - 0.18f) * (v - 0.18f)) * 60.0f);
            for (int k = 0; k < 3; ++k) c[k] += sun * (k == 2 ? 0.25f : 0.45f);
            // Scaling v more than u stretches the clouds sideways. The last factor thins them to
            // 40% at the horizon.
            float cloud = Smooth(0.55f, 0.8f, Fractal(u * 6, v * 14, seed + 11, 5)) * (1 - sky_t * 0.6f);
            for (int k = 0; k < 3; ++k) c[k] = Mix(c[k], 0.97f, cloud * 0.8f);
            // Far range, then a nearer darker one, with snow on the peaks.
            float far_ridge = horizon - 0.04f - 0.30f * Smooth(0.3f, 0.8f, Fractal(u * 2.5f, 0.5f, seed + 21, 6));
            // The fixed second noise coordinate makes the ridge a profile that depends on u alone.
            // It lies between 0.47 and 0.57; where it falls below the horizon at 0.55, the test
            // further down draws no near range and leaves a gap.
            float near_ridge = horizon - 0.10f * Fractal(u * 5 + 7, 1.5f, seed + 31, 6) + 0.02f;
            if (v > far_ridge && v < horizon) {
                float shade = Fractal(u * 24, v * 24, seed + 41, 5);
                // The first ramp has reversed edges: full snow at the crest, none from 0.035 below
                // it. The second limits snow to the brighter patches of rock.
                float snow = Smooth(0.035f, 0.0f, v - far_ridge) * Smooth(0.4f, 0.55f, shade);
                float depth = Clamp01((v - far_ridge) / 0.2f);
                float rock[3] = {0.30f + 0.30f * shade, 0.33f + 0.28f * shade, 0.42f + 0.25f * shade};
                // From 15% of the sky colour at the crest to 40% lower down shows through, which
                // gives the haze.
                for (int k = 0; k < 3; ++k) c[k] = Mix(Mix(rock[k], 0.96f, snow), c[k], 0.15f + 0.25f * depth);
            }
            if (v > near_ridge && v < horizon) {
                float shade = Fractal(u * 40, v * 40, seed + 51, 5);
                float green[3] = {0.16f + 0.18f * shade, 0.30f + 0.25f * shade, 0.14f + 0.1f * shade};
                for (int k = 0; k < 3; ++k) c[k] = Mix(green[k], c[k], 0.15f);
            }
            // The lake: the scene mirrored, darkened, broken by ripples.
            if (v >= horizon) {
                float depth = (v - horizon) / (1 - horizon);
                float ripple = 0.012f * std::sin(v * 400.0f + 6 * Fractal(u * 8, v * 30, seed + 61, 3));
                // Rows are reflected about the horizon: v = 0.8 looks up 1.1 - 0.8 = 0.3, shifted
                // by at most 0.012 of ripple. Just the sky gradient is evaluated there, without
                // the ridges and clouds.
                float mv = Clamp01(2 * horizon - v + ripple);
                float sky2 = Clamp01(mv / horizon);
                float mirror[3] = {Mix(0.18f, 0.78f, sky2), Mix(0.36f, 0.86f, sky2), Mix(0.72f, 0.95f, sky2)};
                float wet = 0.55f + 0.25f * depth;
                // The water tone takes a share of wet * 0.6, from 0.33 at the horizon to 0.48 at
                // the bottom edge.
                for (int k = 0; k < 3; ++k) c[k] = Mix(mirror[k] * 0.75f, k == 2 ? 0.35f : 0.18f, wet * 0.6f);
                // The centre 0.72 is the sun's own u, so the glitter stands below it; move both
                // together.
                float glint = std::exp(-(u - 0.72f) * (u - 0.72f) * 200.0f) * Smooth(0.6f, 0.9f, Noise(u * 90, v * 300, seed + 71));
                for (int k = 0; k < 3; ++k) c[k] += glint * 0.5f;
                // Reeds along the near shore.
                float reeds = Smooth(0.85f, 1.0f, v) * Smooth(0.55f, 0.7f, Noise(u * 160, v * 6, seed + 81));
                // The reed mask is a product, so reeds need both a row below v = 0.85 and a high
                // noise value. The noise varies quickly in u and slowly in v, which draws thin
                // upright stalks.
                float reed[3] = {0.35f, 0.32f, 0.12f};
                for (int k = 0; k < 3; ++k) c[k] = Mix(c[k], reed[k], reeds);
            }
            // Film grain and a gentle vignette, as a real photograph has.
            float grain = (Rand(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 91) - 0.5f) * 0.035f;
            // The darkening reaches its limit in the corners, 1 - 0.35 * 0.5 = 0.825. The grain
            // above is one value for all three channels, so it changes brightness, not hue, by at
            // most 0.0175.
            float vignette = 1.0f - 0.35f * ((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
            float* p = im.At(x, y);
            for (int k = 0; k < 3; ++k) p[k] = Clamp01(c[k] * vignette + grain);
        }
    }
    return im;
}

// A colour wheel: hue around, saturation outwards, on a gray ramp.
Image ColourWheel(int w, int h) {
    Image im(w, h);
    // The shorter side sets the radius, so the wheel fits and stays round: 256 x 200 gives 92
    // pixels.
    const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) * 0.46f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Half a pixel is added to measure from pixel centres, which keeps the wheel
            // symmetrical about the middle of the picture.
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
            float d = std::sqrt(dx * dx + dy * dy);
            float* p = im.At(x, y);
            if (d <= 1.0f) {
                // atan2 gives -pi..pi, mapped here to 0..1. Both ends are red on the left side,
                // where HsvToRgb wraps 1 to 0, so no seam shows; cyan lies to the right.
                float hue = std::atan2(dy, dx) / (2 * 3.14159265f) + 0.5f;
                HsvToRgb(hue, d, 1.0f - 0.25f * Smooth(0.85f, 1.0f, d), p);
            } else {
                // Dividing by w - 1 makes the last column exactly 1; the picture must be at least
                // 2 pixels wide.
                float g = static_cast<float>(x) / (w - 1);
                p[0] = p[1] = p[2] = g;
            }
        }
    return im;
}

// A sunset: bands of violet, rose and gold, a low sun, a dark sea with its reflection,
// and a silhouetted headland.
Image Sunset(int w, int h, uint32_t seed) {
    Image im(w, h);
    // This equals the position of the last colour stop below, so the gradient ends exactly at the
    // water line. Change them together.
    const float horizon = 0.62f;
    // Each row is a position followed by red, green and blue. Positions must rise, since sky takes
    // the first interval whose end is not above v.
    const float stops[][4] = {{0.00f, 0.10f, 0.06f, 0.28f}, {0.25f, 0.36f, 0.12f, 0.45f},
                              {0.45f, 0.85f, 0.30f, 0.38f}, {0.56f, 0.98f, 0.58f, 0.22f},
                              {0.62f, 1.00f, 0.85f, 0.45f}};
    auto sky = [&](float v, float* c) {
        for (int s = 0; s < 4; ++s)
            if (v <= stops[s + 1][0]) {
                // For v = 0.35 the interval is 0.25..0.45, t is 0.5, and red comes out halfway
                // between 0.36 and 0.85, at 0.605.
                float t = (v - stops[s][0]) / (stops[s + 1][0] - stops[s][0]);
                for (int k = 0; k < 3; ++k) c[k] = Mix(stops[s][k + 1], stops[s + 1][k + 1], Smooth(0, 1, t));
                return;
            }
        for (int k = 0; k < 3; ++k) c[k] = stops[4][k + 1];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
            float c[3];
            float* p = im.At(x, y);
            if (v < horizon) {
                sky(v, c);
                // The horizontal distance is scaled by w / h so that the sun is round on screen.
                // At 640 x 400, 0.1 in u is 64 pixels and counts as 0.16, the same as 64 rows of
                // 400.
                float dsun = std::sqrt((u - 0.4f) * (u - 0.4f) * (w * w) / float(h * h) + (v - 0.55f) * (v - 0.55f));
                // Reversed edges again: 1 inside 0.048 and 0 beyond 0.052, so the rim is softened
                // instead of jagged.
                float disc = Smooth(0.052f, 0.048f, dsun);
                float glow = std::exp(-dsun * 9.0f);
                c[0] = Mix(c[0] + glow * 0.4f, 1.0f, disc);
                c[1] = Mix(c[1] + glow * 0.25f, 0.93f, disc);
                c[2] = Mix(c[2] + glow * 0.05f, 0.6f, disc);
                float streak = Smooth(0.6f, 0.75f, Fractal(u * 3, v * 40, seed, 4)) * Smooth(0.15f, 0.45f, v);
                for (int k = 0; k < 3; ++k) c[k] = Mix(c[k], k == 0 ? 0.55f : k == 1 ? 0.18f : 0.32f, streak * 0.7f);
                // Left of u = 0.55 the ramp is 0 and head equals the horizon, so no row of sky
                // passes the next test. The land then rises to at most 0.14 above the horizon.
                float head = horizon - 0.14f * Smooth(0.55f, 0.95f, u) * (0.8f + 0.2f * Fractal(u * 12, 0, seed + 5, 4));
                if (v > head) c[0] = 0.08f, c[1] = 0.04f, c[2] = 0.10f;
            } else {
                // The sky gradient is looked up again at the mirrored row; v = 1 reads 0.24. The
                // sun disc, streaks and headland are not part of it; the glitter path stands in
                // for the sun.
                float mv = 2 * horizon - v;
                sky(mv, c);
                float wave = Noise(u * 40, v * 260, seed + 9);
                float path = std::exp(-(u - 0.4f) * (u - 0.4f) * 120.0f) * Smooth(0.45f, 0.8f, wave);
                for (int k = 0; k < 3; ++k) c[k] = c[k] * (0.35f + 0.15f * wave) + path * (k == 2 ? 0.3f : 0.8f);
            }
            for (int k = 0; k < 3; ++k) p[k] = Clamp01(c[k]);
        }
    return im;
}

// Fine detail: a zone plate, single-pixel lines and checks, colour stripes of rising frequency.
Image Detail(int w, int h) {
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = im.At(x, y);
            if (x < w / 2) {
                float dx = x - w / 4.0f, dy = y - h / 2.0f;
                // The rings narrow outwards: at radius r there are r / (0.7 * w) cycles per pixel.
                // For w = 512 that is about 0.36 at r = 128, the left edge of the picture.
                float z = 0.5f + 0.5f * std::cos((dx * dx + dy * dy) * 3.14159265f / (w * 0.7f));
                p[0] = p[1] = p[2] = z;
            } else if (y < h / 3) {
                // Multiplying before the integer division gives steps of 1 to 6 pixels for an even
                // width. At w = 512, offset 42 gives 252 / 256 = 0 and period 1; offset 43 gives
                // 258 / 256 = 1 and period 2.
                int period = 1 + (x - w / 2) * 6 / (w / 2);
                bool on = ((x / period) + (y / period)) % 2 == 0;
                p[0] = p[1] = p[2] = on ? 1.0f : 0.0f;
            } else if (y < 2 * h / 3) {
                float f = static_cast<float>(x - w / 2) / (w / 2);
                // f itself grows with x, so the local rate is 0.2 + 5.6 * f radians per pixel.
                // Just past the middle of the stripes it exceeds pi, and from there the sampled
                // stripes appear coarser again.
                float phase = (x - w / 2) * (0.2f + 2.8f * f);
                p[0] = 0.5f + 0.5f * std::sin(phase);
                // Offsets of 2.1 and 4.2 are about a third and two thirds of a turn, so the
                // channels peak one after another and the stripes are coloured.
                p[1] = 0.5f + 0.5f * std::sin(phase + 2.1f);
                p[2] = 0.5f + 0.5f * std::sin(phase + 4.2f);
            } else {
                bool line = (x % 4 == 0) || (y % 5 == 0) || ((x + y) % 7 == 0);
                p[0] = line ? 0.9f : 0.1f;
                p[1] = line ? 0.9f : 0.15f;
                p[2] = line ? 0.2f : 0.4f;
            }
        }
    return im;
}

// Text-like edges: lines of block letters at several sizes, boxes and diagonals.
constexpr const char* kFont[][7] = {
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // A
    {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "},  // B
    {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"},  // C
    {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "},  // D
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},  // E
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "},  // F
    {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"},  // G
    {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // H
    {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},  // I
    {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "},  // J
    {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"},  // K
    {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"},  // L
    {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"},  // M
    {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"},  // N
    {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // O
    {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "},  // P
    {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"},  // Q
    {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
    {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "},  // S
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},  // T
    {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // U
    {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "},  // V
    {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"},  // W
    {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"},  // X
    {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "},  // Y
    {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"},  // Z
    {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},  // 0
    {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},  // 1
    {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},  // 2
    {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "},  // 3
    {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},  // 4
    {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},  // 5
    {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "},  // 6
    {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},  // 7
    {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},  // 8
    {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "},  // 9
};

// The result points at seven strings of five cells. Digits follow the 26 letters, so '7' is entry
// 33. Other characters, lower case included, give nullptr, which callers must test.
const char* const* Glyph(char c) {
    if (c >= 'A' && c <= 'Z') return kFont[c - 'A'];
    if (c >= '0' && c <= '9') return kFont[26 + (c - '0')];
    return nullptr;
}

void DrawText(Image& im, int x0, int y0, int scale, const char* text, const float* ink) {
    for (int i = 0; text[i]; ++i) {
        const char* const* g = Glyph(text[i]);
        // i still advances, so a character without a glyph, such as a space, leaves an empty cell
        // six units wide.
        if (!g) continue;
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx) {
                if (g[gy][gx] != '#') continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) {
                        int x = x0 + (i * 6 + gx) * scale + sx, y = y0 + gy * scale + sy;
                        // Clipping is needed because text can be wider than the page: 26
                        // characters at scale 3 take 468 pixels, more than a 320-pixel page holds.
                        if (x >= 0 && x < im.width && y >= 0 && y < im.height) std::copy_n(ink, 3, im.At(x, y));
                    }
            }
    }
}

Image TextPage(int w, int h) {
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = im.At(x, y);
            p[0] = 0.96f, p[1] = 0.95f, p[2] = 0.90f;  // paper
        }
    const float black[3] = {0.02f, 0.02f, 0.05f}, red[3] = {0.8f, 0.05f, 0.05f}, blue[3] = {0.05f, 0.1f, 0.7f};
    // After the six lines y is 179, and the box is drawn from there through At without clipping.
    // The page must therefore be higher than 179 rows, and wider than the 20-pixel margins.
    int y = 8;
    const char* lines[] = {"VIRO 1990", "TRUE COLOUR ON CGA EGA VGA", "THE QUICK BROWN FOX",
                           "JUMPS OVER THE LAZY DOG", "0123456789", "HERCULES TSENG PARADISE VIDEO7"};
    int scales[] = {5, 3, 2, 2, 2, 1};
    const float* inks[] = {red, black, black, blue, black, black};
    for (int i = 0; i < 6; ++i) {
        DrawText(im, 10, y, scales[i], lines[i], inks[i]);
        // Seven rows of glyph and two of space, times the scale, plus a fixed 6: scale 5 moves
        // down 51 pixels.
        y += 9 * scales[i] + 6;
    }
    // Boxes, rules and diagonals below the text.
    for (int x = 10; x < w - 10; ++x) {
        std::copy_n(black, 3, im.At(x, y));
        std::copy_n(black, 3, im.At(x, h - 10));
    }
    for (int yy = y; yy <= h - 10; ++yy) {
        std::copy_n(black, 3, im.At(10, yy));
        std::copy_n(black, 3, im.At(w - 11, yy));
        int span = h - 10 - y;
        // The diagonals cross the box evenly whatever its height; a box one row high has span 0
        // and must not divide. At 320 x 200 the span is 11 rows, so each step is about 25 pixels
        // and the lines become separate dots.
        int dx = span ? (yy - y) * (w - 40) / span : 0;
        std::copy_n(red, 3, im.At(20 + dx, yy));
        std::copy_n(blue, 3, im.At(w - 21 - dx, yy));
    }
    return im;
}

// --- Targa output ---------------------------------------------------------------------------

struct Form {
    // Adding 8 to types 1, 2 and 3 gives their run-length coded forms, which is why Encode
    // compresses whenever the type is above 8.
    uint8_t image_type;   // 1, 2, 3, 9, 10, 11
    uint8_t depth;        // 8 for 1, 3, 9, 11; 15, 16, 24, 32 for 2 and 10
    uint8_t map_bits;     // colour-mapped: 16 or 24
    uint8_t descriptor;   // origin bottom left; attribute bits for 32-bit
};

// Clamping first keeps the rounded value in 0..255, so the cast cannot wrap; 0.5 becomes 128.
uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

void Put8(std::string& s, unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); }
// Low byte first, as Targa stores its words: 512 is written as 00 02.
void Put16(std::string& s, unsigned v) {
    Put8(s, v);
    Put8(s, v >> 8);
}
// The low three bits of each channel are dropped and the top bit of the word stays clear: (255,
// 128, 8) packs as 31, 16, 1, which is 32257.
unsigned Word555(const uint8_t* c) { return (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3); }

// A median-cut palette of at most 256 colours over the picture's 15-bit histogram.

std::vector<std::array<uint8_t, 3>> MedianCut(const std::vector<uint8_t>& rgb8, std::vector<uint8_t>* index_of) {
    // Works on distinct 15-bit colours, with the histogram as their weights. The boxes always
    // divide those colours among themselves without overlap, so each colour ends with one palette
    // entry. At least one pixel is required, or the averaging below would divide by zero.
    std::vector<uint32_t> histogram(32768, 0);
    for (size_t i = 0; i < rgb8.size(); i += 3) ++histogram[Word555(&rgb8[i])];
    std::vector<std::vector<uint16_t>> boxes(1);
    for (uint32_t c = 0; c < 32768; ++c)
        if (histogram[c]) boxes[0].push_back(static_cast<uint16_t>(c));
    auto channel = [](uint16_t c, int k) { return (c >> (10 - 5 * k)) & 31; };
    while (boxes.size() < 256) {
        // Split the box with the widest channel range (ties: the most colours).
        int best = -1, best_range = 0, best_channel = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].size() < 2) continue;
            for (int k = 0; k < 3; ++k) {
                int lo = 31, hi = 0;
                for (uint16_t c : boxes[b]) lo = std::min(lo, int(channel(c, k))), hi = std::max(hi, int(channel(c, k)));
                // The comparison is strict, so an equal range does not replace an earlier find,
                // and a box of two or more different colours always offers a range of at least 1.
                if (hi - lo > best_range) best = static_cast<int>(b), best_range = hi - lo, best_channel = k;
            }
        }
        // Reached when every box holds a single colour: a picture with fewer than 256 distinct
        // colours gets a shorter palette.
        if (best < 0) break;
        std::vector<uint16_t>& box = boxes[static_cast<size_t>(best)];
        std::sort(box.begin(), box.end(), [&](uint16_t a, uint16_t b) { return channel(a, best_channel) < channel(b, best_channel); });
        uint64_t total = 0, half = 0;
        for (uint16_t c : box) total += histogram[c];
        size_t cut = 1;
        // The cut falls where half the pixels, not half the colours, are passed. Counts 5, 1, 1, 1
        // cut after the first, since 5 * 2 >= 8. Stopping before the last colour leaves at least
        // one for the upper box.
        for (size_t i = 0; i < box.size() - 1; ++i) {
            half += histogram[box[i]];
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        // The upper part is copied out before the resize drops it. box refers into boxes, so it
        // must not be used after the push_back, which may move the storage.
        std::vector<uint16_t> upper(box.begin() + static_cast<long>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> lookup(32768, 0);
    for (size_t b = 0; b < boxes.size(); ++b) {
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (uint16_t c : boxes[b]) {
            for (int k = 0; k < 3; ++k) sum[k] += uint64_t(channel(c, k)) * histogram[c];
            n += histogram[c];
            lookup[c] = static_cast<uint8_t>(b);
        }
        std::array<uint8_t, 3> e;
        // The pixel-weighted mean is scaled from 0..31 to 0..255; adding half the divisor rounds
        // it. One pixel of level 16 gives (4080 + 15) / 31 = 132.
        for (int k = 0; k < 3; ++k) e[k] = static_cast<uint8_t>((sum[k] * 255 + n * 31 / 2) / (n * 31));
        palette.push_back(e);
    }
    index_of->resize(rgb8.size() / 3);
    for (size_t i = 0; i < rgb8.size(); i += 3) (*index_of)[i / 3] = lookup[Word555(&rgb8[i])];
    return palette;
}

// raw must hold whole pixels of bpp bytes. Each packet starts with a byte whose low seven bits are
// the pixel count less one; the top bit marks a run, which stores its pixel once.
std::string Rle(const std::string& raw, int bpp, int row_pixels) {
    std::string out;
    const size_t total = raw.size() / static_cast<size_t>(bpp);
    auto same = [&](size_t a, size_t b) { return raw.compare(a * bpp, bpp, raw, b * bpp, bpp) == 0; };
    size_t i = 0;
    while (i < total) {
        // For rows of 320 pixels, i = 330 gives 640, the end of the second row.
        size_t limit = (i / row_pixels + 1) * row_pixels;  // packets stay inside a row
        size_t run = 1;
        while (i + run < limit && run < 128 && same(i, i + run)) ++run;
        if (run >= 2) {
            // Five equal pixels give 0x84 and one pixel. The limit of 128 is the largest count
            // seven bits can hold.
            Put8(out, static_cast<unsigned>(0x80 | (run - 1)));
            out.append(raw, i * bpp, static_cast<size_t>(bpp));
            i += run;
            continue;
        }
        // Pixel i is already known to differ from its successor, or to end the row. The loop stops
        // before a pixel that starts a pair, leaving it to the next run: A B C C C becomes a
        // literal packet of two and a run of three.
        size_t n = 1;
        while (i + n < limit && n < 128 && !(i + n + 1 < limit && same(i + n, i + n + 1))) ++n;
        Put8(out, static_cast<unsigned>(n - 1));
        out.append(raw, i * bpp, n * bpp);
        i += n;
    }
    return out;
}

std::string Encode(const Image& im, const Form& f) {
    // Rows bottom first, as a bottom-left origin stores them.
    std::vector<uint8_t> rgb8;
    // Quantising comes first, so the palette, the gray values and the packed words all derive from
    // the same 8-bit pixels in file order.
    rgb8.reserve(im.rgb.size());
    for (int y = im.height - 1; y >= 0; --y)
        for (int x = 0; x < im.width; ++x)
            for (int k = 0; k < 3; ++k) rgb8.push_back(To8(im.At(x, y)[k]));

    const bool mapped = f.image_type == 1 || f.image_type == 9;
    const bool gray = f.image_type == 3 || f.image_type == 11;
    std::vector<uint8_t> index;
    std::vector<std::array<uint8_t, 3>> palette;
    if (mapped) palette = MedianCut(rgb8, &index);

    std::string s;
    // From here to the descriptor the writes form the 18-byte Targa header, whose field order and
    // widths are fixed. The zero means no identification text follows it.
    Put8(s, 0);
    Put8(s, mapped ? 1 : 0);
    Put8(s, f.image_type);
    Put16(s, 0);
    Put16(s, mapped ? static_cast<unsigned>(palette.size()) : 0);
    Put8(s, mapped ? f.map_bits : 0);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, static_cast<unsigned>(im.width));
    Put16(s, static_cast<unsigned>(im.height));
    Put8(s, f.depth);
    Put8(s, f.descriptor);
    // The palette is empty unless the form is colour-mapped, so the other types go straight from
    // header to pixels. 24-bit entries are stored blue, green, red.
    for (const auto& e : palette) {
        if (f.map_bits == 16) {
            Put16(s, Word555(e.data()));
        } else {
            Put8(s, e[2]);
            Put8(s, e[1]);
            Put8(s, e[0]);
        }
    }
    std::string raw;
    for (size_t i = 0; i < rgb8.size(); i += 3) {
        const uint8_t* c = &rgb8[i];
        if (mapped) {
            Put8(raw, index[i / 3]);
        } else if (gray) {
            // The weights add up to 1000, so white stays 255, and the 500 rounds to nearest.
            Put8(raw, static_cast<unsigned>((c[0] * 299 + c[1] * 587 + c[2] * 114 + 500) / 1000));
        } else if (f.depth <= 16) {
            // Depths 15 and 16 give the same two bytes per pixel; only the depth in the header
            // differs.
            Put16(raw, Word555(c));
        } else {
            Put8(raw, c[2]);
            Put8(raw, c[1]);
            Put8(raw, c[0]);
            if (f.depth == 32) Put8(raw, 255);
        }
    }
    // Rounding the depth up to bytes makes 15 bits count as 2, matching what was appended to raw.
    s += f.image_type > 8 ? Rle(raw, (f.depth + 7) / 8, im.width) : raw;
    return s;
}

bool Save(const std::string& dir, const char* name, const Image& im, const Form& f) {
    std::string path = dir + "/" + name;
    std::string bytes = Encode(im, f);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "makesamples: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered data may fail to reach the disk only at that point.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::fprintf(stderr, "makesamples: cannot write %s\n", path.c_str());
    else std::printf("%-14s %4d x %-4d type %2d, %2d-bit%s %8zu bytes\n", name, im.width, im.height, f.image_type,
                     f.depth, f.image_type == 1 || f.image_type == 9 ? (f.map_bits == 16 ? ", 16-bit map" : ", 24-bit map") : "",
                     bytes.size());
    return ok;
}

// --- PNG and JPEG output ---------------------------------------------------------------------

std::vector<uint8_t> Rgb8TopFirst(const Image& im) {
    // Keeps the top-first row order of Image, which libpng and libjpeg expect, unlike the
    // bottom-first rows made in Encode.
    std::vector<uint8_t> rgb8;
    rgb8.reserve(im.rgb.size());
    for (float v : im.rgb) rgb8.push_back(To8(v));
    return rgb8;
}

bool Report(const std::string& path, const char* name, const Image& im, const char* form, bool ok) {
    if (!ok) {
        std::fprintf(stderr, "makesamples: cannot write %s\n", path.c_str());
        return false;
    }
    // The libraries did the writing, so the size is read back from the finished file. If that
    // fails, -1 is printed and the picture still counts as written.
    FILE* f = std::fopen(path.c_str(), "rb");
    long size = -1;
    if (f && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (f) std::fclose(f);
    std::printf("%-14s %4d x %-4d %-22s %8ld bytes\n", name, im.width, im.height, form, size);
    return true;
}

bool SavePng(const std::string& dir, const char* name, const Image& im) {
    const std::string path = dir + "/" + name;
    std::vector<uint8_t> rgb8 = Rgb8TopFirst(im);
    png_image image;
    // libpng's simplified interface needs a zeroed structure with its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(im.width);
    image.height = static_cast<png_uint_32>(im.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding; there is no colour
    // map to pass.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb8.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return Report(path, name, im, "PNG, 8-bit RGB", ok);
}

bool SaveJpeg(const std::string& dir, const char* name, const Image& im, int quality) {
    const std::string path = dir + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return Report(path, name, im, "", false);
    std::vector<uint8_t> rgb8 = Rgb8TopFirst(im);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before the compressor is created, since creation can
    // already report errors. err has to live as long as c, which points to it.
    c.err = jpeg_std_error(&err);  // the library's own exit on error: this is a tool
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(im.width);
    c.image_height = static_cast<JDIMENSION>(im.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its own.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb8[static_cast<size_t>(c.next_scanline) * im.width * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Finishing writes the remaining data and the end marker to out, so it must come before
    // fclose.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const bool ok = std::fclose(out) == 0;
    return Report(path, name, im, "JPEG, baseline 4:2:0", ok);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "samples";
    if (argc > 2) {
        std::fprintf(stderr, "usage: makesamples [DIRECTORY]\n");
        return 2;
    }
    struct Sample {
        const char* name;
        Form form;
        Image image;
    };
    // All the pictures are computed while this array is built, before the first file is written,
    // and stay in memory together at 12 bytes per pixel. Form values are type, depth, map bits and
    // descriptor; the 32-bit forms carry 8 there for their eight attribute bits.
    const Sample samples[] = {
        // The photograph the benchmarks use: 512 x 512, 24-bit, uncompressed.
        {"PHOTO.TGA", {2, 24, 0, 0}, Landscape(512, 512, 7)},
        // Pictures for the capture card's loader: 256 x 200, 16-bit true colour and colour-mapped.
        {"WHEEL.ICB", {2, 16, 0, 0}, ColourWheel(256, 200)},
        {"SUNSET.ICB", {1, 8, 16, 0}, Sunset(256, 200, 3)},
        {"LAKE.ICB", {2, 15, 0, 0}, Landscape(256, 200, 5)},
        // Larger pictures in the other forms.
        {"SUNSET.PIX", {10, 24, 0, 0}, Sunset(640, 400, 3)},
        {"WHEEL.WIN", {2, 32, 0, 8}, ColourWheel(320, 240)},
        {"DETAIL.BPX", {3, 8, 0, 0}, Detail(512, 400)},
        {"TEXT.VST", {11, 8, 0, 0}, TextPage(640, 350)},
        {"LAKE.VST", {10, 16, 0, 0}, Landscape(320, 240, 9)},
        {"HILLS.WIN", {1, 8, 24, 0}, Landscape(400, 300, 13)},
        {"SUNSET.TGA", {9, 8, 24, 0}, Sunset(320, 256, 21)},
        {"TEXTMAP.PIX", {9, 8, 16, 0}, TextPage(320, 200)},
        {"DETAIL.TGA", {10, 32, 0, 8}, Detail(256, 200)},
        {"WHEEL15.BPX", {10, 15, 0, 0}, ColourWheel(300, 300)},
    };
    bool ok = true;
    // The save stands before && ok, here and below, so one failure does not stop the remaining
    // pictures but still makes the exit status 1.
    for (const Sample& s : samples) ok = Save(dir, s.name, s.image, s.form) && ok;
    // Today's pictures: a PNG and a JPEG, which the reader decodes as 24-bit true colour.
    ok = SavePng(dir, "HILLS.PNG", Landscape(320, 240, 17)) && ok;
    ok = SaveJpeg(dir, "SKY.JPG", Sunset(640, 480, 5), 90) && ok;
    return ok ? 0 : 1;
}
