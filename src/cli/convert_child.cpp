#include "cli/convert_child.h"

#include <cstdio>
#include <cstdlib>

#include "control/batch.h"
#include "control/period_host.h"
#include "control/save_by_format.h"
#include "control/startup.h"
#include "display/host.h"
#include "output/png_writer.h"
#include "platform/process.h"

namespace {

// Nobody watches a worker, so the engine is answered without a screen: nothing is shown, nothing
// waits and no tone sounds. Its words go to the console, which is the worker's log (where the
// reason of a failure is read); the colour table's question is answered by --save-dac.
bool save_dac_answer = false;
bool SaveDacAnswer() { return save_dac_answer; }
void SayDiskFull() { Say(DISK_FULL_WORDS); }  // the words the reason is read from

Host ConvertHost() {
    Host h = SilentHost();
    h.ask_overwrite_dac = SaveDacAnswer;
    h.message = Say;  // to the console, which is the log
    h.disk_full = SayDiskFull;
    return h;
}

// The batch run hands the writer the picture's name; the PNG is named after it as the batch
// run's own formats are.
int SavePngAfter(const char* picture_name, int form) {
    char file[OUTPUT_PATH_BYTES];
    if (OutputPath(FORMAT_PNG, SaveNaming::PICTURE_NAME, picture_name, file) != 0) return -1;
    return SavePng(RenderedPicture(file), form);
}
int SavePlainPng(const char* picture_name) { return SavePngAfter(picture_name, PNG_PLAIN); }
int SaveDisplayedPng(const char* picture_name) { return SavePngAfter(picture_name, PNG_AS_DISPLAYED); }

}  // namespace

ChildConversion ChildConversionFor(const ConvertOptions& o, const std::string& work_dir) {
    ChildConversion c;
    c.work_dir = work_dir;
    c.kind = o.kind;
    c.answer_save_question = !o.save_palette.empty();
    c.monitor = o.monitor;
    c.hue = o.hue;
    c.arguments = {"viro", CHILD_PICTURE};
    c.arguments.insert(c.arguments.end(), o.tokens.begin(), o.tokens.end());
    return c;
}

std::string ChildOutputName(OutputKind kind) {
    int format = FORMAT_PNG;
    if (kind == OutputKind::Gif) format = FORMAT_GIF;
    if (kind == OutputKind::Pcx) format = FORMAT_PCX;
    if (kind == OutputKind::Pik) format = FORMAT_PIK;
    char file[OUTPUT_PATH_BYTES];
    return OutputPath(format, SaveNaming::PICTURE_NAME, CHILD_PICTURE, file) == 0 ? file : "";
}

int RunChildConversion(void* context) {
    const ChildConversion& c = *static_cast<const ChildConversion*>(context);
    if (!ChangeDirectory(c.work_dir)) return 125;
    // No window, no keys, and the pauses that let a person read a message pass at once.
    SetEnvironment("VIRO_DISPLAY", "none");
    SetEnvironment("VIRO_CLOCK", "virtual");
    SetEnvironment("VIRO_KEYS", nullptr);
    SetEnvironment("VIRO_DUMP", nullptr);
    SetEnvironment("VIRO_MONITOR", c.monitor.c_str());
    SetEnvironment("VIRO_HUE", std::to_string(c.hue).c_str());
    if (c.kind == OutputKind::Png) BatchWriter = SavePlainPng;
    if (c.kind == OutputKind::PngDisplayed) BatchWriter = SaveDisplayedPng;

    std::vector<std::string> args = c.arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    save_dac_answer = c.answer_save_question;
    const Host host = ConvertHost();
    const BatchEnd end = RunBatchInProcess(static_cast<int>(args.size()), argv.data(), &host);
    if (std::FILE* f = std::fopen(CHILD_ENDING, "w")) {
        std::fprintf(f, "%s\n", BatchEndName(end));
        std::fclose(f);
    }
    std::exit(BatchExitStatus(end));
}
