// The converter's rules that every front end of it shares: what a picture's output is called,
// distinct names for outputs that land in one list, and why a conversion wrote nothing.
#pragma once
#include <string>
#include <vector>

#include "cli/convert_options.h"

constexpr const char* STANDARD_INPUT = "-";  // the picture read from standard input
constexpr const char* STDIN_NAME = "stdin";  // the stem of standard input's picture, for its output

std::string Basename(const std::string& path);
std::string Dirname(const std::string& path);
std::string Stem(const std::string& name);       // without its last extension
std::string Extension(const std::string& name);  // its last extension, without the dot

// The output's file name for the index-th picture (from 0): its own stem ("a/SUN.X.TGA" gives
// "SUN.X"), or what the name template makes of it, and the format's extension; false when that
// is no file name.
bool OutputNameFor(const ConvertOptions& options, const std::string& picture, size_t index, std::string* name);

// Output names for pictures whose outputs share one folder (the page's list, its ZIP): the first
// of a name keeps it; a later one becomes NAME-2, NAME-3 ... before its extension, never a name
// another picture has. Letter case does not tell names apart (the folders they are unpacked into
// may not). renamed[i] is set where names[i] is not own[i], the picture's own output name.
struct DistinctNames {
    std::vector<std::string> names;
    std::vector<std::string> own;  // the picture's own output name
    std::vector<bool> renamed;
};
// A picture whose name gives no file name is named "" here.
DistinctNames DistinctOutputNames(const ConvertOptions& options);

// The last line of a run's console text that has words, without its dots and blanks.
std::string LastMessage(const std::string& log_path);
// The engine's own reason for a picture it refused, from the worker's standard error ("viro:
// picture.in: ..."), with the worker's folder named as the output folder it is in; "" when the
// log has none.
std::string EngineReason(const std::string& log, const std::string& work_dir, const std::string& folder);
// The named end the worker's batch run left in its folder (BatchEndName), "" when the run
// did not come to its end (a signal, a question no key answered).
std::string BatchEnding(const std::string& work_dir);
// Why a run without output failed: its exit code (or the signal that ended it), whether the user
// stopped it, its named end, the last message its console showed and the engine's own reason.
std::string FailureReason(int code, int signal_number, bool interrupted, const std::string& ending,
                          const std::string& said, const std::string& engine);
