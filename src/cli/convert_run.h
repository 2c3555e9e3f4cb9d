// The converter's run: each picture planned (output name, skip, refusal), converted by a pool
// of worker processes, progress and a summary reported, the exit status decided.
#pragma once
#include "cli/convert_options.h"

constexpr int CONVERT_OK = 0, CONVERT_FAILED = 1, CONVERT_USAGE = 2;

int RunConversions(const ConvertOptions& options);  // the exit status
