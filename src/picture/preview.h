// Oversize pictures with the card in use: the preview question and the scaled copy.
#pragma once

enum : int { OVERSIZE_NO_PREVIEW = 0, OVERSIZE_PREVIEW = -1, OVERSIZE_QUIT = -3 };
int AskOversize();   // OVERSIZE_PREVIEW also when the question cannot be shown
void DrawPreview();
