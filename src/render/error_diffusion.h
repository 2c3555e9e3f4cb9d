// Error diffusion and the nearest-colour search.
#pragma once
#include <cstdint>

// Per 15-bit colour key: bit 15 set when valid, the low byte the palette index found. Only
// the reduction sets an entry (an invalid one), and only ClearColorCache clears them.
extern uint16_t ColorCache[32768];
void ClearColorCache();

// The error rows hold one position per picture column a 16-bit coordinate can name, plus the
// reach of the widest spread, so no picture overruns them; other positions read as no error.
constexpr int ERROR_ROW_POSITIONS = 32768 + 8;
struct ErrorValue {
    int8_t red, green, blue;  // residual times the strength, kept modulo 256
};
extern ErrorValue* CurrentErrorRow;
extern ErrorValue* NextErrorRow;

void ResetErrorRows();       // both rows all zero
void ResetErrorDiffusion();  // rows, colour cache and the cells remembered, as a fresh start has them
void AdvanceErrorRows();     // next becomes current; the old current, cleared, becomes next
// Chooses n palette entries (count 16 or 256) whose average approaches r, g, b (0..63), with
// error diffusion at Settings.diffusion_adjustment; pos the picture column, spread the step.
void ReduceCell(uint8_t r, uint8_t g, uint8_t b, uint8_t* cell, int n, int pos, int spread, int count);
uint8_t NearestColor(uint8_t r, uint8_t g, uint8_t b, int count);
