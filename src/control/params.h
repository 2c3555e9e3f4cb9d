// The parameter file VIRO.PRM: the option tokens of the control screen's settings, one line.
#pragma once

constexpr const char* PARAMETER_FILE = "VIRO.PRM";
constexpr const char* PARAMETER_TEMP_FILE = "VIRO.$$$";  // written first, then renamed over VIRO.PRM
constexpr int PARAMETER_TOKENS = 20;       // the reader's slots
constexpr int PARAMETER_TOKEN_BYTES = 70;  // a token of at most 69 characters and its terminator

int WriteParameterFile();  // 0, or -1 when it cannot be written (the previous file stays)
int ReadParameterFile();   // 0 after ParseOptions; -1 when the file is missing or bad
