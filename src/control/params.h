// The parameter file VIRO.PRM: the option tokens of the control screen's settings, one line.
#pragma once

constexpr const char* PARAMETER_FILE = "VIRO.PRM";
constexpr int PARAMETER_TOKENS = 20;       // the reader's slots
constexpr int PARAMETER_TOKEN_BYTES = 70;  // a token of at most 69 characters and its terminator

int WriteParameterFile();  // 0, or -1 when it cannot be written (the previous file stays)
// 0 after ParseOptions; -1 when the file is missing or bad; PARAMETERS_QUIT when one of its
// tokens ends the run (its caller ends it).
constexpr int PARAMETERS_QUIT = -2;
int ReadParameterFile();
// The file has been read to its end (or found missing or bad): only then may the end of the
// run replace it, so that a start that quits on one of its tokens (or is interrupted before
// reading it) leaves the user's settings as they were.
bool ParameterFileTaken();
void ForgetParameterFile();  // not read yet, as at the start
