// scenario.cpp - fuzz target: hostsim's scenario reader (World::LoadScenario) on a file
// of the input's bytes, with the project's classes and plug-ins (display blocks of the
// array control display among them). Invariants: a load that fails names the file and
// leaves the world empty; a load that succeeds saves a scenario that loads back, from
// then on stably, without a number that is not finite.
#include "FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetUpWorld();
    hostsim::World& w = hostsim::TheWorld();
    const std::string path = fuzz::ScratchPath(".scn");
    if (!fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    try {
        w.LoadScenario(path);
    } catch (const hostsim::Error& e) {
        fuzz::Require(fuzz::UnnamedError(e.what(), path, true));
        if (w.VesselCount() != 0 || w.DisplayCount() != 0 || w.SimTime() != 0.0)
            fuzz::Require("a failed load leaves vessels, displays or time behind");
        return 0;
    }
    fuzz::Require(fuzz::UnstableSaveLoad(fuzz::WorldScenario()));
    return 0;
}
