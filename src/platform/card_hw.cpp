/*
 * Models a capture card as registers behind I/O ports and a frame reached through a banked memory
 * window. Port writes update the shared Card state, and its control value picks the bank that
 * later window accesses use. The generation count rises when a pixel really changes or the card
 * enters or leaves live mode, not on a bank switch.
 */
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
    // A full log drops later writes, which still take effect below.
    if (log_size < LOG) port_log[log_size++] = {port, value};
    Card.in_use = true;
    switch (port & 7) {
        case CARD_CONTROL_PORT: {
            bool was_live = CardIsLive();
            Card.control = value;
            if (was_live != CardIsLive()) ++Card.generation;
            break;
        }
        case CARD_TRIGGER_PORT: break;  // trigger: the next field is kept when the card freezes
        case CARD_HS_PORT: Card.hs = value; break;
        case CARD_CV_PORT: Card.cv = value; break;
        // This port stores its byte with bit 8 set, 0x34 becoming 0x134; CARD_DATA_PORT stores it
        // with bit 8 clear. The index must be written first.
        case CARD_DATA_HIGH_PORT: Card.registers[Card.reg_index % CARD_REGISTERS] = static_cast<uint16_t>(0x100 | value); break;
        case CARD_DATA_PORT: Card.registers[Card.reg_index % CARD_REGISTERS] = value; break;
        case CARD_REGISTER_INDEX_PORT: Card.reg_index = value; break;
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
    // A row takes 512 bytes, two per pixel: offset 0x402 with control bit 0 clear is row 130,
    // column 1.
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
