// One conversion in a worker process: the period batch run, in a private folder, on a link
// to the picture, with the converter's PNG writer in place of the format's where asked.
#pragma once
#include <string>
#include <vector>

#include "cli/convert_options.h"

struct ChildConversion {
    std::string work_dir;               // private folder: the engine's work file and output
    std::vector<std::string> arguments; // program name, picture link, option tokens
    OutputKind kind;
    bool answer_save_question;          // --save-dac: yes to the colour table's question
    std::string monitor = "sharp";      // what the "as displayed" PNG is shown through
    int hue = 0;
};

constexpr const char* CHILD_PICTURE = "picture.in";  // the link's name in the private folder
constexpr const char* CHILD_LOG = "console.log";     // console text and errors of the run
constexpr const char* CHILD_DAC = "viro.dac";        // the engine's colour table file
constexpr const char* CHILD_ENDING = "ending";       // the batch run's named end (BatchEndName), a line

// The conversion of the picture linked into work_dir as CHILD_PICTURE, with these options.
ChildConversion ChildConversionFor(const ConvertOptions& options, const std::string& work_dir);
// The output file the run leaves in its folder for a kind.
std::string ChildOutputName(OutputKind kind);
// The body of the worker process (for StartChild): the batch run, its named end left in
// CHILD_ENDING, and the end of the process with the batch run's status.
int RunChildConversion(void* conversion);
