// program.cpp - the hostsim program: reads its options, sets up the world and runs one
// script.
#include "hostsim/runner/program.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace hostsim {
namespace run {

namespace {

/// The folder of this program (from /proc/self/exe), or "." when it cannot be read.
std::string ProgramFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

/// An absolute form of a folder name, so that it does not depend on the root.
std::string Absolute(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dir, ec);
    return ec ? dir : p.lexically_normal().string();
}

/// True when a folder exists.
bool IsFolder(const std::string& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec);
}

/// The plug-in folder: Modules/ beside the program (a build tree), else the installed
/// plug-in folder when there is one (see docs/hostsim.md).
std::string DefaultModules(const std::string& program) {
    const std::string beside = program + "/Modules";
    const std::string installed = program + "/" HOSTSIM_INSTALLED_MODULES;
    return !IsFolder(beside) && IsFolder(installed) ? Absolute(installed) : beside;
}

/// The root: the working folder when it is a project root (it holds Config/Vessels/),
/// else the installed data folder when there is one, else the working folder.
std::string DefaultRoot(const std::string& program) {
    const std::string installed = program + "/" HOSTSIM_INSTALLED_DATA;
    return !IsFolder("Config/Vessels") && IsFolder(installed + "/Config/Vessels") ? Absolute(installed) : ".";
}

/// What --help shows after the options: examples and the exit statuses.
const char* const kHelpFooter = R"(Examples:
  hostsim Scenarios/truss-demo.hss
      runs the demo from the source tree (or an install's data folder)
  hostsim --out /tmp/long --span 20000 --summary Scenarios/truss-demo.hss
      flies the demo for 20000 s and lists the files it wrote
  hostsim --json --trace my-test.hss
      one JSON object a line, with every host call the modules make

Exit status:
  0  the script ran to its end
  1  a script line failed (standard error: FILE:LINE: message)
  2  bad options, a missing script or scenario, or a script without the "main" line an
     option replaces

The script language: docs/hostsim.md.)";

/// Reads an option's word as script words are read: a bad one stops the program with
/// "hostsim: --OPTION WORD: message" (exit status 2).
template <typename Read>
bool ReadOption(const char* option, const std::string& word, Read read) {
    try {
        read(word);
        return true;
    } catch (const ScriptError& e) {
        std::cerr << "hostsim: " << option << " " << word << ": " << e.what() << "\n";
        return false;
    }
}

}  // namespace

int RunProgram(int argc, char** argv, std::vector<const std::vector<Command>*> extraCommands) {
    CLI::App app{"hostsim: the headless host. Loads the plug-in modules by name and runs a script."};
    const std::string program = ProgramFolder();
    std::string root = DefaultRoot(program), modules = DefaultModules(program), outDir = ".", script;
    std::vector<std::string> classDirs, meshDirs, plugins;
    bool json = false, trace = false, summary = false, echo = false;
    std::uint64_t seed = 0;
    std::string scenario, seedWord, spanWord, stepWord;
    double span = -1.0, step = -1.0;
    app.footer(kHelpFooter);
    app.set_version_flag("--version", std::string("hostsim ") + HOSTSIM_VERSION);
    app.add_option("--root", root,
                   "folder that holds Config/Vessels/ and Scenarios/ (default: the working folder when it "
                   "holds Config/Vessels/, else the installed data folder)")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    app.add_option("--modules", modules, "folder of the plug-in modules")->capture_default_str();
    app.add_option("--classes", classDirs, "a further folder of class files (repeatable)")
        ->check(CLI::ExistingDirectory)
        ->allow_extra_args(false);
    app.add_option("--meshes", meshDirs, "a further folder of meshes, searched after <root>/Meshes/ (repeatable)")
        ->check(CLI::ExistingDirectory)
        ->allow_extra_args(false);
    app.add_flag("--json", json, "print one JSON object a line");
    app.add_flag("--echo", echo, "print each script line, as \"> LINE\", before what it prints (a transcript)");
    app.add_option("--out", outDir, "folder for the files a script writes (made when missing)")->capture_default_str();
    app.add_option("--plugin", plugins, "load a display-mode plug-in at start (repeatable)")->allow_extra_args(false);
    CLI::Option* seedOpt = app.add_option("--seed", seedWord, "seed of the random generator (0 to 2^64-1)");
    app.add_flag("--trace", trace, "print every host call the modules make");
    app.add_option("--scenario", scenario,
                   "the scenario (looked up as load does) that replaces the script's \"load SCENARIO main\"");
    CLI::Option* spanOpt = app.add_option(
        "--span", spanWord, "simulated seconds (0 or more) that replace the span of the script's \"run SPAN [DT] main\"");
    CLI::Option* stepOpt =
        app.add_option("--step", stepWord, "frame step (s, above 0) that replaces DT of the script's \"run SPAN [DT] main\"");
    app.add_flag("--summary", summary, "list the files the script wrote on standard error at the end");
    app.add_option("SCRIPT", script, "the script to run")->required()->check(CLI::ExistingFile);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    // The numbers of options are read as strictly as a script's words.
    bool optionsRead =
        (!seedOpt->count() || ReadOption("--seed", seedWord, [&](const std::string& w) { seed = ParseSeed(w); })) &&
        (!spanOpt->count() || ReadOption("--span", spanWord, [&](const std::string& w) {
             span = ParseNumber(w, "the time span");
             if (span < 0.0) throw ScriptError("the time span must not be negative");
         })) &&
        (!stepOpt->count() || ReadOption("--step", stepWord, [&](const std::string& w) {
             step = ParseNumber(w, "the frame step");
             if (!(step > 0.0)) throw ScriptError("the frame step must be above 0");
         }));
    if (!optionsRead) return 2;

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (!std::filesystem::is_directory(outDir, ec)) {
        std::cerr << "hostsim: --out " << outDir << ": cannot make the folder\n";
        return 2;
    }

    World& world = TheWorld();
    HostFolders folders{root, Absolute(modules), {}, {root + "/Meshes"}};
    for (const std::string& d : classDirs) folders.classes.push_back(Absolute(d));
    for (const std::string& d : meshDirs) folders.meshes.push_back(Absolute(d));
    world.SetFolders(std::move(folders));
    if (seedOpt->count()) world.Seed(seed);

    RunOptions options;
    options.extraCommands = std::move(extraCommands);
    options.json = json;
    options.echo = echo;
    options.outDir = outDir;
    options.progress = isatty(STDERR_FILENO) != 0;
    if (!scenario.empty()) {
        // Found before anything runs; the run then loads the very file.
        const std::string file = FindScenario(scenario, root, outDir);
        if (file.empty()) {
            std::cerr << "hostsim: --scenario " << scenario
                      << ": no such scenario (not in the working folder, below the root, its Scenarios/ or the output "
                         "folder)\n";
            return 2;
        }
        options.scenario = Absolute(file);
    }
    options.span = span;
    options.step = step;
    ScriptRunner runner(world, options, std::cout, std::cerr);
    // The world hands its trace and warnings to the runner while it lives.
    struct RunnerSinks {
        World& world;
        ~RunnerSinks() {
            world.SetTrace(nullptr);
            world.SetWarnings(nullptr);
        }
    } sinks{world};
    if (trace) world.SetTrace([&runner](const std::string& line) { runner.TraceLine(line); });
    world.SetWarnings([&runner](const std::string& line) { runner.WarningLine(line); });
    for (const std::string& p : plugins) {
        try {
            world.LoadPlugin(p);
        } catch (const std::exception& e) {
            std::cerr << "hostsim: --plugin " << p << ": " << e.what() << "\n";
            return 2;
        }
    }
    int status = runner.RunFile(script);
    if (summary && !runner.Written().empty()) {
        std::cerr << "hostsim: " << (status == 0 ? "wrote" : "wrote before it stopped") << " into "
                  << Absolute(outDir) << ":\n";
        for (const WrittenFile& f : runner.Written()) {
            std::string name = Absolute(f.path);
            std::string folder = Absolute(outDir) + "/";
            if (name.compare(0, folder.size(), folder) == 0) name.erase(0, folder.size());
            std::cerr << "  " << name << "  " << f.what << "\n";
        }
    }
    return status;
}

}  // namespace run
}  // namespace hostsim
