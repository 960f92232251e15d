// run_view.h - the run viewer's writer: what the array recorder kept (the samples' dates,
// the Sun, every vessel's pose, animation states and rig, the power of the array
// segments), the vessels' meshes from their mesh files, all written as the data of one
// self-contained HTML page, the viewer template of hostsim/tools/viewer/.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host/mesh.h"
#include "hostsim/tools/picture.h"
#include "hostsim/tools/record.h"

namespace hostsim {
namespace tools {

/// A vessel's mesh by the name its module handed AddMesh: the mesh, or null when there is
/// no such file. Throws Error for a file that cannot be read or is malformed.
using MeshSource = std::function<const Mesh*(const std::string& name)>;

/// A texture by the name a mesh lists it under: its texels, or null when there is none
/// that can be read (its groups are then drawn in their material's colour).
using TextureSource = std::function<const TextureImage*(const std::string& name)>;

/// The mesh files of a world, found in its mesh folders as its vessels' meshes are
/// (World::FindMeshFile) and read once until it is cleared (World::MeshFile).
MeshSource MeshFilesOf(World& w);

/// A written viewer page.
struct RunView {
    std::string page;                  ///< the whole HTML page
    std::vector<std::string> missing;  ///< the mesh names that have no file (their vessels show a mark)
};

/// The page of what a recorder holds (it must hold samples), with the meshes and the
/// textures they list: its title (empty: the page's own), the vessel the camera follows
/// first (a name; none or unknown: the first vessel).
RunView WriteRunView(const ArrayRecorder& recorder, const MeshSource& meshes, const TextureSource& textures,
                     const std::string& title, const std::string& focus);

/// A page: the template with its one data marker replaced by the data (JSON text), every
/// "<" written as \u003c so that nothing in it can end the script element it stands in.
/// Throws Error when the template does not hold the marker exactly once.
std::string AssemblePage(std::string_view page_template, const std::string& json);

/// The viewer template, built and embedded with hostsim.
std::string_view ViewerTemplate();

}  // namespace tools
}  // namespace hostsim
