// picture.h - pictures of vessels: their meshes placed group by group and vessel by
// vessel, seen from a camera, with filled faces shaded by the Sun's direction, hidden
// faces removed (far faces drawn first) and the Earth behind them; written as SVG and PNG.
// It knows meshes and textures, no module and nothing of the world (scene.h builds a
// scene from the world).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host/mesh.h"

namespace hostsim {
namespace tools {

/// A texture's texels, rows top first, four bytes each (red, green, blue, alpha).
struct TextureImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
/// Reads an uncompressed DDS texture (24 or 32 bits a texel) from memory; name is used
/// in errors. Throws Error for anything else (compressed, truncated, too large).
TextureImage ParseDdsTexture(const char* data, std::size_t size, const std::string& name);
/// Reads an uncompressed DDS texture file; throws Error.
TextureImage ReadDdsTexture(const std::string& path);

/// One mesh placed in the world.
struct PlacedMesh {
    const Mesh* mesh = nullptr;                 ///< not owned
    std::vector<const TextureImage*> textures;  ///< texture j of a group is textures[j - 1]; null: none
    std::vector<GroupTransform> groups;         ///< mesh-frame transform of group i (missing: none)
    VECTOR3 offset{0, 0, 0};                    ///< the mesh's origin in the vessel frame, m
    VECTOR3 pos{0, 0, 0};                       ///< the vessel's global position, m
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};     ///< the vessel's attitude (vessel frame to global)
    double sunlit = 1.0;                        ///< the part of the Sun's disc it sees, 0 to 1
};

/// A vessel drawn without a mesh: a mark at its centre and its name.
struct PictureMark {
    VECTOR3 pos{0, 0, 0};  ///< global, m
    std::string label;
};

/// Everything a picture shows.
struct Scene {
    std::vector<PlacedMesh> meshes;
    std::vector<PictureMark> marks;
    VECTOR3 sunDir{1, 0, 0};  ///< global unit vector toward the Sun
    bool hasEarth = false;
    VECTOR3 earthCentre{0, 0, 0};  ///< global, m
    double earthRadius = 0.0;      ///< m
};

/// Where the picture is seen from (global frame, m); an orthographic picture fits the
/// scene into itself.
struct Camera {
    VECTOR3 position{0, 0, -10};
    VECTOR3 target{0, 0, 0};
    VECTOR3 up{0, 1, 0};        ///< toward the top of the picture
    bool perspective = false;
    double fovDeg = 40.0;       ///< perspective: from the top of the picture to its bottom
};

/// The centre and radius of a scene's meshes and marks (not the Earth), global, m.
void SceneBounds(const Scene& scene, VECTOR3& centre, double& radius);

/// The names of the views NamedCamera places, in order.
const std::vector<std::string>& NamedViews();
/// Places a camera for a named view of the scene round centre (global), its directions
/// taken in frame (a vessel's attitude): "side" from +x, "top" from +y (its +z up the
/// picture), "front" from +z, "sun" from the Sun; far enough to show the whole scene.
/// The camera's projection and field of view are kept. False for an unknown name.
bool NamedCamera(const std::string& name, const Scene& scene, const VECTOR3& centre, const MATRIX3& frame,
                 Camera& camera);

/// The picture's size in pixels and its caption (may be empty).
struct PictureFormat {
    int width = 1200, height = 800;
    std::string caption;
};

/// The picture as SVG text.
std::string PictureSvg(const Scene& scene, const Camera& camera, const PictureFormat& format);
/// The picture as PNG bytes.
std::string PicturePng(const Scene& scene, const Camera& camera, const PictureFormat& format);
/// The picture's pixels, rows top first, each 0xRRGGBB.
std::vector<std::uint32_t> PicturePixels(const Scene& scene, const Camera& camera, const PictureFormat& format);

}  // namespace tools
}  // namespace hostsim
