#include "cli/convert_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/convert_child.h"
#include "cli/convert_names.h"
#include "cli/convert_plan.h"
#include "platform/process.h"

namespace {

enum class State { Waiting, Running, Converted, Skipped, Failed };

// Where the outputs go: beside each picture, into a folder, into the one file named, or to
// standard output.
enum class Place { Beside, Folder, File, Output };

struct Picture {
    std::string given;     // as named on the command line or in --files-from; "-" standard input
    std::string source;    // absolute path
    std::string target;    // the output file
    std::string write_to;  // where it is written: target, or the file its link leads to
    FileId id;             // the picture's identity on the disk
    std::string work_dir;  // private folder while a worker converts it
    State state = State::Waiting;
    std::string reason;    // why it failed or was skipped
    long worker = -1;
    ChildConversion child;
    std::chrono::steady_clock::time_point started;
    long milliseconds = 0;
};

// The folder for files of the run's own that belong beside no output: TMPDIR, or /tmp.
std::string TemporaryFolder() {
    const char* t = std::getenv("TMPDIR");
    return t && t[0] == '/' ? t : "/tmp";
}

// A JSON string: quotes, backslashes and controls escaped; bytes that are not UTF-8 become
// U+FFFD, so that the line stays valid JSON whatever a file name holds.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char e[8];
            std::snprintf(e, sizeof e, "\\u%04x", c);
            out += e;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            bool valid = len > 0 && i + len <= n && c < 0xF5;
            for (size_t k = 1; valid && k < len; ++k) valid = (s[i + k] & 0xC0) == 0x80;
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            if (valid && len == 3) valid = !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] >= 0xA0);
            if (valid && len == 4) valid = !(c == 0xF0 && s[i + 1] < 0x90) && !(c == 0xF4 && s[i + 1] >= 0x90);
            if (valid) {
                out.append(text, i, len);
                i += len;
            } else {
                out += "\\ufffd";
                ++i;
            }
        }
    }
    return out + "\"";
}

// Names a line (or NUL) each; empty ones are passed over.
bool ReadNames(const std::string& from, bool nul, std::vector<std::string>* names, std::string* error) {
    if (from != STANDARD_INPUT && KindOf(from) == PathKind::Directory) {
        *error = "is a folder";
        return false;
    }
    std::FILE* f = from == STANDARD_INPUT ? stdin : std::fopen(from.c_str(), "rb");
    if (!f) {
        *error = SystemError(errno);
        return false;
    }
    const char end = nul ? '\0' : '\n';
    std::string name;
    int c;
    while ((c = std::getc(f)) != EOF) {
        if (c != end) {
            name += static_cast<char>(c);
            continue;
        }
        if (!name.empty()) names->push_back(name);
        name.clear();
    }
    if (!name.empty()) names->push_back(name);
    const bool failed = std::ferror(f) != 0;
    if (f != stdin) std::fclose(f);
    if (failed) *error = "cannot be read to its end";
    return !failed;
}

std::string Clock(double seconds) {
    long s = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    char b[32];
    if (s >= 3600) std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(b, sizeof b, "%ld:%02ld", s / 60, s % 60);
    return b;
}

// A whole small file written under a temporary name beside it and renamed into place.
bool WriteWholeFile(const std::string& path, const std::string& bytes, bool replace, std::string* error) {
    const std::string temporary = Dirname(path) + "/.viro-convert-" + std::to_string(ProcessId()) + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wbx");
    if (!f) {
        *error = SystemError(errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) written = false;
    if (!written) *error = "the file cannot be written in full";
    if (written && RenameFile(temporary, path, replace, error)) return true;
    RemoveFile(temporary);
    return false;
}

bool ReadTable(const std::string& path, DacTable* table) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char extra;
    const bool whole = std::fread(table->data(), 1, table->size(), f) == table->size() && std::fread(&extra, 1, 1, f) == 0;
    std::fclose(f);
    return whole;
}

struct Run {
    const ConvertOptions& options;
    DacTable table{};  // the palette file's colours, for each worker's viro.dac
    std::vector<Picture> pictures;
    Place place = Place::Beside;
    std::string folder;          // Place::Folder: the output folder
    std::string common;          // --keep-tree: the pictures' common folder
    std::string input_folder;    // holds standard input's picture while the run lasts
    std::FILE* says = stdout;    // lines a picture, the summary; standard error when the output is standard output
    bool terminal = false;
    bool progress_shown = false;
    int converted = 0, skipped = 0, failed = 0, finished = 0, to_convert = 0;
    std::string current;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    explicit Run(const ConvertOptions& o) : options(o) {}

    void ClearProgress() {
        if (!progress_shown) return;
        std::fputs("\r\033[K", says);
        std::fflush(says);
        progress_shown = false;
    }

    void ShowProgress() {
        if (!terminal || options.quiet || options.json) return;
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int done = converted + skipped + failed;
        std::string left = finished > 0 ? Clock(elapsed / finished * (to_convert - finished)) : "?";
        char head[160];
        std::snprintf(head, sizeof head, "[%d/%zu] %s elapsed, %s left  ", done, pictures.size(),
                      Clock(elapsed).c_str(), left.c_str());
        std::string line = std::string(head) + current;
        size_t width = static_cast<size_t>(TerminalColumns(says == stdout ? 1 : 2));
        if (width > 1 && line.size() > width - 1) line.resize(width - 1);
        std::fputs("\r\033[K", says);
        std::fputs(line.c_str(), says);
        std::fflush(says);
        progress_shown = true;
    }

    void Json(const Picture& p) {
        const char* status = p.state == State::Converted ? "converted" : p.state == State::Skipped ? "skipped" : "failed";
        std::fprintf(says, "{\"input\": %s, \"output\": %s, \"status\": \"%s\", \"reason\": %s, \"milliseconds\": %ld}\n",
                     JsonString(p.given).c_str(), JsonString(p.target).c_str(), status, JsonString(p.reason).c_str(),
                     p.milliseconds);
        std::fflush(says);
    }

    void Report(Picture& p) {
        if (p.state == State::Converted) ++converted;
        if (p.state == State::Skipped) ++skipped;
        if (p.state == State::Failed) ++failed;
        ClearProgress();
        const std::string target = p.target == STANDARD_INPUT ? "standard output" : p.target;
        if (p.state == State::Failed) {
            std::fprintf(stderr, "viro-convert: %s: %s\n", p.given.c_str(), p.reason.c_str());
            std::fflush(stderr);
        }
        if (options.json) {
            Json(p);
        } else if (!options.quiet && p.state != State::Failed && (!terminal || p.state == State::Skipped)) {
            if (p.state == State::Converted) std::fprintf(says, "%s -> %s\n", p.given.c_str(), target.c_str());
            else std::fprintf(says, "%s: skipped, %s\n", p.given.c_str(), p.reason.c_str());
            std::fflush(says);
        }
        ShowProgress();
    }

    void Fail(Picture& p, const std::string& reason) {
        p.state = State::Failed;
        p.reason = reason;
        Report(p);
    }
};

// What planning has seen so far: every input by its identity on the disk (all of them before
// any output is planned), every output by its folder's real path, each folder's real path once.
struct Planning {
    std::map<FileId, size_t> inputs;
    std::map<std::string, size_t> outputs;
    std::map<std::string, std::string> real_folders;

    // Folders of an output that are not made yet are seen as written.
    const std::string& RealFolder(const std::string& dir) {
        auto at = real_folders.find(dir);
        if (at == real_folders.end()) {
            std::string real = AbsolutePath(dir);
            at = real_folders.emplace(dir, real.empty() ? LexicalAbsolute(dir) : real).first;
        }
        return at->second;
    }
};

// The picture itself: there, a regular file, readable. A reason is kept, reported in order.
void CheckInput(Run& run, Picture& p, Planning& plan, size_t index) {
    auto fail = [&p](const std::string& reason) {
        p.state = State::Failed;
        p.reason = reason;
    };
    if (p.given == STANDARD_INPUT) {
        p.source = run.input_folder + "/" + CHILD_PICTURE;
    } else {
        PathKind kind = KindOf(p.given);
        if (kind == PathKind::Missing) return fail(SystemError(LastError()));
        if (kind == PathKind::Directory) return fail("is a folder (name its pictures, e.g. FOLDER/*)");
        if (kind != PathKind::File) return fail("not a regular file");
        if (!Readable(p.given)) return fail(SystemError(LastError()));
        p.source = AbsolutePath(p.given);
        if (p.source.empty()) return fail(SystemError(LastError()));
    }
    if (!IdentifyFile(p.source, &p.id)) return fail(SystemError(LastError()));
    plan.inputs.emplace(p.id, index);
}

void PlanOutput(Run& run, Picture& p, Planning& plan, size_t index) {
    if (p.state == State::Failed) return run.Report(p);
    const ConvertOptions& o = run.options;
    if (run.place == Place::Output) {
        p.target = STANDARD_INPUT;
        ++run.to_convert;
        return;
    }
    if (run.place == Place::File) {
        p.target = o.output;
    } else {
        std::string name;
        if (!OutputNameFor(o, p.given, index, &name)) return run.Fail(p, "the name template '" + o.name_template + "' gives no file name");
        std::string dir = run.place == Place::Folder ? run.folder : Dirname(p.given);
        if (o.keep_tree && p.given != STANDARD_INPUT) {
            const std::string below = BelowFolder(LexicalAbsolute(Dirname(p.given)), run.common);
            if (!below.empty()) dir += "/" + below;
        }
        p.target = run.place == Place::Beside && p.given.find('/') == std::string::npos ? name : dir + "/" + name;
    }

    // An output is never one of the inputs, under any name, whatever --force says.
    FileId out;
    if (IdentifyFile(p.target, &out)) {
        if (out == p.id)
            return run.Fail(p, "the output " + p.target + " would replace the picture (--output names another folder)");
        auto input = plan.inputs.find(out);
        if (input != plan.inputs.end())
            return run.Fail(p, "the output " + p.target + " would replace the picture " + run.pictures[input->second].given);
    }
    std::string why;
    if (!WriteTarget(p.target, &p.write_to, &why)) return run.Fail(p, "the output " + p.target + " " + why);
    auto [at, fresh] = plan.outputs.emplace(plan.RealFolder(Dirname(p.write_to)) + "/" + Basename(p.write_to), index);
    if (!fresh) return run.Fail(p, "the output " + p.target + " is also " + run.pictures[at->second].given + "'s");
    const PathKind target = KindOf(p.write_to);
    if (target != PathKind::Missing && !o.force) {
        p.state = State::Skipped;
        p.reason = p.target + " exists (--force replaces it)";
        return run.Report(p);
    }
    if (target == PathKind::Directory) return run.Fail(p, "the output " + p.target + " is a folder");
    ++run.to_convert;
}

constexpr const char* WORK_FOLDER_PREFIX = ".viro-convert-";

// What a worker's folder may hold: the picture's link, the console, the colour table, an
// output, and the engine's own temporaries.
bool WorkerFile(const char* name) {
    const std::string n = name;
    if (n == CHILD_PICTURE || n == CHILD_LOG || n == CHILD_DAC) return true;
    for (OutputKind k : {OutputKind::Png, OutputKind::Gif, OutputKind::Pcx, OutputKind::Pik})
        if (n == ChildOutputName(k)) return true;
    const bool temporary = n.size() > 10 && (n.compare(n.size() - 4, 4, ".$$$") == 0 || n.compare(n.size() - 4, 4, ".tmp") == 0);
    return n.rfind(".viro-", 0) == 0 && temporary;
}

// All of from into to; false when a read or a write fails.
bool CopyStream(std::FILE* from, std::FILE* to) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        if (std::fwrite(buffer, 1, n, to) != n) return false;
    return !std::ferror(from);
}

// The made file's bytes on standard output.
bool CopyToOutput(const std::string& made, std::string* error) {
    std::FILE* f = std::fopen(made.c_str(), "rb");
    if (!f) {
        *error = SystemError(errno);
        return false;
    }
    bool written = CopyStream(f, stdout);
    const int write_error = errno;
    std::fclose(f);
    if (written && std::fflush(stdout) == 0) return true;
    *error = SystemError(written ? errno : write_error);
    return false;
}

bool Launch(Run& run, Picture& p, int serial) {
    const ConvertOptions& o = run.options;
    std::string error;
    const bool to_output = p.target == STANDARD_INPUT;
    const std::string beside = to_output ? TemporaryFolder() : Dirname(p.write_to);
    if (!to_output && !MakeDirectories(beside, &error)) {
        run.Fail(p, "cannot make the folder " + beside + ": " + error);
        return false;
    }
    p.work_dir = beside + "/" + WORK_FOLDER_PREFIX + std::to_string(ProcessId()) + "-" + std::to_string(serial);
    if (!MakeDirectory(p.work_dir, &error)) {
        p.work_dir.clear();
        run.Fail(p, "cannot make a work folder beside " + p.target + ": " + error);
        return false;
    }
    bool linked = MakeLink(p.source, p.work_dir + "/" + CHILD_PICTURE, &error);
    if (linked && !o.palette.empty()) {
        const std::string table(run.table.begin(), run.table.end());
        linked = WriteWholeFile(p.work_dir + "/" + CHILD_DAC, table, false, &error);
        if (!linked) error = "cannot write the colour table beside " + p.target + ": " + error;
    }
    if (!linked) {
        RemoveTree(p.work_dir);
        p.work_dir.clear();
        run.Fail(p, error);
        return false;
    }
    p.child = ChildConversionFor(o, p.work_dir);
    std::string log = p.work_dir + "/" + CHILD_LOG;
    p.worker = StartChild(RunChildConversion, &p.child, log.c_str(), &error);
    if (p.worker < 0) {
        RemoveTree(p.work_dir);
        p.work_dir.clear();
        run.Fail(p, "cannot start a worker: " + error);
        return false;
    }
    p.state = State::Running;
    p.started = std::chrono::steady_clock::now();
    run.current = p.given;
    run.ShowProgress();
    return true;
}

void Finish(Run& run, Picture& p, int code, int signal_number) {
    ++run.finished;
    const std::string made = p.work_dir + "/" + ChildOutputName(p.child.kind);
    std::string error, why;
    p.milliseconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - p.started).count());
    if (code == 0 && KindOf(made) == PathKind::File) {
        if (p.target == STANDARD_INPUT) {
            if (CopyToOutput(made, &error)) p.state = State::Converted;
            else {
                p.state = State::Failed;
                p.reason = "cannot write standard output: " + error;
            }
        } else if (!WriteTarget(p.target, &p.write_to, &why)) {
            // A link put in the output's place meanwhile: the rule holds at the rename too.
            p.state = State::Failed;
            p.reason = "the output " + p.target + " " + why;
        } else if (RenameFile(made, p.write_to, run.options.force, &error)) {
            p.state = State::Converted;
            const ConvertOptions& o = run.options;
            DacTable saved;
            std::string table;
            if (!o.save_palette.empty()) {
                if (!ReadTable(p.work_dir + "/" + CHILD_DAC, &saved)) p.reason = "no colour table was saved";
                else if (!WriteTarget(o.save_palette, &table, &why))
                    p.reason = "the colour table " + o.save_palette + " " + why;
                else if (!WriteWholeFile(table, PaletteFileBytes(o.save_format, saved), true, &error))
                    p.reason = "the palette cannot be saved as " + o.save_palette + ": " + error;
                if (!p.reason.empty()) p.state = State::Failed;
            }
        } else if (!run.options.force && KindOf(p.target) != PathKind::Missing) {
            p.state = State::Skipped;
            p.reason = p.target + " appeared meanwhile (--force replaces it)";
        } else {
            p.state = State::Failed;
            p.reason = "cannot write " + p.target + ": " + error;
        }
    } else {
        p.state = State::Failed;
        const std::string log = p.work_dir + "/" + CHILD_LOG;
        const std::string engine =
            EngineReason(log, p.work_dir, AbsolutePath(Dirname(p.write_to.empty() ? p.work_dir : p.write_to)));
        p.reason = FailureReason(code, signal_number, Interrupted(), BatchEnding(p.work_dir), LastMessage(log), engine);
    }
    RemoveTree(p.work_dir);
    p.work_dir.clear();
    p.worker = -1;
    run.Report(p);
}

// Where the outputs go, from --output and the pictures named; false with *error for a usage
// error.
bool ChoosePlace(const ConvertOptions& o, const std::vector<std::string>& pictures, Place* place, std::string* error) {
    const bool from_input = std::find(pictures.begin(), pictures.end(), STANDARD_INPUT) != pictures.end();
    const size_t n = pictures.size();
    if (o.output == STANDARD_INPUT || (o.output.empty() && from_input)) {
        if (n != 1) {
            *error = o.output.empty() ? "the picture from standard input needs --output (a folder, a file, or -)"
                                      : "--output - writes one picture to standard output, but " + std::to_string(n) +
                                            " are given";
            return false;
        }
        *place = Place::Output;
    } else if (o.output.empty()) {
        *place = Place::Beside;
    } else if (o.output.back() == '/' || KindOf(o.output) == PathKind::Directory ||
               Basename(o.output).find('.') == std::string::npos) {
        *place = Place::Folder;
    } else {
        if (n > 1) {
            *error = "--output " + o.output + " names one file, but " + std::to_string(n) +
                     " pictures are given (end a folder's name with /)";
            return false;
        }
        *place = Place::File;
    }
    if (*place == Place::Output && IsTerminal(1)) {
        *error = "standard output is a terminal: send it to a file or a program, or name the output with --output";
        return false;
    }
    if ((*place == Place::Output || *place == Place::File) && !o.name_template.empty()) {
        *error = "--name names outputs in a folder or beside their pictures, not --output " + o.output;
        return false;
    }
    if (!o.save_palette.empty() && n > 1) {
        *error = o.save_option + " takes one picture: each picture has its own colour table";
        return false;
    }
    return true;
}

// Standard input's picture kept in a folder of the run's own, for the worker to open.
bool SaveStandardInput(Run& run, std::string* error) {
    const std::string folder = TemporaryFolder() + "/.viro-convert-" + std::to_string(ProcessId()) + "-input";
    if (!MakeDirectory(folder, error)) return false;
    run.input_folder = folder;
    const std::string path = folder + "/" + CHILD_PICTURE;
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) {
        *error = SystemError(errno);
        return false;
    }
    bool written = CopyStream(stdin, f);
    if (std::ferror(stdin)) *error = "standard input cannot be read";
    else if (!written) *error = "cannot keep it in " + folder + ": " + SystemError(errno);
    if (std::fclose(f) != 0 && written) {
        *error = "cannot keep it in " + folder + ": " + SystemError(errno);
        written = false;
    }
    return written;
}

int Usage(const std::string& error) {
    std::fprintf(stderr, "viro-convert: %s\nTry 'viro-convert --help' for more information.\n", error.c_str());
    return CONVERT_USAGE;
}

}  // namespace

int RunConversions(const ConvertOptions& o) {
    Run run(o);
    if (!o.quiet)
        for (const std::string& w : o.warnings) std::fprintf(stderr, "viro-convert: warning: %s\n", w.c_str());

    std::vector<std::string> names = o.pictures;
    const bool picture_from_input = std::find(names.begin(), names.end(), STANDARD_INPUT) != names.end();
    if ((picture_from_input || o.files_from == STANDARD_INPUT) && IsTerminal(0))
        return Usage(std::string("standard input is a terminal: send ") +
                     (picture_from_input ? "the picture" : "the names") + " to it from a file or a program");
    if (!o.files_from.empty()) {
        std::string error;
        std::vector<std::string> listed;
        if (!ReadNames(o.files_from, o.null_names, &listed, &error)) {
            const std::string from = o.files_from == STANDARD_INPUT ? "standard input" : o.files_from;
            std::fprintf(stderr, "viro-convert: cannot read the names in %s: %s\n", from.c_str(), error.c_str());
            return CONVERT_FAILED;
        }
        // A listed name is a file's, "-" too.
        for (std::string& name : listed) names.push_back(name == STANDARD_INPUT ? "./-" : name);
    }
    std::string place_error;
    if (!ChoosePlace(o, names, &run.place, &place_error)) return Usage(place_error);
    if (run.place == Place::Output) {
        // The picture goes to standard output: what is said goes to standard error, and a reader
        // that goes away is told as a failed write, not by a signal.
        run.says = stderr;
        IgnoreBrokenPipe();
    }
    run.terminal = IsTerminal(run.says == stdout ? 1 : 2);
    CatchInterrupts();

    // A palette named on the command line must be there to load, and whole; one to save must not
    // replace an existing file unasked.
    if (!o.palette.empty()) {
        if (KindOf(o.palette) != PathKind::File || !Readable(o.palette)) {
            std::fprintf(stderr, "viro-convert: cannot read the colour table %s\n", o.palette.c_str());
            return CONVERT_FAILED;
        }
        std::string error, note;
        if (!ReadPaletteFile(o.palette, o.palette_format, &run.table, &error, &note)) {
            std::fprintf(stderr, "viro-convert: %s: %s\n", o.palette.c_str(), error.c_str());
            return CONVERT_USAGE;
        }
        if (!note.empty()) std::fprintf(stderr, "viro-convert: %s: %s\n", o.palette.c_str(), note.c_str());
    }
    if (!o.save_palette.empty() && KindOf(o.save_palette) != PathKind::Missing && !o.force) {
        std::fprintf(stderr, "viro-convert: the colour table %s exists (--force replaces it)\n", o.save_palette.c_str());
        return CONVERT_FAILED;
    }
    std::string table, why;
    if (!o.save_palette.empty() && !WriteTarget(o.save_palette, &table, &why)) {
        std::fprintf(stderr, "viro-convert: the colour table %s %s\n", o.save_palette.c_str(), why.c_str());
        return CONVERT_FAILED;
    }

    if (std::find(names.begin(), names.end(), STANDARD_INPUT) != names.end()) {
        std::string error;
        if (!SaveStandardInput(run, &error)) {
            std::fprintf(stderr, "viro-convert: -: %s\n", error.c_str());
            if (!run.input_folder.empty()) RemoveTree(run.input_folder);
            return CONVERT_FAILED;
        }
    }
    if (run.place == Place::Folder) {
        run.folder = o.output;
        while (run.folder.size() > 1 && run.folder.back() == '/') run.folder.pop_back();
        std::string error;
        if (!MakeDirectories(run.folder, &error)) {
            std::fprintf(stderr, "viro-convert: cannot make the output folder %s: %s\n", o.output.c_str(), error.c_str());
            if (!run.input_folder.empty()) RemoveTree(run.input_folder);
            return CONVERT_FAILED;
        }
    }
    if (o.keep_tree) {
        std::vector<std::string> folders;
        for (const std::string& name : names)
            if (name != STANDARD_INPUT) folders.push_back(LexicalAbsolute(Dirname(name)));
        run.common = CommonFolder(folders);
    }

    // The whole command line is planned before anything is converted.
    run.pictures.resize(names.size());
    Planning plan;
    for (size_t i = 0; i < names.size(); ++i) {
        run.pictures[i].given = names[i];
        CheckInput(run, run.pictures[i], plan, i);
    }
    for (size_t i = 0; i < names.size(); ++i) PlanOutput(run, run.pictures[i], plan, i);
    // Worker folders a killed converter left in these output folders go now.
    std::set<std::string> folders;
    for (const Picture& p : run.pictures)
        if (!p.write_to.empty()) folders.insert(Dirname(p.write_to));
    for (const std::string& f : folders) RemoveStaleWorkFolders(f, WORK_FOLDER_PREFIX, WorkerFile);

    const int jobs = o.jobs > 0 ? o.jobs : ProcessorCount();
    int running = 0, serial = 0;
    size_t next = 0;
    for (;;) {
        while (running < jobs && !Interrupted()) {
            while (next < run.pictures.size() && run.pictures[next].state != State::Waiting) ++next;
            if (next == run.pictures.size()) break;
            if (Launch(run, run.pictures[next], ++serial)) ++running;
        }
        if (running == 0) break;
        int code = 0, signal_number = 0;
        long id = WaitChild(&code, &signal_number);
        if (id < 0) {
            const bool signalled = LastError() == EINTR;
            if (Interrupted())
                for (Picture& p : run.pictures)
                    if (p.state == State::Running) StopChild(p.worker);
            if (signalled) continue;
            break;
        }
        for (Picture& p : run.pictures)
            if (p.state == State::Running && p.worker == id) {
                --running;
                Finish(run, p, code, signal_number);
                break;
            }
    }
    run.ClearProgress();
    if (!run.input_folder.empty()) RemoveTree(run.input_folder);
    if (Interrupted()) {
        std::fprintf(stderr, "viro-convert: interrupted; %d converted, %d skipped, %d failed, %zu not done\n",
                     run.converted, run.skipped, run.failed,
                     run.pictures.size() - static_cast<size_t>(run.converted + run.skipped + run.failed));
        return CONVERT_FAILED;
    }
    if (!o.quiet && !o.json)
        std::fprintf(run.says, "%d converted, %d skipped, %d failed\n", run.converted, run.skipped, run.failed);
    return run.failed > 0 ? CONVERT_FAILED : CONVERT_OK;
}
