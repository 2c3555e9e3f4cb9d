// PCX files of the rendered picture, through the PCX toolkit.
#pragma once

int SavePcx(const char* name);  // 0 written; non-zero when nothing (or a cut-short file) was written
