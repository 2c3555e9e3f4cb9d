// The GIF writer: its LZW code stream read back code by code, and whole files from the
// screen of every display mode read by ImageMagick, netpbm and PIL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <random>

#include "control/save_by_format.h"
#include "control/settings.h"
#include "display/video_modes.h"
#include "output/gif_writer.h"
#include "output/lzw_encoder.h"
#include "output/output_fixture.h"
#include "output/output_guard.h"
#include "palette/palette_opt.h"
#include "picture/targa.h"
#include "support/targa_fixture.h"
#include "ui/browser.h"
#include "platform/video.h"
#include "render/render_driver.h"

namespace {

// The image data of a GIF as a decoder meets it: sub-block sizes, every code with the
// width it was read at, and the pixels.
struct LzwTrace {
    // Set only when the end code is read; a stream that runs out or holds an impossible code
    // leaves it false, with the codes and pixels read so far kept.
    bool ok = false;
    std::vector<int> blocks;
    std::vector<std::pair<int, int>> codes;  // code, width
    std::vector<uint8_t> pixels;
    size_t end = 0;  // offset after the block terminator
};

// Decodes from the minimum code size byte at offset `at`. The sub-blocks are first joined into one
// run of bytes, since codes cross block borders, and then read as codes of growing width. It
// shares no code with the encoder, so a stream that reads back well is evidence about the encoder
// alone.
LzwTrace ReadLzw(const std::string& d, size_t at) {
    LzwTrace t;
    if (at >= d.size()) return t;
    const int m = static_cast<uint8_t>(d[at++]);
    std::string data;
    while (at < d.size()) {
        int n = static_cast<uint8_t>(d[at++]);
        if (n == 0) break;
        t.blocks.push_back(n);
        data.append(d, at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
    }
    t.end = at;
    const int clear = 1 << m, end = clear + 1;
    int width = m + 1, next = clear + 2, prev = -1;
    // A prefix of -1 marks a single pixel and ends the walk in expand. Entries left from before a
    // clear code need no wiping, because a code above next is refused.
    std::vector<int> prefix(4096, -1), suffix(4096, 0);
    for (int i = 0; i < clear; ++i) suffix[i] = i;
    // Following the prefixes gives the string last pixel first, so it is appended in reverse. The
    // value returned is the string's first pixel, which the next table entry needs.
    auto expand = [&](int code, std::vector<uint8_t>* out) {
        std::vector<uint8_t> s;
        for (int c = code; c >= 0; c = prefix[c]) s.push_back(static_cast<uint8_t>(suffix[c]));
        out->insert(out->end(), s.rbegin(), s.rend());
        return s.back();
    };
    size_t bit = 0;
    // Stops when fewer bits are left than one code needs, so a stream without an end code falls
    // out with ok still false.
    while (bit + static_cast<size_t>(width) <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            if (static_cast<uint8_t>(data[bit / 8]) >> (bit % 8) & 1) code |= 1 << i;
        t.codes.push_back({code, width});
        if (code == clear) {
            width = m + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) {
            t.ok = true;
            return t;
        }
        if (prev < 0) {
            // After a clear the table holds only single pixels, so the first code must be one of
            // them. It adds no entry, having no string before it.
            if (code >= clear) return t;
            expand(code, &t.pixels);
            prev = code;
            continue;
        }
        // A code equal to next is legal: it names the entry about to be made. For pixels 0 0 0 at
        // size 2 the codes are 4, 0, 6, and 6 arrives while next is 6.
        if (code > next) return t;
        std::vector<uint8_t> scratch;
        // When the code's own entry does not exist yet, its string is the previous one plus that
        // string's first pixel, so the first pixel comes from prev.
        uint8_t first = code < next ? expand(code, &scratch) : expand(prev, &scratch);
        if (next < 4096) {
            prefix[next] = prev;
            suffix[next] = first;
            ++next;
            // The reader widens when its next free entry no longer fits the width. At size 2 it
            // starts with next 6 and width 3, so two new entries bring next to 8 and the width to
            // 4.
            if (next == (1 << width) && width < 12) ++width;
        }
        // This must follow the table update, or a code equal to the old next would have no entry
        // to expand.
        expand(code, &t.pixels);
        prev = code;
    }
    return t;
}

std::string ReadAll(std::FILE* f) {
    std::string s;
    // The file position stands at the end after writing, so reading has to go back to the start
    // first.
    std::rewind(f);
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

// Holds one stream at a time and is used again from test to test, so GifStartImage has to set up
// everything a new stream relies on.
GifEncoder E;

// The pixels given one at a time, or `run` at a time as the writer gives its rows.
std::string Encode(int m, const std::vector<uint8_t>& pixels, size_t run = 1) {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(GifStartImage(&E, f, m), 0);
    if (run == 1) {
        for (uint8_t p : pixels) GifAddPixel(&E, p);
    } else {
        // The last run is cut to the pixels that remain, so the length need not be a multiple of
        // run.
        for (size_t i = 0; i < pixels.size(); i += run)
            GifAddPixels(&E, pixels.data() + i, static_cast<int>(std::min(run, pixels.size() - i)));
    }
    GifFinishImage(&E);
    std::string s = ReadAll(f);
    std::fclose(f);
    return s;
}

// mt19937 gives the same sequence for the same seed everywhere, so a failing stream can be made
// again. Pixels lie in 0 to colors - 1, with colors at most 256.
std::vector<uint8_t> Noise(size_t n, int colors, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& p : v) p = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
    return v;
}

}  // namespace

TEST(GifEncoder, RoundTripsEveryKindOfStream) {
    struct Case {
        const char* what;
        int m;
        std::vector<uint8_t> pixels;
    };
    std::vector<uint8_t> ramp(70000), runs(50000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i % 256);
    for (size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<uint8_t>((i / 37) % 16);
    const Case cases[] = {
        {"no pixels", 8, {}},
        {"one pixel", 2, {1}},
        {"two colours", 2, Noise(5000, 2, 1)},
        {"four colours", 2, Noise(30000, 4, 2)},
        {"sixteen colours", 4, Noise(60000, 16, 3)},
        {"runs", 4, runs},
        {"one long run", 8, std::vector<uint8_t>(480000, 7)},
        {"ramp", 8, ramp},
        {"256-colour noise over several table resets", 8, Noise(200000, 256, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string s = Encode(c.m, c.pixels);
        LzwTrace t = ReadLzw(s, 0);
        ASSERT_TRUE(t.ok);
        // Reading must stop exactly at the end of the output, which shows that the block
        // terminator is the last byte.
        EXPECT_EQ(t.end, s.size());
        EXPECT_EQ(t.pixels, c.pixels);
        ASSERT_FALSE(t.codes.empty());
        EXPECT_EQ(t.codes.front(), std::make_pair(1 << c.m, c.m + 1));  // a clear code first
        // A block is closed before a code once it holds 254 bytes, and a code completes at most
        // two bytes. From 253 bytes it therefore ends at 254 or 255. The last block may be shorter
        // and is left out; writing i + 1 also keeps an empty list from wrapping round.
        for (size_t i = 0; i + 1 < t.blocks.size(); ++i)
            EXPECT_TRUE(t.blocks[i] == 254 || t.blocks[i] == 255) << "block " << i << ": " << t.blocks[i];
    }
}

// The encoder as its rules read, one probe at a time through a table of keys: the writer's
// faster tables must give the same bytes, table resets and all.
std::string PlainEncode(int m, const std::vector<uint8_t>& pixels) {
    // Probe steps of 1, 3, 5 and so on put the k-th probe k * k slots past the home. As 5003 is
    // prime, those squares reach only 2502 different slots, so a search can find no free slot
    // while the table still has some.
    constexpr int SLOTS = 5003;
    std::vector<int32_t> key(SLOTS), code_of(SLOTS);
    std::string out(1, static_cast<char>(m));
    std::string block;
    uint32_t acc = 0;
    int bits = 0, width = 0, next = 0, limit = 0;
    const int clear = 1 << m, end = clear + 1;
    // A key of -1 means a free slot. code_of keeps its old values, as it is read only where the
    // key matches.
    auto reset = [&] {
        std::fill(key.begin(), key.end(), -1);
        width = m + 1;
        next = clear + 2;
        limit = 1 << width;
    };
    auto put = [&](int code) {  // a sub-block of 254 full bytes or more is closed first
        if (block.size() >= 254) {
            out += static_cast<char>(block.size()) + block;
            block.clear();
        }
        // At most 7 bits wait from earlier codes and a code adds 12 at most, so acc never holds
        // more than 19 bits.
        acc |= static_cast<uint32_t>(code) << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, acc >>= 8) block += static_cast<char>(acc & 0xFF);
    };
    reset();
    put(clear);
    int prefix = -1;
    for (uint8_t c : pixels) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        // Prefix code and pixel together name a string. The pixel takes the low 8 bits, so two
        // different strings cannot share a key, and no key is negative like the free mark.
        const int k = prefix << 8 | c;
        int i = (c << 5) ^ prefix, d = 1, found = -1, free_slot = -1;
        // One subtraction is enough here: the xor is at most 8191, which becomes 3188.
        if (i >= SLOTS) i -= SLOTS;
        // The count ends a search whose sequence holds neither the string nor a free slot; both
        // found and free_slot then stay -1.
        for (int probes = 0; probes < SLOTS; ++probes) {
            if (key[i] == k) {
                found = i;
                break;
            }
            if (key[i] < 0) {
                free_slot = i;
                break;
            }
            i += d;
            d += 2;
            while (i >= SLOTS) i -= SLOTS;
        }
        // A known string is only made longer; nothing is written until a pixel turns it into a new
        // one.
        if (found >= 0) {
            prefix = code_of[found];
            continue;
        }
        put(prefix);
        const int code = next;
        if (code <= 4095 && free_slot >= 0) {
            key[free_slot] = k;
            code_of[free_slot] = code;
            ++next;
        }
        bool cleared = false;
        // The width grows as the code 2^width is assigned, not one earlier, because the reader
        // adds each entry one code later. This is tested even if no slot was free, since the
        // reader counts an entry for that code either way.
        if (code == limit) {
            if (width == 12) {
                // The clear code goes out before reset, while the width is still 12, as the reader
                // only narrows after reading it.
                put(clear);
                reset();
                cleared = true;
            } else {
                ++width;
                limit <<= 1;
            }
        }
        // The give-up: with nowhere to store the string the table is cleared early. The cleared
        // flag prevents a second clear code when the table was full at the same pixel.
        if (free_slot < 0 && !cleared) {
            put(clear);
            reset();
        }
        // The pixel that ended the string starts the next one, after a clear too, so no pixel is
        // lost.
        prefix = c;
    }
    if (prefix >= 0) put(prefix);
    put(end);
    if (bits > 0) block += static_cast<char>(acc & 0xFF);
    // The end code can leave 255 bytes and the last partial byte makes 256, which goes out as a
    // block of 255 and a block of 1.
    if (block.size() == 256) {  // a count byte holds 255 at most
        out += static_cast<char>(255) + block.substr(0, 255);
        block.erase(0, 255);
    }
    if (!block.empty()) out += static_cast<char>(block.size()) + block;
    return out + '\0';
}

// 8-bit pixels whose strings, all of two pixels, take every slot on the probe sequence from
// `home` before the table is full; the last string's home is that slot, and its search finds
// neither it nor a free slot. Empty if the walk gets stuck (it does not for the homes tried).
std::vector<uint8_t> GiveUpStream(int home) {
    // Each pixel pair must be new to the table, so every string ends after two pixels and the walk
    // knows which slot each one takes. It keeps the encoder's table in taken, fills the 2502 slots
    // of the sequence, then ends on the pair homed at its start.
    constexpr int SLOTS = 5003;
    // used is indexed by first pixel times 256 plus second. A pair sent twice would be found in
    // the table and grow into a longer string, upsetting the plan.
    std::vector<bool> taken(SLOTS), on_sequence(SLOTS), used(256 * 256);
    for (long k = 0; k < SLOTS; ++k) on_sequence[static_cast<size_t>((home + k * k) % SLOTS)] = true;
    auto home_of = [](int p, int c) { return ((c << 5) ^ p) % SLOTS; };
    // The slot the encoder would store a string in: the first free one on the same probe sequence,
    // or -1 if there is none.
    auto slot_of = [&](int h) {
        for (int i = h, d = 1, k = 0; k < SLOTS; ++k, i = (i + d) % SLOTS, d += 2)
            if (!taken[static_cast<size_t>(i)]) return i;
        return -1;
    };
    // For home 2501 this gives last_y 78 and last_x 5, and 78 * 32 + 5 is 2501 again.
    const int last_x = home & 31, last_y = home >> 5;  // (last_y << 5) ^ last_x == home
    // The closing pair is reserved from the start; entered earlier, it would be found at the end
    // and no give-up would come.
    used[static_cast<size_t>(last_x << 8 | last_y)] = true;
    int left = static_cast<int>(std::count(on_sequence.begin(), on_sequence.end(), true));
    std::vector<uint8_t> pixels{0};
    int x = 0;
    auto enter = [&](int y) {  // the string x y, and y begins the next
        used[static_cast<size_t>(x << 8 | y)] = true;
        const int i = slot_of(home_of(x, y));
        // The n-th string gets code 257 + n. This limit allows 3837 strings, the last with code
        // 4094, so the clear comes from the give-up and not from a full table.
        if (i < 0 || pixels.size() > 4095 - 258) return false;
        left -= on_sequence[static_cast<size_t>(i)];
        taken[static_cast<size_t>(i)] = true;
        pixels.push_back(static_cast<uint8_t>(y));
        x = y;
        return true;
    };
    auto free_home_after = [&](int from) {  // a pixel whose string with `from` is homed on a free slot of the sequence
        for (int y = 0; y < 256; ++y) {
            const int h = home_of(from, y);
            if (!used[static_cast<size_t>(from << 8 | y)] && on_sequence[static_cast<size_t>(h)] &&
                !taken[static_cast<size_t>(h)])
                return y;
        }
        return -1;
    };
    // Each round prefers a pixel whose pair lands straight on a free slot of the sequence. Where x
    // has none, it steps through a pixel z from which one can be reached, at the cost of one more
    // entry.
    while (left > 0) {
        int y = free_home_after(x);
        for (int z = 0; y < 0 && z < 256; ++z)
            if (!used[static_cast<size_t>(x << 8 | z)] && free_home_after(z) >= 0) y = z;
        if (y < 0 || !enter(y)) return {};
    }
    // The closing pair needs last_x as its first pixel, so one linking pair is entered if the walk
    // stands elsewhere.
    if (x != last_x && (used[static_cast<size_t>(x << 8 | last_x)] || !enter(last_x))) return {};
    // Pushed without enter, because this pair finds no slot: the encoder clears its table here.
    pixels.push_back(static_cast<uint8_t>(last_y));
    return pixels;
}

TEST(GifEncoder, GivesTheBytesOfThePlainStringTable) {
    std::vector<uint8_t> dithered(480000);
    std::mt19937 rng(12);
    for (size_t i = 0; i < dithered.size(); ++i)  // a photograph's screen: smooth, and dithered
        dithered[i] = static_cast<uint8_t>((i % 800 / 4 + i / 800 / 3 + rng() % 3) % 256);
    std::vector<uint8_t> runs;  // long runs: strings hundreds of pixels long, of few codes
    // Run lengths go from 2000 to 90500, each in a colour of its own. Strings in a run grow by one
    // pixel a code, so the longest run reaches strings of about 425 pixels.
    for (int r = 0; r < 60; ++r) runs.insert(runs.end(), static_cast<size_t>(2000 + r * 1500), static_cast<uint8_t>(r * 37 % 256));
    std::vector<uint8_t> gives_up;  // a give-up, then the stream once more from a cleared table
    for (int home : {0, 2501, 4999}) {
        std::vector<uint8_t> v = GiveUpStream(home);
        ASSERT_FALSE(v.empty()) << home;
        gives_up.insert(gives_up.end(), v.begin(), v.end());
    }
    const struct {
        const char* what;
        int m;
        std::vector<uint8_t> pixels;
        int give_ups;  // clears before the table is full, counted in the plain encoder's stream
    } cases[] = {
        {"two colours", 2, Noise(300000, 2, 21), 0},
        {"four colours", 2, Noise(200000, 4, 22), 0},
        {"sixteen colours", 4, Noise(300000, 16, 23), 0},
        {"256-colour noise", 8, Noise(300000, 256, 24), 0},
        {"a dithered screen", 8, dithered, 0},
        {"one colour", 8, std::vector<uint8_t>(100000, 200), 0},
        {"long runs", 8, runs, 0},
        {"give-ups", 8, gives_up, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plain = PlainEncode(c.m, c.pixels);
        const std::string ours = Encode(c.m, c.pixels);
        ASSERT_EQ(ours.size(), plain.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole streams.
        EXPECT_TRUE(ours == plain);
        // Rows of 800 must give the same bytes as single pixels, so strings have to run on from
        // one call to the next.
        EXPECT_TRUE(Encode(c.m, c.pixels, 800) == plain);
        // The plain stream is decoded as well, so that two encoders with the same mistake do not
        // pass for correct.
        LzwTrace t = ReadLzw(plain, 0);
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(t.pixels, c.pixels);
        int early_clears = 0;
        for (size_t i = 1, last = 0; i < t.codes.size(); ++i) {
            if (t.codes[i].first != 1 << c.m) continue;
            // At size 8 a full table puts 3840 codes between one clear and the next, and the bound
            // is 3839. A shorter distance therefore means a give-up.
            if (i - last < static_cast<size_t>(4096 - (1 << c.m) - 2 + 1)) ++early_clears;
            last = i;
        }
        EXPECT_EQ(early_clears, c.give_ups);
    }
}

TEST(GifEncoder, ASmallStreamGivesTheCodesWorkedByHand) {
    // 0 0 0 0 1 1 at size 2: clear 4, then 0, 6 ("00"), 0 at 3 bits; assigning code 8 widens
    // to 4 bits before 1, 1 and the end code 5. Packed least significant bit first.
    EXPECT_EQ(Encode(2, {0, 0, 0, 0, 1, 1}), std::string("\x02\x03\x84\x11\x51\x00", 6));
    // One pixel: clear, 0, end at 3 bits.
    EXPECT_EQ(Encode(2, {0}), std::string("\x02\x02\x44\x01\x00", 5));
}

TEST(GifEncoder, MinimumCodeSizes) {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(GifStartImage(&E, f, 1), 0);  // raised to 2
    GifFinishImage(&E);
    std::string s = ReadAll(f);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0], 2);
    // With the size raised to 2 the clear code is 4, read at 3 bits; left at 1 it would have been
    // 2, read at 2 bits.
    EXPECT_EQ(ReadLzw(s, 0).codes.front(), std::make_pair(4, 3));  // first code width 3
    for (int bad : {0, 10, -1}) EXPECT_EQ(GifStartImage(&E, f, bad), -3);
    std::fclose(f);
}

TEST(GifEncoder, FullTableIsClearedTwelveBitsWide) {
    std::string s = Encode(8, Noise(100000, 256, 9));
    LzwTrace t = ReadLzw(s, 0);
    ASSERT_TRUE(t.ok);
    // After the first clear, code k assigns entry 257 + k; the code after the one that
    // assigned 4095 is followed by the clear code, 12 bits wide, then by a 9-bit code.
    const size_t clear_at = 1 + (4095 - 258 + 1) + 1;
    // clear_at comes to 3840: the first clear at index 0, 3838 codes that assign 258 to 4095, and
    // one more code before the clear.
    ASSERT_GT(t.codes.size(), clear_at + 1);
    EXPECT_EQ(t.codes[clear_at], std::make_pair(256, 12));
    EXPECT_EQ(t.codes[clear_at - 1].second, 12);
    EXPECT_EQ(t.codes[clear_at + 1].second, 9);
    for (size_t i = 1; i < clear_at; ++i) EXPECT_NE(t.codes[i].first, 256) << i;
    // The width grows right after the code that assigned 2^width = 512.
    size_t first10 = 0;
    while (t.codes[first10].second != 10) ++first10;
    // This is index 256: code 255 assigns entry 512 while still 9 bits wide, and the code after it
    // is the first of 10 bits.
    EXPECT_EQ(first10, 1u + (512 - 258) + 1);
}

TEST(GifEncoder, LastBlockOf256BytesIsSplit) {
    // Search the stream lengths for one whose end code leaves exactly 256 bytes.
    std::vector<uint8_t> noise = Noise(40000, 256, 11);
    std::FILE* sink = std::tmpfile();
    GifStartImage(&E, sink, 8);
    static GifEncoder probe;
    size_t found = 0;
    for (size_t n = 0; n < noise.size() && !found; ++n) {
        GifAddPixel(&E, noise[n]);
        // The early pixels are still encoded; only the costly trial finish is skipped for them.
        if (n < 1000) continue;
        // The trial finishes a copy, so E can go on with the next pixel. The copy must get its own
        // file before it is finished, or its ending would land in sink.
        probe = E;
        std::FILE* f = std::tmpfile();
        probe.out = f;
        GifFinishImage(&probe);
        std::string tail = ReadAll(f);
        std::fclose(f);
        // The ending sought is 259 bytes long: count 255, 255 bytes, count 1, one byte and the
        // terminator. The first count therefore stands 259 from the end and the second 3 from the
        // end.
        if (tail.size() >= 259 && static_cast<uint8_t>(tail[tail.size() - 259]) == 255 && tail[tail.size() - 3] == 1 &&
            tail.back() == 0)
            found = n + 1;
    }
    std::fclose(sink);
    ASSERT_NE(found, 0u);
    std::vector<uint8_t> pixels(noise.begin(), noise.begin() + static_cast<long>(found));
    // The shortened stream is encoded afresh from its first pixel, so the result does not rest on
    // the copied state.
    LzwTrace t = ReadLzw(Encode(8, pixels), 0);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.pixels, pixels);
    ASSERT_GE(t.blocks.size(), 2u);
    EXPECT_EQ(t.blocks[t.blocks.size() - 2], 255);
    EXPECT_EQ(t.blocks.back(), 1);
}

namespace {

// Components stay below 64, so four times a value still fits a byte. Colours repeat, palette
// entries 64 apart and records 4 to 7 with 12 to 15, so a mix-up between those shows in the index
// comparison and not in the colours.
void SetPalettes() {
    for (int i = 0; i < 256; ++i) {
        CurrentPalette[i][0] = static_cast<uint8_t>(i % 64);
        CurrentPalette[i][1] = static_cast<uint8_t>((i * 3) % 64);
        CurrentPalette[i][2] = static_cast<uint8_t>(63 - i % 64);
    }
    for (int i = 0; i < 16; ++i) {
        ColorRecords[i].red = static_cast<uint8_t>((i & 4) ? 48 : (i & 8) ? 63 : 0);
        ColorRecords[i].green = static_cast<uint8_t>((i & 2) ? 48 : 16);
        ColorRecords[i].blue = static_cast<uint8_t>((i & 1) ? 63 : 0);
    }
}

// Yields 0 to 255 whatever the mode, for example 79 at (30, 10). Modes with fewer colours cannot
// hold that, so the tests compare with VideoGetPixel and not with this function.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x / 3) ^ (y * 7) ^ (x * y / 97)); }

struct GifFile {
    std::string bytes;
    int width = 0, height = 0, packed = 0, table = 0;
    size_t image = 0;  // offset of the image descriptor
};

// Fields stay 0 if the signature is wrong or the header is short, which makes the callers' size
// checks fail.
GifFile Parse(const std::string& s) {
    GifFile g;
    g.bytes = s;
    if (s.size() < 13 || s.compare(0, 6, "GIF87a") != 0) return g;
    g.width = static_cast<uint8_t>(s[6]) | static_cast<uint8_t>(s[7]) << 8;
    g.height = static_cast<uint8_t>(s[8]) | static_cast<uint8_t>(s[9]) << 8;
    g.packed = static_cast<uint8_t>(s[10]);
    // The low three bits hold the table size: 0xF7 gives 256 entries and so an image descriptor at
    // offset 781, while 0x80 gives 2 entries and offset 19.
    g.table = 2 << (g.packed & 7);
    g.image = 13 + 3 * static_cast<size_t>(g.table);
    return g;
}

}  // namespace

TEST(SaveGif, EveryDisplayModeDecodesToTheScreen) {
    struct Case {
        int mode, chipset;
        // packed is the flag byte of the screen descriptor and last that of the image descriptor.
        // Two-colour modes still have code size 2, the smallest a GIF uses.
        uint8_t packed, last, code_size;
        int entries;
    };
    const Case cases[] = {
        {0, 0, 0x91, 1, 2, 4},    {1, 0, 0x80, 0, 2, 2},    {2, 0, 0x93, 3, 4, 16},
        {3, 0, 0x93, 3, 4, 16},   {4, 0, 0x93, 3, 4, 16},   {5, 0, 0xF7, 7, 8, 256},
        {6, 0, 0x93, 3, 4, 16},   {7, 0, 0xF7, 7, 8, 256},  {8, 1, 0xF7, 7, 8, 256},
        {9, 2, 0xF7, 7, 8, 256},  {10, 0, 0x80, 0, 2, 2},
    };
    InTempDir dir;
    SetPalettes();
    for (const Case& c : cases) {
        SCOPED_TRACE("display mode " + std::to_string(c.mode));
        PaintScreen(c.mode, c.chipset, Pattern);
        ASSERT_EQ(SaveGif(RenderedPicture("OUT.GIF")), 0);
        GifFile g = Parse(ReadFileBytes(dir.File("OUT.GIF")));
        const int w = Screen.max_x + 1, h = Screen.max_y + 1;
        ASSERT_EQ(g.width, w);
        ASSERT_EQ(g.height, h);
        EXPECT_EQ(g.packed, c.packed);
        EXPECT_EQ(g.bytes[11], 0);
        EXPECT_EQ(g.bytes[12], 0);
        ASSERT_EQ(g.table, c.entries);
        std::vector<uint8_t> table(g.bytes.begin() + 13, g.bytes.begin() + static_cast<long>(g.image));
        for (int i = 0; i < c.entries; ++i) {
            static const uint8_t cga[4][3] = {{0, 0, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
            uint8_t expect[3];
            if (c.entries == 256) {
                // Palette components have 6 bits, so the file holds four times the value and full
                // brightness is 252, not 255.
                for (int k = 0; k < 3; ++k) expect[k] = static_cast<uint8_t>(4 * CurrentPalette[i][k]);
            } else if (c.entries == 16) {
                expect[0] = static_cast<uint8_t>(4 * ColorRecords[i].red);
                expect[1] = static_cast<uint8_t>(4 * ColorRecords[i].green);
                expect[2] = static_cast<uint8_t>(4 * ColorRecords[i].blue);
            } else if (c.entries == 4) {
                std::memcpy(expect, cga[i], 3);
            } else {
                expect[0] = expect[1] = expect[2] = static_cast<uint8_t>(i ? 255 : 0);
            }
            ASSERT_EQ(0, std::memcmp(expect, &table[3 * i], 3)) << "entry " << i;
        }
        const std::string& b = g.bytes;
        ASSERT_EQ(b[g.image], ',');
        // Left and top must be zero and the size must equal the one in the header, so the image
        // covers the whole GIF screen.
        EXPECT_EQ(b.substr(g.image + 1, 8), std::string("\0\0\0\0", 4) + b.substr(6, 4));
        EXPECT_EQ(static_cast<uint8_t>(b[g.image + 9]), c.last);
        EXPECT_EQ(b[g.image + 10], c.code_size);
        LzwTrace t = ReadLzw(b, g.image + 10);
        ASSERT_TRUE(t.ok);
        // Exactly one byte may follow the block terminator, the trailer.
        EXPECT_EQ(t.end + 1, b.size());
        EXPECT_EQ(b.back(), ';');
        std::vector<uint8_t> screen;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) screen.push_back(VideoGetPixel(x, y));
        ASSERT_EQ(t.pixels, screen);

        for (Decoder d : ALL_DECODERS) {
            SCOPED_TRACE(DecoderName(d));
            Decoded out;
            ASSERT_TRUE(Decode(d, dir.File("OUT.GIF"), &out));
            ASSERT_EQ(out.width, w);
            ASSERT_EQ(out.height, h);
            if (!out.index.empty()) {
                EXPECT_EQ(out.index, screen);
            }
            // Bad pixels are counted and reported once, as a failure for each could run to
            // hundreds of thousands. The size checks above keep the indexing inside out.rgb.
            size_t bad = 0;
            for (size_t i = 0; i < screen.size(); ++i)
                if (std::memcmp(&out.rgb[3 * i], &table[3 * screen[i]], 3) != 0) ++bad;
            EXPECT_EQ(bad, 0u);
        }
    }
}

TEST(SaveGif, RegionStartsAtTheCursorRowAndNeverAboveTheScreen) {
    InTempDir dir;
    SetPalettes();
    PaintScreen(4, 0, Pattern);
    struct Case {
        int16_t x, row;
        int width, height, first_row;
    };
    // The width is the cursor's x, and the height runs from its row to the bottom: row 120 of 350
    // leaves 230 lines, row 349 leaves one. Row -1 gives the same picture as row 0.
    const Case cases[] = {{640, -1, 640, 350, 0}, {640, 120, 640, 230, 120}, {200, 349, 200, 1, 349}, {640, 0, 640, 350, 0}};
    for (const Case& c : cases) {
        RenderCursor.x = c.x;
        RenderCursor.row = c.row;
        ASSERT_EQ(SaveGif(RenderedPicture("PART.GIF")), 0);
        GifFile g = Parse(ReadFileBytes(dir.File("PART.GIF")));
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        LzwTrace t = ReadLzw(g.bytes, g.image + 10);
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.pixels.size(), static_cast<size_t>(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(t.pixels[static_cast<size_t>(y) * c.width + x], VideoGetPixel(x, c.first_row + y));
    }
    // A save before the first cell was drawn: a GIF of no pixels, which no decoder reads, is
    // not written, and the caller hears of it.
    RenderCursor.x = 0;
    RenderCursor.row = 349;
    EXPECT_NE(SaveGif(RenderedPicture("NONE.GIF")), 0);
    EXPECT_FALSE(std::ifstream(dir.File("NONE.GIF")).good());
}

TEST(SaveGif, AFileCutShortByAFullDiskIsAFailure) {
    InTempDir dir;
    SetPalettes();
    PaintScreen(9, 0, Pattern);
    // /dev/full opens normally but refuses every write for lack of space. stdio may hold that
    // error back until a flush or close, so success can be reported only after those have been
    // checked.
    ASSERT_EQ(symlink("/dev/full", dir.File("FULL.GIF").c_str()), 0);
    EXPECT_NE(SaveGif(RenderedPicture("FULL.GIF")), 0);
}

TEST(SaveGif, NeverReplacesThePictureAndReportsAFileItCannotCreate) {
    InTempDir dir;
    SetPalettes();
    PaintScreen(5, 0, Pattern);
    WriteFileBytes(dir.File("Pic.Gif"), "a Targa picture");
    {
        // Names that differ only in case count as the same picture, even where the file system
        // would keep them as two files.
        PictureFileNamed picture("Pic.Gif");
        testing::internal::CaptureStdout();
        EXPECT_NE(SaveGif(RenderedPicture("PIC.GIF")), 0);
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("Output would replace the picture.......not written"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(dir.File("Pic.Gif")), "a Targa picture");
    }

    {
        WriteFileBytes(dir.File("SUNSET.TGA"), "another picture");
        PictureFileNamed picture("sunset");  // the reader opened sunset.TGA
        testing::internal::CaptureStdout();
        EXPECT_NE(SaveGif(RenderedPicture("Sunset.tga")), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ReadFileBytes(dir.File("SUNSET.TGA")), "another picture");
        // The same base name with another extension is a different file, so this save goes
        // through.
        EXPECT_EQ(SaveGif(RenderedPicture("SUNSET.GIF")), 0);
    }
    EXPECT_NE(SaveGif(RenderedPicture("no-such-dir/OUT.GIF")), 0);
}

// With the card in use, a picture opened from the list goes into the board: the file it came
// from is spared all the same (GO, then S, under the picture's own name).
TEST(SaveGif, NeverReplacesTheFileThePictureInTheBoardCameFrom) {
    InTempDir dir;
    TargaLayout board_kind;
    board_kind.pixel_depth = 16;  // what the board's loader takes
    ASSERT_TRUE(WriteTarga(dir.File("A.PIX"), board_kind, GradientImage(32, 24)));
    // Kept from before the save attempts, so that the final comparison would show even a partial
    // overwrite.
    const std::string picture = ReadFileBytes(dir.File("A.PIX"));
    const int16_t card = Settings.card_enabled, board = PictureInBoard, selected = SelectedPicture;
    // With the card on, OpenPicture puts the picture in the board, which the check on
    // PictureInBoard confirms before anything is saved.
    Settings.card_enabled = ON;
    SelectedPicture = 0;
    ASSERT_EQ(OpenPicture("A.PIX"), 0);
    ASSERT_TRUE(PictureInBoard);
    SetPalettes();
    PaintScreen(5, 0, Pattern);
    testing::internal::CaptureStdout();
    EXPECT_NE(SaveGif(RenderedPicture("A.PIX")), 0);
    EXPECT_NE(SaveGif(RenderedPicture("a.pix")), 0);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Output would replace the picture.......not written"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.File("A.PIX")), picture);
    EXPECT_EQ(SaveGif(RenderedPicture("A.GIF")), 0);
    NoteBoardPictureFile("");  // the board holds something else now (a grab)
    // The same name that was refused above is now accepted, which shows that the refusal hung on
    // the remembered file and not on the file existing.
    EXPECT_EQ(SaveGif(RenderedPicture("A.PIX")), 0);
    Settings.card_enabled = card;
    PictureInBoard = board;
    SelectedPicture = selected;
}
