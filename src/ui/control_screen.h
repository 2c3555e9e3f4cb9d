// The control screen: layout, fields and their show operations.
#pragma once

void PaintControlScreen();
void ShowCrop();
void ShowSpotMeter();
