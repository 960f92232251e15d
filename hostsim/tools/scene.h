// scene.h - the picture scene of the world: each vessel's meshes placed group by group
// by its animation states and its pose, the vessels without a mesh as marks, the Sun's
// direction and the Earth. It reads the world only through its read-only records.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostsim/host/world.h"
#include "hostsim/tools/picture.h"

namespace hostsim {

/// Finds a loaded mesh by the name a vessel gave it (AddMesh, MeshName), or null.
using MeshFinder = std::function<const LoadedMesh*(const std::string& meshName)>;
/// The picture scene of the given vessels (every vessel when the list is empty): each
/// vessel's meshes that find knows, every group placed by its present animation states
/// and the vessel's pose; a vessel with none of them as a mark; the Sun's direction and
/// the Earth.
Scene SceneOfWorld(const World& w, const std::vector<const Vessel*>& vessels, const MeshFinder& find);

}  // namespace hostsim
