// PCX files of the rendered picture, through the PCX toolkit.
#pragma once

void SavePcx(const char* name);
