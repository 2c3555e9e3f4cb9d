// BIOS services of the virtual PC: keyboard queue, clock, speaker, equipment word, disk test.
#pragma once
#include <cstdint>

// Keyboard: 16-bit key words, scan code in the high byte, character in the low byte.
bool KbdKeyAvailable(uint16_t* word);  // status check (a keyboard poll); does not consume
uint16_t KbdReadKey();                 // waits (idling) for a key and consumes it (a keyboard poll)
void KbdFlush();                       // discards all waiting keys
bool KbdPush(uint16_t word);           // puts a key into the BIOS queue (front ends); false when full
// A new run in this process: no keys, Insert off, no polls counted, the clock (VIRO_CLOCK read
// again) at its start.
void BiosRestart();
bool KbdInsertOn();                    // the Insert toggle of the BIOS shift flags
void KbdToggleInsert();
int KbdQueued();                       // keys waiting
uint64_t KbdPollCount();               // keyboard polls so far (status checks and reads)

// Clock: 18.2 ticks a second. VIRO_CLOCK=virtual makes waits advance the count at once.
uint32_t BiosTicks();
void BiosDelay(unsigned ticks);        // a timed wait; not an idle call
bool ClockIsVirtual();
void ClockAdvance(unsigned ticks);     // virtual clock: let ticks pass
void ClockSleepMs(unsigned ms);        // real sleep (no effect on the virtual clock)
void ClockSleepUs(unsigned us);
uint64_t ClockHostNs();                // the host's monotonic time (never virtual)

// Speaker: a tone for a number of ticks (blocks for that time, like the BIOS wait).
void SpeakerTone(unsigned frequency, unsigned ticks);

// Equipment word (INT 11h): bits 4-5 both set means a monochrome adapter.
uint16_t BiosEquipmentWord();
bool MonochromeMachine();

// Disk BIOS verify of drive 0 (A:) or 1 (B:): non-zero carry means not ready. No floppies here.
int BiosVerifySector(int drive);
