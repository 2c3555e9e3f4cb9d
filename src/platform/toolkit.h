// The text-window toolkit of the virtual PC: coloured text, boxes, areas, cursor, keyboard,
// delay and tone, directory search, path expansion and framed pop-up windows.
// Rows 0-24, columns 0-79; colours are 4-bit attribute indices. While a graphics mode is
// set, text goes to the graphics screen at the cell's position in the mode's font.
#pragma once
#include <cstdint>

#include "platform/dos.h"

void WriteText(int row, int col, int count, const char* text, int fg, int bg);  // count 0: whole text
void DrawBox(int top, int left, int bottom, int right, int style, int attr);    // style 0 single, 1 double
void SetAreaColors(int top, int left, int bottom, int right, int fg, int bg);
void ReadScreen(int row, int col, int count, uint8_t* buffer);  // count cells: character, attribute
void WriteCharAttr(int fg, int bg, uint8_t ch, int count);      // at the cursor, cursor not moved
void SetCursor(int row, int col);
void GetCursor(int* row, int* col);
void SetCursorShape(bool hidden, int first, int last);          // lines adapted to the cell height
int VideoState(int* mode, int* columns, int* page);             // 1 colour, 0 monochrome
void SetTextMode(int mode, int rows);
bool KeyAvailable(uint8_t* ch, uint8_t* scan);                  // without consuming
int GetKey();       // waits; the scan code for keys without a character, else the character
uint16_t GetKeyWord();  // waits; the whole BIOS key word
void FlushKeys();
void StuffKeys(const char* text);
void Delay(unsigned ticks);
void Tone(unsigned frequency, unsigned ticks);
int FindFirst(const char* pattern, int attrib, DosFindData* entry);  // 0 when found
int FindNext(DosFindData* entry);
int GetCurrentDir(int drive, char* buffer, int size);  // drive 0 = current; 0 or -1
int SelectDrive(int drive);
// Expands a name to a full path (current directory, "." and ".." resolved); -1 for a name
// DOS would refuse (empty, a drive that cannot be read, longer than size - 1, a malformed
// component).
int FullPath(const char* name, char* buffer, int size);

// Pop-up windows: the size includes the border, the position is the top-left border cell,
// window row r, column c is screen row top + r, column left + c.
int WinCreate(int rows, int cols, int attr);                 // handle >= 0, or -1
int WinOpen(int handle, int row, int col, int border, int border_attr);  // 0, or -1
int WinWrite(int handle, int row, int col, const char* text);             // 0, or -1
int WinClose(int handle);    // puts back what the window covered
int WinDestroy(int handle);
int WinError();              // non-zero after a failed window call
