// mesh.h - the host's text mesh format (MSHX1): groups of vertices and triangles with a
// material and texture each, the material list and the texture list. Read from a file or
// a memory buffer with "file:line: message" errors, and written back in the same format.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "hostsim/host/world.h"

namespace hostsim {

/// One colour of a material: red, green, blue, alpha, each 0..1.
using MeshColour = std::array<double, 4>;

/// A material spec: its name and its four colours.
struct MeshMaterial {
    std::string name;
    MeshColour diffuse{1, 1, 1, 1};
    MeshColour ambient{1, 1, 1, 1};
    MeshColour specular{0, 0, 0, 1};
    double power = 0.0;  ///< specular power; 0 when the file gives none
    MeshColour emissive{0, 0, 0, 1};
};

/// One vertex line: position (m, vessel frame), normal and texture coordinates when given.
struct MeshVertex {
    VECTOR3 pos{0, 0, 0};
    VECTOR3 normal{0, 0, 0};
    double u = 0.0, v = 0.0;
};

/// One group: the rigid unit that an animation component moves.
struct MeshGroup {
    std::string label;     ///< LABEL word, empty when none
    int material = 0;      ///< 0: the host's default white; 1..m: the material list
    int texture = 0;       ///< 0: none; 1..t: the texture list
    std::string texwrap;   ///< TEXWRAP value ("U", "V", "UV"), empty when none
    bool nonormal = false; ///< NONORMAL given
    unsigned flags = 0;    ///< FLAG value (0x2: not rendered)
    bool hasNormals = false;  ///< the vertex lines carry normals
    bool hasUv = false;       ///< the vertex lines carry texture coordinates
    std::vector<MeshVertex> vertices;
    std::vector<std::array<int, 3>> triangles;  ///< 0-based vertex indices
    /// False for a group the host does not render (FLAG bit 0x2).
    bool Rendered() const { return !(flags & 0x2); }
};

/// A whole mesh file.
struct Mesh {
    std::vector<MeshGroup> groups;
    std::vector<MeshMaterial> materials;  ///< material i of a group is materials[i - 1]
    std::vector<std::string> textures;    ///< texture j of a group is textures[j - 1]
};

/// Reads a mesh from text held in memory; name is the file name used in errors. Throws
/// Error("name:line: message") for a malformed mesh. Bounded: never allocates more than
/// the text can fill, whatever counts the text declares.
Mesh ParseMesh(const char* data, std::size_t size, const std::string& name);
/// Reads a mesh file; throws Error naming file and line (or the file alone when it cannot be read).
Mesh ReadMeshFile(const std::string& path);
/// A file below a folder by a relative name of "/"-separated parts, as the host's own file
/// system finds it: each part as written when the folder holds it, else the entry equal
/// to it ignoring case. Empty when there is no such file.
std::string FindFileBelow(const std::string& folder, const std::string& relative);
/// The mesh as the text the host reads: every group states its material and texture, so
/// that nothing depends on the previous group's; numbers with at most six decimals.
std::string FormatMesh(const Mesh& mesh);

}  // namespace hostsim
