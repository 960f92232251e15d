// script.cpp - fuzz target: hostsim's script reader and runner (ScriptRunner::RunText)
// on the input as a script, in a world of the project's classes and plug-ins, with text
// output, or JSON (one input in 7, by its length) and a trace (one in 11). The files it
// writes go to a folder of the process's own, emptied after every input; an input that
// might write below another folder (a line with a '/' and a word of a command that
// writes) is passed over, and so is one that asks for a picture of a chosen size (a line
// with "view" and "size": up to 8192 pixels each way, too slow for a fuzzer's input; the
// default size is drawn). Invariants: no run crashes, and the world the script leaves
// saves a scenario that loads back, from then on stably.
#include <filesystem>
#include <ostream>
#include <streambuf>

#include "FuzzKit.h"
#include "hostsim/runner/script.h"
#include "hostsim/tools/record.h"

namespace {

/// A stream buffer that takes every character and keeps none.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

constexpr long long kMaxFrames = 500;  ///< frames one command may run here (the run stays short)

/// True when a line of the script might name a file in another folder for a command that
/// writes one (save, svg and view pictures, the recorder's files), or might ask for a
/// picture of a chosen size: such a script is not run.
bool PassedOver(const std::string& text) {
    for (const std::string& line : fuzz::SplitLines(text)) {
        const bool view = line.find("view") != std::string::npos;
        if (view && line.find("size") != std::string::npos) return true;
        if (line.find('/') == std::string::npos) continue;
        for (const char* word : {"save", "svg", "record", "view"})
            if (line.find(word) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (PassedOver(text)) return 0;
    fuzz::SetUpWorld();
    hostsim::tools::TheRecorder().Stop();
    hostsim::tools::TheRecorder() = hostsim::tools::ArrayRecorder();
    hostsim::World& w = hostsim::TheWorld();
    const std::string out = fuzz::ScratchPath(".out");
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    hostsim::run::RunOptions options;
    options.outDir = out;
    options.json = size % 7 == 0;
    options.maxFrames = kMaxFrames;
    NullBuffer none;
    std::ostream sink(&none);
    {
        hostsim::run::ScriptRunner runner(w, options, sink, sink);
        if (size % 11 == 0) w.SetTrace([&runner](const std::string& l) { runner.TraceLine(l); });
        w.SetWarnings([&runner](const std::string& l) { runner.WarningLine(l); });
        runner.RunText("fuzz.hss", text);
        w.SetTrace(nullptr);
        w.SetWarnings([](const std::string&) {});
    }
    hostsim::tools::TheRecorder().Stop();
    fuzz::Require(fuzz::UnstableSaveLoad(fuzz::WorldScenario()));
    std::filesystem::remove_all(out, ec);
    return 0;
}
