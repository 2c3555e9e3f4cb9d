// The file browser: picture path, picture list, typed names, the line editor.
#pragma once
#include <cstdint>

#include "picture/targa.h"  // SelectedPicture, the highlighted list entry, and OpenPicture

constexpr int LIST_ENTRIES = 100;      // the list holds at most this many pictures
constexpr int LIST_ROWS = 9;           // visible rows, screen rows 8..16
constexpr int LIST_FIRST_ROW = 8;
constexpr int LIST_COLUMN = 6;
constexpr int LIST_WIDTH = 14;         // cells of a list row
constexpr int ENTRY_NAME_BYTES = 256;  // a host name is kept whole so that it can be opened
constexpr int TYPED_NAME_BYTES = 14;

struct dir_entry {
    char fname[ENTRY_NAME_BYTES];  // the name as the directory search returns it; zero-filled
};

struct PictureListRecord {
    dir_entry entries[LIST_ENTRIES];
    int16_t dir_size;                    // entries in use, 0..100
    int16_t top;                         // entry shown on the first list row
    char current_name[ENTRY_NAME_BYTES]; // last chosen or typed; selects it again after a rebuild
    char typed_name[TYPED_NAME_BYTES];   // the typed-name field's text
    int16_t path_ok;                     // flag: the picture path existed when last checked
};
extern PictureListRecord PictureList;

void ClearBrowserNames();        // the selected-picture name and the typed-name buffer
void FillPictureList();          // the five patterns of picture_dir, in order, at most 100
void RefreshPictureList();       // after the shell: keep what still exists, add new .ICB and .WIN
void DrawPictureList();          // the nine list rows
void DrawPathField();
void ScrollUp();                 // top - 1, repeatedly while the mouse button is held
void ScrollDown();               // top + 1, likewise
void SelectRow(int row);         // screen row 8..16: select and open that entry
void TypeName();                 // edit the typed-name field and open that name
void EditPath(int edit);         // edit (non-zero) and check the picture path, rebuild the list
// OpenPicture with the control screen's part of it: the mouse cursor hidden for the open and,
// when the open ran to its end, crop and spot meter off, the cursor shown again and the left
// presses so far discarded. The browser and the batch run open pictures so.
int OpenPictureOnScreen(const char* path);  // OpenPicture's result

// The line editor of every text field. key is the first key, already read: its character
// when key_is_ascii is set, its scan code otherwise. The text buffer holds at least width + 1
// bytes.
// Returns the ending key (character or scan code, as key_is_ascii would say).
enum : int {
    EDIT_DIGITS = 1,    // digits only, right-aligned at the end
    EDIT_CAPITALS = 3,  // letters become capitals
};
int EditField(char* text, int row, int column, int width, int mode, int key, int key_is_ascii);
// Reads one key for the line editor (idling while none waits): character or scan code.
int ReadEditKey(int* key_is_ascii);
