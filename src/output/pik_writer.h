// PIK files: the program's own screen dump.
#pragma once

void SaveScreenPik(char* name);       // display modes 2 to 9
void SaveVideoMemoryPik(char* name);  // display modes 0, 1, 10
