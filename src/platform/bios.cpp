#include "platform/bios.h"

#include <time.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cstdlib>
#include <cstring>

#include "platform/frontend.h"
#include "platform/frontend/window.h"
#include "platform/video.h"

namespace {

// The BIOS keeps 15 keys in its 16-word ring buffer.
constexpr int KEY_QUEUE = 15;
uint16_t queue[KEY_QUEUE];
int head = 0, count = 0;
bool insert_on = false;
uint64_t polls = 0;

int clock_mode = -1;          // -1 not yet read, 0 real, 1 virtual
uint32_t virtual_ticks = 0;
timespec start_time;

bool Virtual() {
    if (clock_mode < 0) {
        const char* v = std::getenv("VIRO_CLOCK");
        clock_mode = (v && std::strcmp(v, "virtual") == 0) ? 1 : 0;
        clock_gettime(CLOCK_MONOTONIC, &start_time);
    }
    return clock_mode == 1;
}

}  // namespace

bool KbdKeyAvailable(uint16_t* word) {
    ++polls;
    PlatformKeyboardPoll();
    PlatformPoll();
    if (count == 0) return false;
    if (word) *word = queue[head];
    return true;
}

uint16_t KbdReadKey() {
    for (;;) {
        ++polls;
        PlatformKeyboardPoll();
        if (count > 0) {
            uint16_t w = queue[head];
            head = (head + 1) % KEY_QUEUE;
            --count;
            return w;
        }
        PlatformIdle();
    }
}

void KbdFlush() {
    head = 0;
    count = 0;
}

bool KbdPush(uint16_t word) {
    if (count == KEY_QUEUE) return false;  // the BIOS beeps and drops it
    queue[(head + count) % KEY_QUEUE] = word;
    ++count;
    return true;
}

void BiosRestart() {
    KbdFlush();
    insert_on = false;
    polls = 0;
    clock_mode = -1;
    virtual_ticks = 0;
}

bool KbdInsertOn() { return insert_on; }
void KbdToggleInsert() { insert_on = !insert_on; }
int KbdQueued() { return count; }
uint64_t KbdPollCount() { return polls; }

bool ClockIsVirtual() { return Virtual(); }

uint32_t BiosTicks() {
    if (Virtual()) return virtual_ticks;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double s = static_cast<double>(now.tv_sec - start_time.tv_sec) +
               static_cast<double>(now.tv_nsec - start_time.tv_nsec) / 1e9;
    return static_cast<uint32_t>(s * 18.2065);
}

void ClockAdvance(unsigned ticks) {
    if (Virtual()) virtual_ticks += ticks;
}

uint64_t ClockHostNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

#if defined(__EMSCRIPTEN__)
// In a web page a sleep is the browser's turn, not a busy wait of its one thread.
void ClockSleepMs(unsigned ms) { emscripten_sleep(ms); }
void ClockSleepUs(unsigned us) { emscripten_sleep(us / 1000); }
#else
void ClockSleepMs(unsigned ms) {
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

void ClockSleepUs(unsigned us) {
    timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000L};
    nanosleep(&t, nullptr);
}
#endif

void BiosDelay(unsigned ticks) {
    PlatformTimedWait();
    if (Virtual()) {
        virtual_ticks += ticks;
        PlatformPoll();
        return;
    }
    uint32_t end = BiosTicks() + ticks;
    while (BiosTicks() < end) {
        PlatformPoll();
        ClockSleepMs(5);
    }
}

void SpeakerTone(unsigned frequency, unsigned ticks) {
    WindowTone(frequency, static_cast<unsigned>(ticks * 1000.0 / 18.2065));
    if (Virtual()) {
        virtual_ticks += ticks;
        return;
    }
    uint32_t end = BiosTicks() + ticks;
    while (BiosTicks() < end) {
        PlatformPoll();
        ClockSleepMs(5);
    }
}

uint16_t BiosEquipmentWord() { return Video.equipment; }
bool MonochromeMachine() { return (Video.equipment & 0x30) == 0x30; }

int BiosVerifySector(int drive) { return (drive == 0 || drive == 1) ? 1 : 0; }
