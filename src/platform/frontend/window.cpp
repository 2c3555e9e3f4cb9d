#include "platform/frontend/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/bios.h"
#include "platform/card_hw.h"
#include "platform/fonts.h"
#include "platform/frontend.h"
#include "platform/frontend/monitor.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "platform/video.h"

namespace {
// The desktop's libraries behind SDL (D-Bus, X, the audio server's) keep allocations for the
// life of the process; a sanitizer build does not count those as the program's leaks.
bool desktop_libraries_loaded = false;
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off() { return desktop_libraries_loaded ? 1 : 0; }
#endif

namespace {

// One SDL window showing one monitor, its picture kept at 4:3 inside the window.
struct Monitor {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int tex_w = 0, tex_h = 0;
    SDL_Rect picture{0, 0, 1, 1};  // in renderer pixels
    bool dirty = true;              // exposed, resized or new: draw again
    uint64_t last_frame_ms = 0;
    Uint32 id = 0;
};

Monitor pc, card;
bool card_closed = false;      // the person closed the card's window
bool card_was_live = false;
bool host_cursor_hidden = false;

// What the PC's monitor showed when it was last drawn.
uint32_t drawn_video_generation = 0;
MouseView drawn_mouse{};
bool drawn_cursor_on = false;
uint32_t drawn_card_generation = 0;
unsigned frames_drawn = 0;

// Where the last mickey count was taken: the window and the position in mickeys.
Uint32 mickey_window = 0;
long mickey_x = 0, mickey_y = 0;
bool left_down = false;

// A key handled at its key-down: the text event SDL sends right after it is not a second key.
bool swallow_text = false;
uint8_t last_scan = 0;

constexpr uint64_t FRAME_MS = 16;           // at most about 60 pictures a second
constexpr uint64_t CURSOR_HALF_MS = 8000 / 70;  // the VGA cursor blinks every 8 frames of 70 Hz

// ---------------------------------------------------------------------------------------
// Speaker: a square wave from a queue of tones, so that each sounds its whole length even
// when the next call comes a little early or late.

struct Tone {
    unsigned frequency;
    uint32_t samples;
};
constexpr int TONE_QUEUE = 32;
constexpr int16_t AMPLITUDE = 6000;
SDL_AudioDeviceID audio = 0;
bool audio_tried = false;
int audio_rate = 44100;
Tone tones[TONE_QUEUE];
int tone_head = 0, tone_count = 0;
uint32_t wave_acc = 0;  // phase: toggles each time it passes the sample rate
bool wave_high = false;

void AudioCallback(void*, Uint8* stream, int len) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int n = len / 2;
    for (int i = 0; i < n; ++i) {
        if (tone_count == 0) {
            out[i] = 0;
            continue;
        }
        Tone& t = tones[tone_head];
        // Beyond half the sample rate a square wave is only aliasing: those play as silence.
        if (t.frequency == 0 || t.frequency * 2 >= static_cast<unsigned>(audio_rate)) {
            out[i] = 0;
        } else {
            wave_acc += 2 * t.frequency;
            if (wave_acc >= static_cast<uint32_t>(audio_rate)) {
                wave_acc -= static_cast<uint32_t>(audio_rate);
                wave_high = !wave_high;
            }
            out[i] = wave_high ? AMPLITUDE : static_cast<int16_t>(-AMPLITUDE);
        }
        if (--t.samples == 0) {
            tone_head = (tone_head + 1) % TONE_QUEUE;
            --tone_count;
        }
    }
}

// alsa-lib reports a missing sound card on standard error, line after line; a machine
// without one is simply silent, so its words go to /dev/null while the device is sought.
struct QuietStderr {
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    QuietStderr() {
        if (saved >= 0 && null >= 0) dup2(null, 2);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved >= 0) dup2(saved, 2), close(saved);
        if (null >= 0) close(null);
    }
};

bool OpenAudio() {
    if (audio_tried) return audio != 0;
    audio_tried = true;
    QuietStderr quiet;
    desktop_libraries_loaded = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = AudioCallback;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audio_rate = have.freq > 0 ? have.freq : 44100;
    SDL_PauseAudioDevice(audio, 0);
    return true;
}

void CloseAudio() {
    if (audio) SDL_CloseAudioDevice(audio);
    if (audio_tried && audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio = 0;
    audio_tried = false;
    tone_count = tone_head = 0;
}

// ---------------------------------------------------------------------------------------
// Keyboard: SDL keys to the key words of the PC's keyboard BIOS.

// PC scan codes of the main block's keys by SDL's physical scan code (US positions).
uint8_t ScanOfKey(SDL_Scancode s) {
    static constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return letters[s - SDL_SCANCODE_A];
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_MINUS: return 0x0C;
        case SDL_SCANCODE_EQUALS: return 0x0D;
        case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
        case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
        case SDL_SCANCODE_BACKSLASH: return 0x2B;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
        case SDL_SCANCODE_SEMICOLON: return 0x27;
        case SDL_SCANCODE_APOSTROPHE: return 0x28;
        case SDL_SCANCODE_GRAVE: return 0x29;
        case SDL_SCANCODE_COMMA: return 0x33;
        case SDL_SCANCODE_PERIOD: return 0x34;
        case SDL_SCANCODE_SLASH: return 0x35;
        case SDL_SCANCODE_SPACE: return SCAN_SPACE;
        default: return 0;
    }
}

uint16_t Word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// The key word of a key the BIOS translates without the layout's help (function and cursor
// keys, Enter, Esc, Backspace, Tab, keypad, Ctrl and Alt combinations); 0 when the key
// is a character key whose text event will follow, or has no key word at all.
uint16_t KeyWordOfKeyDown(const SDL_Keysym& k, bool* handled) {
    const Uint16 mod = k.mod;
    const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL;
    const bool alt = mod & KMOD_LALT;  // right Alt is AltGr on many layouts: it makes text
    const bool num = mod & KMOD_NUM;
    *handled = true;
    const SDL_Scancode s = k.scancode;
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) {
        int f = s - SDL_SCANCODE_F1;
        uint8_t base = alt ? SCAN_ALT_F1 : ctrl ? 0x5E : shift ? 0x54 : SCAN_F1;
        return Word(static_cast<uint8_t>(base + f), 0);
    }
    // The keypad: digits with Num Lock (Shift inverts it), cursor keys without.
    struct Pad { SDL_Scancode code; uint8_t scan; char digit; };
    static constexpr Pad pad[] = {
        {SDL_SCANCODE_KP_7, SCAN_HOME, '7'}, {SDL_SCANCODE_KP_8, SCAN_UP, '8'},   {SDL_SCANCODE_KP_9, SCAN_PGUP, '9'},
        {SDL_SCANCODE_KP_4, SCAN_LEFT, '4'}, {SDL_SCANCODE_KP_5, 0x4C, '5'},      {SDL_SCANCODE_KP_6, SCAN_RIGHT, '6'},
        {SDL_SCANCODE_KP_1, SCAN_END, '1'},  {SDL_SCANCODE_KP_2, SCAN_DOWN, '2'}, {SDL_SCANCODE_KP_3, SCAN_PGDN, '3'},
        {SDL_SCANCODE_KP_0, SCAN_INS, '0'},  {SDL_SCANCODE_KP_PERIOD, SCAN_DEL, '.'},
    };
    bool pad_digits = num != shift;
    for (const Pad& p : pad) {
        if (p.code != s) continue;
        if (pad_digits) return Word(p.scan, static_cast<uint8_t>(p.digit));
        if (p.scan == 0x4C) return 0;  // keypad 5 without Num Lock gives nothing
        return Word(p.scan, 0);
    }
    switch (s) {
        case SDL_SCANCODE_KP_MINUS: return Word(0x4A, '-');
        case SDL_SCANCODE_KP_PLUS: return Word(0x4E, '+');
        case SDL_SCANCODE_KP_MULTIPLY: return Word(0x37, '*');
        case SDL_SCANCODE_KP_DIVIDE: return Word(0x35, '/');
        case SDL_SCANCODE_ESCAPE: return Word(SCAN_ESC, 0x1B);
        case SDL_SCANCODE_BACKSPACE: return Word(SCAN_BACKSPACE, ctrl ? 0x7F : 0x08);
        case SDL_SCANCODE_TAB: return Word(SCAN_TAB, shift ? 0 : 0x09);
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Word(SCAN_ENTER, ctrl ? 0x0A : 0x0D);
        case SDL_SCANCODE_HOME: return Word(ctrl ? 0x77 : SCAN_HOME, 0);
        case SDL_SCANCODE_UP: return Word(SCAN_UP, 0);
        case SDL_SCANCODE_PAGEUP: return Word(ctrl ? 0x84 : SCAN_PGUP, 0);
        case SDL_SCANCODE_LEFT: return Word(ctrl ? 0x73 : SCAN_LEFT, 0);
        case SDL_SCANCODE_RIGHT: return Word(ctrl ? 0x74 : SCAN_RIGHT, 0);
        case SDL_SCANCODE_END: return Word(ctrl ? 0x75 : SCAN_END, 0);
        case SDL_SCANCODE_DOWN: return Word(SCAN_DOWN, 0);
        case SDL_SCANCODE_PAGEDOWN: return Word(ctrl ? 0x76 : SCAN_PGDN, 0);
        case SDL_SCANCODE_INSERT: return Word(SCAN_INS, 0);
        case SDL_SCANCODE_DELETE: return Word(SCAN_DEL, 0);
        default: break;
    }
    uint8_t scan = ScanOfKey(s);
    if (scan && alt) {
        // Alt with the digit row gives scan codes 78h to 83h; with letters their own.
        if (scan >= 0x02 && scan <= 0x0D) return Word(static_cast<uint8_t>(scan - 0x02 + 0x78), 0);
        return Word(scan, 0);
    }
    if (scan && ctrl) {
        if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Word(scan, static_cast<uint8_t>(1 + (s - SDL_SCANCODE_A)));
        switch (s) {
            case SDL_SCANCODE_LEFTBRACKET: return Word(scan, 0x1B);
            case SDL_SCANCODE_BACKSLASH: return Word(scan, 0x1C);
            case SDL_SCANCODE_RIGHTBRACKET: return Word(scan, 0x1D);
            case SDL_SCANCODE_6: return Word(scan, 0x1E);
            case SDL_SCANCODE_MINUS: return Word(scan, 0x1F);
            case SDL_SCANCODE_SPACE: return Word(scan, ' ');
            default: return 0;  // the BIOS has no key word for these
        }
    }
    *handled = false;  // a character key: its text event carries the character
    return 0;
}

void PushKey(uint16_t word) {
    if (word == Word(SCAN_INS, 0)) KbdToggleInsert();
    KbdPush(word);  // a full buffer drops the key, as the BIOS does
}

void KeyDown(const SDL_KeyboardEvent& e) {
    swallow_text = false;
    last_scan = ScanOfKey(e.keysym.scancode);
    if (e.keysym.scancode == SDL_SCANCODE_F11) {
        // Not a key of the PC's keyboard BIOS: the window's own full-screen switch.
        if (!e.repeat) {
            bool full = SDL_GetWindowFlags(pc.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(pc.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        swallow_text = true;
        return;
    }
    bool handled = false;
    uint16_t word = KeyWordOfKeyDown(e.keysym, &handled);
    swallow_text = handled;
    if (!word) return;
    // The BIOS lets Insert toggle once per press, not at the keyboard's repeat rate.
    if (e.repeat && (word >> 8) == SCAN_INS && (word & 0xFF) == 0) return;
    PushKey(word);
}

// Decodes one UTF-8 code point; advances *p. Invalid bytes give U+FFFD.
uint32_t NextCodePoint(const char** p) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(*p);
    uint32_t c = s[0];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
        ++*p;
        return 0xFFFD;
    }
    c &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *p += i;
            return 0xFFFD;
        }
        c = c << 6 | (s[i] & 0x3F);
    }
    *p += extra + 1;
    return c;
}

void TextInput(const char* text) {
    if (swallow_text) {
        swallow_text = false;
        return;
    }
    const char* p = text;
    while (*p) {
        uint32_t u = NextCodePoint(&p);
        if (u < 0x80) {
            uint16_t w = KeyWordForChar(static_cast<char>(u));
            if (w) PushKey(w);
            continue;
        }
        // A character of the layout beyond ASCII: its code page 437 code, if it has one,
        // with the scan code of the key that made it.
        for (int ch = 128; ch < 256; ++ch)
            if (Cp437ToUnicode(static_cast<uint8_t>(ch)) == u) {
                PushKey(Word(last_scan, static_cast<uint8_t>(ch)));
                break;
            }
    }
}

// ---------------------------------------------------------------------------------------
// Drawing.

void FitPicture(Monitor& m) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    if (w <= 0 || h <= 0) return;
    int pw = w, ph = h;
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4) pw = (h * 4 + 1) / 3;
    else ph = (w * 3 + 2) / 4;
    m.picture = {(w - pw) / 2, (h - ph) / 2, pw > 0 ? pw : 1, ph > 0 ? ph : 1};
}

bool EnsureTexture(Monitor& m, int w, int h) {
    if (m.texture && m.tex_w == w && m.tex_h == h) return true;
    if (m.texture) SDL_DestroyTexture(m.texture);
    m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    m.tex_w = m.texture ? w : 0;
    m.tex_h = m.texture ? h : 0;
    return m.texture != nullptr;
}

template <typename Draw>
void Present(Monitor& m, int w, int h, Draw draw) {
    if (!EnsureTexture(m, w, h)) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m.texture, nullptr, &pixels, &pitch) != 0) return;
    draw(static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(m.texture);
    FitPicture(m);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderClear(m.renderer);
    SDL_RenderCopy(m.renderer, m.texture, nullptr, &m.picture);
    SDL_RenderPresent(m.renderer);
    m.dirty = false;
}

bool Hidden(const Monitor& m) {
    return !m.window || (SDL_GetWindowFlags(m.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

// A frame may be drawn: the first one, or a frame time after the last.
bool Due(const Monitor& m, uint64_t now) { return m.last_frame_ms == 0 || now - m.last_frame_ms >= FRAME_MS; }

bool CursorOn(uint64_t now) { return (now / CURSOR_HALF_MS) % 2 == 0; }

bool TextCursorShows() {
    return VideoIsText() && !(Video.cursor_start & 0x20);
}

void DrawPc(uint64_t now) {
    if (Hidden(pc)) return;
    MouseView mouse = MouseState();
    bool text = VideoIsText();
    bool cursor_on = CursorOn(now);
    bool mouse_changed = text && (mouse.visible != drawn_mouse.visible ||
                                  (mouse.visible && (mouse.x / 8 != drawn_mouse.x / 8 || mouse.y / 8 != drawn_mouse.y / 8 ||
                                                     mouse.screen_mask != drawn_mouse.screen_mask ||
                                                     mouse.cursor_mask != drawn_mouse.cursor_mask)));
    bool changed = pc.dirty || Video.generation != drawn_video_generation || mouse_changed ||
                   (TextCursorShows() && cursor_on != drawn_cursor_on);
    if (!changed || !Due(pc, now)) return;
    int w, h;
    MonitorExtents(&w, &h);
    if (w <= 0 || h <= 0) return;
    Present(pc, w, h, [&](uint32_t* px, int pitch) { RenderMonitor(px, pitch, cursor_on); });
    pc.last_frame_ms = now ? now : 1;
    ++frames_drawn;
    drawn_video_generation = Video.generation;
    drawn_mouse = mouse;
    drawn_cursor_on = cursor_on;
}

void OpenCardWindow() {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(pc.window, &px, &py);
    SDL_GetWindowSize(pc.window, &pw, &ph);
    SDL_Rect bounds;
    // Beside the PC's monitor where the desktop has room; else against the desktop's right
    // edge, where most of it shows (centred, it would hide behind the PC's monitor).
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(pc.window), &bounds) == 0) {
        if (px + pw + 16 + 512 <= bounds.x + bounds.w) x = px + pw + 16, y = py;
        else if (px - 16 - 512 >= bounds.x) x = px - 16 - 512, y = py;
        else if (bounds.w >= 512) x = bounds.x + bounds.w - 512, y = bounds.y;
    }
    card.window = SDL_CreateWindow("VIRO - ICB monitor", x, y, 512, 384,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!card.window) return;
    card.renderer = SDL_CreateRenderer(card.window, -1, 0);
    if (!card.renderer) {
        SDL_DestroyWindow(card.window);
        card.window = nullptr;
        return;
    }
    SDL_SetWindowMinimumSize(card.window, 128, 96);
    card.id = SDL_GetWindowID(card.window);
    card.dirty = true;
    // The PC's monitor keeps the keyboard: the person types into the program.
    SDL_RaiseWindow(pc.window);
}

void DrawCard(uint64_t now) {
    bool live = CardIsLive();
    if (card_closed && live && !card_was_live) {
        // A new live picture brings the closed monitor back.
        card_closed = false;
        if (card.window) SDL_ShowWindow(card.window);
        card.dirty = true;
    }
    card_was_live = live;
    if (!Card.in_use || card_closed) return;
    if (!card.window) OpenCardWindow();
    if (Hidden(card)) return;
    if (!card.dirty && Card.generation == drawn_card_generation) return;
    if (!Due(card, now)) return;
    Present(card, CARD_MONITOR_W, CardMonitorLines(), [](uint32_t* px, int pitch) { RenderCardMonitor(px, pitch); });
    card.last_frame_ms = now ? now : 1;
    drawn_card_generation = Card.generation;
}

void DestroyMonitor(Monitor& m) {
    if (m.texture) SDL_DestroyTexture(m.texture);
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.window) SDL_DestroyWindow(m.window);
    m = Monitor{};
}

// ---------------------------------------------------------------------------------------
// Mouse: the PC's monitor maps the pointer onto the driver's 640 x 200 space.

// Window coordinates (points) to renderer pixels.
void ToPixels(const Monitor& m, int x, int y, double* px, double* py) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(m.window, &ww, &wh);
    SDL_GetRendererOutputSize(m.renderer, &ow, &oh);
    *px = ww > 0 ? x * static_cast<double>(ow) / ww : x;
    *py = wh > 0 ? y * static_cast<double>(oh) / wh : y;
}

void MoveTo(int x, int y) {
    double px, py;
    ToPixels(pc, x, y, &px, &py);
    int mx = static_cast<int>((px - pc.picture.x) * 640 / pc.picture.w);
    int my = static_cast<int>((py - pc.picture.y) * 200 / pc.picture.h);
    MouseHwMoveTo(mx < 0 ? 0 : mx > 639 ? 639 : mx, my < 0 ? 0 : my > 199 ? 199 : my);
}

// Motion counts: over the PC's monitor the driver's default of 8 mickeys per 8 pixels
// across and 16 per 8 pixels down; over the card's monitor one mickey per frame unit, so
// the markers drawn there follow the pointer. Counted from positions, so that no fraction
// is lost between events; entering a window or resizing it starts afresh.
// SDL reports the pointer leaving a window as a motion to the nearest edge pixel. The
// pointer is beyond it by then: that jump is no motion the mouse made on this monitor.
bool LeftThroughEdge(const Monitor& m, int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    if (x > 0 && y > 0 && x < w - 1 && y < h - 1) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m.window, &wx, &wy);
    return gx < wx || gy < wy || gx >= wx + w || gy >= wy + h;
}

void Mickeys(const Monitor& m, int x, int y) {
    if (LeftThroughEdge(m, x, y)) {
        mickey_window = 0;
        return;
    }
    double px, py;
    ToPixels(m, x, y, &px, &py);
    const bool on_card = &m == &card;
    double sx = (on_card ? CARD_MONITOR_W : 640.0) / m.picture.w;
    double sy = (on_card ? CardMonitorLines() : 400.0) / m.picture.h;
    long mx = static_cast<long>(std::floor(px * sx)), my = static_cast<long>(std::floor(py * sy));
    if (mickey_window == m.id && (mx != mickey_x || my != mickey_y))
        MouseHwMickeys(static_cast<int>(mx - mickey_x), static_cast<int>(my - mickey_y));
    mickey_window = m.id;
    mickey_x = mx;
    mickey_y = my;
}

Monitor* MonitorOf(Uint32 window_id) {
    if (pc.window && window_id == pc.id) return &pc;
    if (card.window && window_id == card.id) return &card;
    return nullptr;
}

void Button(bool down) {
    if (down == left_down) return;
    left_down = down;
    MouseHwButton(down);
}

// The host's arrow stays away while the driver shows its own cursor on the text screen.
void UpdateHostCursor() {
    bool hide = MouseInstalled() && MouseState().visible && VideoIsText() && pc.window &&
                SDL_GetMouseFocus() == pc.window;
    if (hide != host_cursor_hidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        host_cursor_hidden = hide;
    }
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
    Monitor* m = MonitorOf(e.windowID);
    if (!m) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (m == &pc) {
                RequestQuit();
            } else {
                SDL_HideWindow(card.window);
                card_closed = true;
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Button(false); break;  // a release outside is still a release
        case SDL_WINDOWEVENT_LEAVE:
            if (mickey_window == m->id) mickey_window = 0;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            mickey_window = 0;  // a new scale: count afresh
            [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            m->dirty = true;
            FitPicture(*m);
            break;
        default: break;
    }
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: RequestQuit(); break;
        case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
        case SDL_KEYDOWN: KeyDown(e.key); break;
        case SDL_TEXTINPUT: TextInput(e.text.text); break;
        case SDL_MOUSEMOTION: {
            if (!MouseInstalled()) break;
            Monitor* m = MonitorOf(e.motion.windowID);
            if (!m) break;
            if (m == &pc) MoveTo(e.motion.x, e.motion.y);
            Mickeys(*m, e.motion.x, e.motion.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!MouseInstalled() || e.button.button != SDL_BUTTON_LEFT) break;
            if (MonitorOf(e.button.windowID) == &pc) MoveTo(e.button.x, e.button.y);
            Button(e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        default: break;
    }
}

// The largest whole multiple of 640 x 480 that fits well on the desktop.
void InitialSize(int* w, int* h) {
    int k = 1;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0)
        while (640 * (k + 1) * 10 <= r.w * 9 && 480 * (k + 1) * 10 <= r.h * 9) ++k;
    *w = 640 * k;
    *h = 480 * k;
}

bool SdlVideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool Set(const char* v) { return v && *v; }

bool StartSdlVideo() {
    if (SdlVideoUp()) return true;
    // Only a desktop the person sees will do: SDL would otherwise fall back to its invisible
    // offscreen driver and the program would wait for keys nobody can give. A driver the
    // person names in SDL_VIDEODRIVER is theirs to choose.
    const bool chosen = Set(std::getenv("SDL_VIDEODRIVER"));
    if (!chosen) {
        const bool x11 = Set(std::getenv("DISPLAY")), wayland = Set(std::getenv("WAYLAND_DISPLAY"));
        if (!x11 && !wayland) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    }
    // Ctrl+C and kill keep their usual meaning; closing the window is the orderly way out.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // X's own implicit grab already brings a drag's release home; SDL's extra capture makes
    // every click cross into the card's window and back, and those crossings were counted
    // as motion (the crop's cross-hair jumped after the click that started it).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "VIRO");
    desktop_libraries_loaded = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!chosen && !(driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

}  // namespace

bool WindowAvailable() {
    const bool x11 = Set(std::getenv("DISPLAY")), wayland = Set(std::getenv("WAYLAND_DISPLAY"));
    if (!x11 && !wayland) return false;
    // Only SDL can say whether that display answers; keep it up for WindowOpen.
    return StartSdlVideo();
}

bool WindowOpen() {
    if (pc.window) return true;
    if (!StartSdlVideo()) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // sharp pixels at any size
    int w, h;
    InitialSize(&w, &h);
    pc.window = SDL_CreateWindow("VIRO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (pc.window) pc.renderer = SDL_CreateRenderer(pc.window, -1, 0);
    if (!pc.renderer) {
        DestroyMonitor(pc);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    pc.id = SDL_GetWindowID(pc.window);
    SDL_SetWindowMinimumSize(pc.window, 320, 240);
    SDL_StartTextInput();
    // A desktop always has a pointer; VIRO_MOUSE=0 makes the machine one without a driver.
    const char* m = std::getenv("VIRO_MOUSE");
    MouseInstall(!(m && std::strcmp(m, "0") == 0));
    card_closed = card_was_live = false;
    left_down = false;
    frames_drawn = 0;
    pc.dirty = true;
    drawn_video_generation = Video.generation - 1;
    DrawPc(SDL_GetTicks64());
    return true;
}

bool WindowPump() {
    if (!pc.window) return false;
    bool any = false;
    // A key-down and the text it makes arrive in the same pump; nothing older is swallowed.
    swallow_text = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        HandleEvent(e);
        any = true;
    }
    uint64_t now = SDL_GetTicks64();
    UpdateHostCursor();
    DrawPc(now);
    DrawCard(now);
    return any;
}

void WindowClose() {
    if (!pc.window && !SdlVideoUp()) return;
    CloseAudio();
    DestroyMonitor(card);
    DestroyMonitor(pc);
    if (host_cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
    host_cursor_hidden = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

unsigned WindowFramesDrawn() { return frames_drawn; }

bool WindowWait(unsigned ms) {
    if (!pc.window) return false;
    // The next frame may fall due (a blinking cursor, a redraw held back): wake for it.
    if (ms > FRAME_MS) ms = FRAME_MS;
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) == 1;
}

void WindowTone(unsigned frequency, unsigned ms) {
    if (!pc.window || ms == 0 || !OpenAudio()) return;
    uint32_t samples = static_cast<uint32_t>(static_cast<uint64_t>(ms) * static_cast<uint64_t>(audio_rate) / 1000);
    if (samples == 0) return;
    SDL_LockAudioDevice(audio);
    uint64_t queued = 0;
    for (int i = 0; i < tone_count; ++i) queued += tones[(tone_head + i) % TONE_QUEUE].samples;
    // A machine that outruns its speaker (a virtual clock) drops tones past a few seconds.
    if (tone_count < TONE_QUEUE && queued < static_cast<uint64_t>(audio_rate) * 3) {
        tones[(tone_head + tone_count) % TONE_QUEUE] = {frequency, samples};
        ++tone_count;
    }
    SDL_UnlockAudioDevice(audio);
}
