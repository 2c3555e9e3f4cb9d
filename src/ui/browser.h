// The file browser: picture path, picture list, typed names, the line editor.
#pragma once
#include <cstdint>

extern int16_t SelectedPicture;  // highlighted list entry, -1 for none
void ClearBrowserNames();        // the selected-picture name and the typed-name buffer
void EditPath(int edit);
void DrawPathField();
void DrawPictureList();
