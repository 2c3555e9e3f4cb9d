// Oversize pictures with the card in use: the preview question and the scaled copy.
#pragma once

int AskOversize();   // -1 preview, -3 quit, 0 no preview
void DrawPreview();
