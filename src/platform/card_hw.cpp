#include "platform/card_hw.h"

#include <cstring>

CardHardware Card;

namespace {
constexpr size_t LOG = 4096;
CardPortWrite port_log[LOG];
size_t log_size = 0;

// The window shows 128 frame rows: bank 3 the upper half of memory, bank 2 the lower.
int FirstRowOfBank() { return (Card.control & 1) ? 0 : 128; }
}  // namespace

void CardOut(uint16_t port, uint8_t value) {
    if (log_size < LOG) port_log[log_size++] = {port, value};
    Card.in_use = true;
    switch (port & 7) {
        case 0: {
            bool was_live = CardIsLive();
            Card.control = value;
            if (was_live != CardIsLive()) ++Card.generation;
            break;
        }
        case 1: break;  // trigger: the next field is kept when the card freezes
        case 2: Card.hs = value; break;
        case 3: Card.cv = value; break;
        case 4: Card.registers[Card.reg_index % 21] = static_cast<uint16_t>(0x100 | value); break;
        case 5: Card.registers[Card.reg_index % 21] = value; break;
        case 7: Card.reg_index = value; break;
        default: break;
    }
}

uint16_t CardWindowRead(uint16_t segment, uint16_t offset) {
    (void)segment;
    int row = FirstRowOfBank() + (offset >> 9);
    int col = (offset & 511) >> 1;
    return Card.frame[row][col];
}

void CardWindowWrite(uint16_t segment, uint16_t offset, uint16_t value) {
    (void)segment;
    int row = FirstRowOfBank() + (offset >> 9);
    int col = (offset & 511) >> 1;
    if (Card.frame[row][col] != value) {
        Card.frame[row][col] = value;
        ++Card.generation;
    }
    Card.in_use = true;
}

bool CardIsLive() { return ((Card.control >> 2) & 3) == 2; }

size_t CardPortLogSize() { return log_size; }
CardPortWrite CardPortLogAt(size_t i) { return i < log_size ? port_log[i] : CardPortWrite{0, 0}; }
void CardPortLogClear() { log_size = 0; }
