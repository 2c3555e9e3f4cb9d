#include "cli/convert_one.h"

#include <cstdio>

#include "cli/convert_child.h"
#include "cli/convert_plan.h"
#include "cli/convert_run.h"
#include "platform/checksum.h"
#include "platform/process.h"

namespace {

ParseResult Parse(const std::vector<std::string>& args, ConvertOptions* options, std::string* error) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseConvertOptions(static_cast<int>(copy.size()), argv.data(), options, error);
}

ChildConversion child;  // lives until the engine ends the run
std::string picture_run;  // the picture and kind of this instance's run
OutputKind kind_run = OutputKind::Png;

}  // namespace

std::string OneWorkFolder(const std::string& picture) { return Dirname(picture) + "/.viro-convert-one"; }

int ConvertOne(int argc, char** argv, bool console_to_log) {
    ConvertOptions o;
    std::string error;
    ParseResult parsed = Parse(std::vector<std::string>(argv, argv + argc), &o, &error);
    if (parsed == ParseResult::Run && o.pictures.size() != 1) error = "one picture at a time";
    else if (parsed == ParseResult::Run && (!o.palette.empty() || !o.save_palette.empty()))
        error = "colour tables are not offered here";
    else if (parsed != ParseResult::Run && error.empty()) error = "no conversion asked for";
    if (!error.empty()) {
        std::fprintf(stderr, "viro-convert: %s\n", error.c_str());
        return CONVERT_USAGE;
    }
    const std::string& picture = o.pictures[0];
    picture_run = picture;
    kind_run = o.kind;
    const std::string dir = OneWorkFolder(picture);
    RemoveTree(dir);
    if (!MakeDirectory(dir, &error) || !MakeLink(AbsolutePath(picture), dir + "/" + CHILD_PICTURE, &error)) {
        std::fprintf(stderr, "viro-convert: %s: %s\n", picture.c_str(), error.c_str());
        return CONVERT_FAILED;
    }
    if (console_to_log) {
        const std::string log = dir + "/" + CHILD_LOG;
        std::fflush(stdout);
        std::fflush(stderr);
        if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) return CONVERT_FAILED;
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
    child = ChildConversionFor(o, dir);
    return RunChildConversion(&child);
}

OneOutcome ConvertOneOutcome(const std::string& picture, OutputKind kind, int code, int signal_number) {
    std::fflush(stdout);
    std::fflush(stderr);
    OneOutcome out;
    const std::string dir = OneWorkFolder(picture);
    const std::string made = dir + "/" + ChildOutputName(kind);
    if (code == 0 && KindOf(made) == PathKind::File && FileCrc32(made, &out.crc, &out.size)) {
        out.converted = true;
        out.output = made;
    } else {
        const std::string log = dir + "/" + CHILD_LOG;
        out.reason =
            FailureReason(code, signal_number, false, BatchEnding(dir), LastMessage(log),
                          EngineReason(log, dir, Dirname(picture)));
    }
    return out;
}

OneOutcome ConvertOneOutcome(int code) {
    if (picture_run.empty()) {
        OneOutcome out;
        out.reason = FailureReason(code, 0, false, std::string(), std::string(), std::string());
        return out;
    }
    return ConvertOneOutcome(picture_run, kind_run, code, 0);
}

std::string PlanForPage(const std::vector<std::string>& args) {
    ConvertOptions o;
    std::string error;
    ParseResult parsed = Parse(args, &o, &error);
    if (parsed != ParseResult::Run) return "usage\t" + (error.empty() ? std::string("no conversion asked for") : error) + "\n";
    DistinctNames d = DistinctOutputNames(o);
    std::string plan = "ok\n";
    for (size_t i = 0; i < d.names.size(); ++i) plan += d.names[i] + (d.renamed[i] ? "\t1\t" : "\t0\t") + d.own[i] + "\n";
    return plan;
}
