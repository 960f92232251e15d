// scene.h - the picture scene of the world: each vessel's meshes placed group by group
// by its animation states and its pose, lit by the part of the Sun it sees, the vessels
// without a mesh as marks, the Sun's direction and the Earth; the textures the meshes
// name, from the Textures/ folder beside each mesh folder. It reads the world only
// through its read-only records.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/host/world.h"
#include "hostsim/tools/picture.h"

namespace hostsim {
namespace tools {

/// The textures meshes name, each read once, from texture folders in order.
class TextureShelf {
public:
    /// The texture folders of a world's mesh folders: Textures/ beside each.
    explicit TextureShelf(const HostFolders& folders);
    /// The texture of a name as a mesh lists it (backslashes read as "/"), or null when
    /// no folder holds a texture of that name that can be read.
    const TextureImage* Find(const std::string& name);

private:
    std::vector<std::string> folders_;
    std::map<std::string, std::unique_ptr<TextureImage>> read_;  ///< null: none readable
};

/// How a scene shows one mesh of a vessel.
struct ShownMesh {
    enum class As { Drawn, NoFile, Hidden } as = As::NoFile;  ///< Hidden: not seen from outside
    const Vessel* vessel = nullptr;
    std::size_t index = 0;      ///< mesh index
    std::size_t triangles = 0;  ///< drawn
};

/// The picture scene of the given vessels (every vessel when the list is empty): each
/// vessel's meshes that have a file and are seen from outside (MESHVIS_EXTERNAL), every
/// group placed by its present animation states and the vessel's pose; a vessel with
/// none of them as a mark; the Sun's direction and the Earth. Each mesh's part in it
/// goes to shown, when given.
Scene SceneOfWorld(const World& w, const std::vector<const Vessel*>& vessels, TextureShelf& textures,
                   std::vector<ShownMesh>* shown = nullptr);

/// Where a view of the world looks from: a named view, or a position and a target, in
/// the frame of the view's reference vessel (metres from its origin, along its axes).
struct ViewSpec {
    std::string named = "side";  ///< "side", "top", "front" or "sun"; empty: from and to
    VECTOR3 from{0, 0, 0};       ///< the camera's position, m
    bool hasTo = false;          ///< to holds the target; else the centre of the scene
    VECTOR3 to{0, 0, 0};         ///< the target, m
    bool perspective = false;    ///< else orthographic, fitted to the scene
    double fovDeg = 40.0;        ///< perspective: from the top of the picture to its bottom
};

/// The reference vessel of a view of these vessels (every vessel when the list is empty):
/// the first of them, else the focus vessel, else the first vessel; null when there is none.
const Vessel* ViewReference(const World& w, const std::vector<const Vessel*>& vessels);
/// The camera of a view of a scene, its directions and positions in the reference
/// vessel's frame (null: the global frame); false for an unknown named view.
bool ViewCamera(const Scene& scene, const Vessel* reference, const ViewSpec& spec, Camera& camera);

}  // namespace tools
}  // namespace hostsim
