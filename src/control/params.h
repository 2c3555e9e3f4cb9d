// The parameter file VIRO.PRM.
#pragma once

int WriteParameterFile();  // 0, or -1 when it cannot be created
int ReadParameterFile();   // -1 missing or bad
