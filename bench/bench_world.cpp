// bench_world.cpp - the benchmarks' worlds.
#include "bench_world.h"

namespace bench {

namespace {
// Shared by every benchmark in the program, so it must be set before the first one reads it.
bool smoke = false;
}  // namespace

bool Smoke() { return smoke; }
void SetSmoke(bool s) { smoke = s; }

// Works on the host's single world, so Clear comes first and whatever an earlier benchmark left is
// gone before the bodies are placed.
hostsim::World& FreshWorld() {
    hostsim::World& w = hostsim::TheWorld();
    w.Clear();
    w.SetFolders({TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR, {}});
    w.PlaceEarth(_V(0, 0, 0));
    w.PlaceSun(_V(0, 0, kSunDistance));
    w.SetTimeAcceleration(1.0);
    w.Seed(12345);
    return w;
}

const std::vector<std::string>& OpenAndTracking() {
    static const std::vector<std::string> lines = {"AUTOSUN 1",    "DEPLOY 2",     "MOTORS 1 1", "SOLPAB 1 1 1",
                                                   "SOLPCD 1 1 1", "RAD 1 1"};
    return lines;
}

const hostsim::Vessel& Make(const std::string& name, const std::string& cls, const VECTOR3& pos, const MATRIX3& rot) {
    hostsim::World& w = hostsim::TheWorld();
    const hostsim::Vessel& v = w.CreateVessel(name, cls);
    // A vessel without a callback object (null) skips post-creation; the others get it before they
    // are placed.
    if (VESSEL2* cb = v.callbacks()) cb->clbkPostCreation();
    w.PlaceVessel(v, pos, rot);
    return v;
}

}  // namespace bench
