// bench_world.h - the worlds the benchmarks run in: the host's one world over the
// project's class files and plug-ins, and the vessels made in it.
#pragma once

#include <string>
#include <vector>

#include "hostsim/host/world.h"

namespace bench {

/// True in a smoke pass (--smoke): each benchmark runs once, briefly, and the long
/// preparations (the kernel's agreement check, the 10^5 earlier redraws) are cut short;
/// what it measures means nothing, it shows that every benchmark runs and agrees.
bool Smoke();
/// Sets the smoke pass (bench_main, before the benchmarks run).
void SetSmoke(bool smoke);

/// The Sun's distance from the Earth in the benchmarks' worlds, m.
constexpr double kSunDistance = 1.496e11;

/// The world emptied, finding the project's class files and plug-ins, the Earth at the
/// origin, the Sun placed along +z (an orbit in the x-y plane sees it from the side),
/// time acceleration 1, the random numbers from the host's seed.
hostsim::World& FreshWorld();

/// An array segment's lines: open, every stage deployed, sun tracking on.
const std::vector<std::string>& OpenAndTracking();

/// A vessel made as the host makes one (class caps, then post-creation), pinned at a
/// global position and attitude.
const hostsim::Vessel& Make(const std::string& name, const std::string& cls, const VECTOR3& pos,
                            const MATRIX3& rot = _M(1, 0, 0, 0, 1, 0, 0, 0, 1));

}  // namespace bench
