#include "cli/convert_plan.h"

#include <cctype>
#include <cstdio>
#include <set>

#include "cli/convert_child.h"
#include "cli/convert_names.h"
#include "control/batch.h"
#include "platform/process.h"

std::string Basename(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Dirname(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Stem(const std::string& name) {
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Extension(const std::string& name) {
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

namespace {

std::string Folded(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool OutputNameFor(const ConvertOptions& o, const std::string& picture, size_t index, std::string* name) {
    const bool from_input = picture == STANDARD_INPUT;
    NameFields f;
    f.name = from_input ? STDIN_NAME : Stem(Basename(picture));
    f.ext = from_input ? "" : Extension(Basename(picture));
    f.dir = from_input ? "" : Basename(LexicalAbsolute(Dirname(picture)));
    f.mode = o.mode_name;
    f.n = index + 1;
    *name = o.name_template.empty() ? f.name : ExpandNameTemplate(o.name_template, f);
    const std::string last = Basename(*name);
    if (last.empty() || last == "." || last == "..") return false;
    *name += OutputExtension(o.kind);
    return true;
}

DistinctNames DistinctOutputNames(const ConvertOptions& o) {
    DistinctNames d;
    std::vector<std::string> names(o.pictures.size());
    std::set<std::string> own, taken;  // folded
    for (size_t i = 0; i < o.pictures.size(); ++i)
        if (OutputNameFor(o, o.pictures[i], i, &names[i])) own.insert(Folded(names[i]));
        else names[i].clear();
    for (const std::string& name : names) {
        std::string chosen = name;
        if (!name.empty() && taken.count(Folded(name))) {
            const std::string stem = Stem(name), ext = name.substr(stem.size());
            for (int n = 2;; ++n) {
                chosen = stem + "-" + std::to_string(n) + ext;
                if (!taken.count(Folded(chosen)) && !own.count(Folded(chosen))) break;
            }
        }
        taken.insert(Folded(chosen));
        d.names.push_back(chosen);
        d.own.push_back(name);
        d.renamed.push_back(chosen != name);
    }
    return d;
}

std::string LastMessage(const std::string& log) {
    std::FILE* f = std::fopen(log.c_str(), "rb");
    if (!f) return std::string();
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
        if (text.size() > 65536) text.erase(0, text.size() - 16384);
    }
    std::fclose(f);
    // The headless machine's own word on a question that got no key is not the engine's.
    for (size_t at; (at = text.find("key script exhausted")) != std::string::npos;) text.erase(at, 20);
    std::string best;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        bool words = false;
        for (char ch : line) words = words || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        if (words) best = line;
        start = end + 1;
    }
    auto filler = [](char ch) { return ch == ' ' || ch == '.'; };
    while (!best.empty() && filler(best.back())) best.pop_back();
    size_t first = 0;
    while (first < best.size() && filler(best[first])) ++first;
    return best.substr(first);
}

std::string EngineReason(const std::string& log, const std::string& work_dir, const std::string& folder) {
    std::FILE* f = std::fopen(log.c_str(), "rb");
    if (!f) return std::string();
    const std::string mark = std::string("viro: ") + CHILD_PICTURE + ": ";
    std::string reason;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string l = line;
        const size_t at = l.find(mark);
        if (at == std::string::npos) continue;
        reason = l.substr(at + mark.size());
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    }
    std::fclose(f);
    const std::string real = AbsolutePath(work_dir);
    for (const std::string& w : {real, work_dir}) {
        if (w.empty()) continue;
        for (size_t at; (at = reason.find(w)) != std::string::npos;) reason.replace(at, w.size(), folder);
    }
    return reason;
}

std::string BatchEnding(const std::string& work_dir) {
    std::string ending;
    if (std::FILE* f = std::fopen((work_dir + "/" + CHILD_ENDING).c_str(), "rb")) {
        char line[64];
        if (std::fgets(line, sizeof line, f)) ending = line;
        std::fclose(f);
    }
    while (!ending.empty() && (ending.back() == '\n' || ending.back() == '\r')) ending.pop_back();
    return ending;
}

std::string FailureReason(int code, int signal_number, bool interrupted, const std::string& ending,
                          const std::string& said, const std::string& engine) {
    const bool not_opened = ending == BatchEndName(BatchEnd::PICTURE_NOT_OPENED);
    std::string reason;
    if (signal_number != 0 && interrupted) reason = "interrupted";
    else if (signal_number != 0) reason = "the conversion crashed (signal " + std::to_string(signal_number) + ")";
    else if (code == 3) reason = "the conversion stopped at a question that waits for a key";
    else if (!engine.empty()) reason = engine;
    else if (not_opened) reason = "cannot open the picture (damaged, or not a Targa, PNG or JPEG file)";
    else if (code == 0 || code == 1) reason = "no output written";
    else reason = "the conversion ended with status " + std::to_string(code);
    // What the console said last tells a person which step wrote nothing (the disk, the writer).
    if (!said.empty() && signal_number == 0 && engine.empty() && !not_opened) reason += " (" + said + ")";
    return reason;
}
