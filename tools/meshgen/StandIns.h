// StandIns.h - the stand-in meshes of the truss segments and the robotic arm, laid out
// from the rigs and attachment points of the real plug-ins as the host creates them.
#pragma once

#include <map>
#include <string>

#include "hostsim/host/world.h"

namespace meshgen {

/// Empties the world (vessels, time) and points it at a root (its Config/) and a folder
/// of plug-ins.
void Reset(hostsim::World& w, const std::string& root, const std::string& moduleDir);

/// Every file of the stand-ins by its path below the simulator's folder
/// ("Meshes/KVT_TRS/kvt_trs34.msh", "Textures/..."), with its contents. Creates the
/// segments and the arm in w (emptied first), whose root holds Config/ and whose
/// module folder holds the plug-ins. Throws hostsim::Error or RigError.
std::map<std::string, std::string> MakeStandIns(hostsim::World& w, const std::string& root,
                                                const std::string& moduleDir);

}  // namespace meshgen
