// libFuzzer target: any bytes as VIRO.PRM, through the reader and every option of ParseOptions;
// and the same bytes as a command line (tokens of any number and length) straight to ParseOptions.
// The target works in an empty directory of its own (give the corpus and artifact prefix as
// absolute paths). The O and P options create and at once delete a probe file where they name.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/batch.h"
#include "control/params.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "platform/bios.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VIRO_CLOCK", "virtual", 1);  // the messages' waits and the quit question's polls
    char dir[] = "/tmp/viro_fuzz_params_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    std::fprintf(stderr, "fuzz_params: working in %s\n", dir);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);  // the console messages
    return 0;
}

namespace {

void StartSettings() {
    ResetProgramState();
    std::strcpy(Settings.start_dir, "./");
    std::strcpy(Settings.picture_dir, "./");
    std::strcpy(Settings.output_dir, "./");
    // Answers for the quit question: n, as many as the keyboard holds. An idle with keys
    // waiting restarts the platform's guard against waiting for input that cannot come.
    while (KbdPush(KeyWordForChar('n'))) {
    }
    PlatformIdle();
}

// Whatever the tokens, the fields stay within their ranges and buffers.
void CheckSettings() {
    if (std::strlen(Settings.picture_dir) > static_cast<size_t>(PATHLENGTH) ||
        std::strlen(Settings.output_dir) > static_cast<size_t>(PATHLENGTH))
        std::abort();
    if (Settings.display_mode < 0 || Settings.display_mode > 10 || Settings.diffusion_adjustment < 0 ||
        Settings.diffusion_adjustment > 10 || Settings.bright_adjustment < -20 || Settings.bright_adjustment > 20 ||
        Settings.bright_column != 13 + Settings.bright_adjustment / 2 || Settings.view_size < 0 ||
        Settings.view_size > 2 || Settings.color_option < 0 || Settings.color_option > 5 ||
        Settings.expanded_vga < 0 || Settings.expanded_vga > 2 || Settings.pattern < 0 || Settings.pattern > 1 ||
        Settings.output_format < 0 || Settings.output_format > 2)
        std::abort();
}

void CommandLine(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"viro", "PIC.TGA"};
    std::string word;
    for (size_t i = 0; i <= size; ++i) {
        char c = i < size ? static_cast<char>(data[i]) : ' ';
        if (c == ' ' || c == '\t' || c == '\n' || c == '\0') {
            // At most as many option tokens as answers wait on the keyboard.
            if (!word.empty() && words.size() < 2 + 15) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    StartSettings();
    ParseOptions(static_cast<int>(argv.size()), argv.data());
    KbdFlush();
    CheckSettings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CommandLine(data, size);

    std::FILE* f = std::fopen(PARAMETER_FILE, "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    StartSettings();
    ReadParameterFile();
    KbdFlush();
    CheckSettings();
    return 0;
}
