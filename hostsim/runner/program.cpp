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

}  // namespace

int RunProgram(int argc, char** argv, std::vector<const std::vector<Command>*> extraCommands) {
    CLI::App app{"hostsim: the headless host. Loads the plug-in modules by name and runs a script."};
    const std::string program = ProgramFolder();
    std::string root = DefaultRoot(program), modules = DefaultModules(program), outDir = ".", script;
    std::vector<std::string> classDirs, meshDirs, plugins;
    bool json = false, trace = false, summary = false;
    std::uint64_t seed = 0;
    std::string scenario;
    double span = -1.0, step = -1.0;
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
    app.add_option("--out", outDir, "folder for the files a script writes (made when missing)")->capture_default_str();
    app.add_option("--plugin", plugins, "load a display-mode plug-in at start (repeatable)")->allow_extra_args(false);
    CLI::Option* seedOpt = app.add_option("--seed", seed, "seed of the random generator");
    app.add_flag("--trace", trace, "print every host call the modules make");
    app.add_option("--scenario", scenario,
                   "the scenario (a file, or a name looked up as load does) that replaces the script's "
                   "\"load SCENARIO main\"");
    app.add_option("--span", span, "simulated seconds that replace the span of the script's \"run SPAN [DT] main\"")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--step", step, "frame step (s) that replaces DT of the script's \"run SPAN [DT] main\"")
        ->check(CLI::PositiveNumber);
    app.add_flag("--summary", summary, "list the files the script wrote on standard error at the end");
    app.add_option("SCRIPT", script, "the script to run")->required()->check(CLI::ExistingFile);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }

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
    options.outDir = outDir;
    options.progress = isatty(STDERR_FILENO) != 0;
    if (!scenario.empty()) {
        // A file as given from the working folder, else a name that load finds below the
        // root or its Scenarios/ folder; neither: stop before anything runs.
        std::error_code fe;
        bool found = std::filesystem::is_regular_file(scenario, fe);
        if (found) {
            options.scenario = Absolute(scenario);
        } else {
            for (const char* dir : {"", "Scenarios/"})
                for (const char* ext : {"", ".scn"})
                    found = found || std::filesystem::is_regular_file(root + "/" + dir + scenario + ext, fe);
            options.scenario = scenario;
        }
        if (!found) {
            std::cerr << "hostsim: --scenario " << scenario << ": no such file or scenario\n";
            return 2;
        }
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
