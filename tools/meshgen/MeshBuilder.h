// MeshBuilder.h - simple solids and plates added to one group of a mesh, with outward
// unit normals and faces that are clockwise seen from the front in the host's
// left-handed frame (so (b - a) x (c - a) points out of the face).
#pragma once

#include "hostsim/host/mesh.h"

namespace meshgen {

/// Three orthonormal directions, the axes of a box or a plate.
struct Axes {
    VECTOR3 a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1};
};

/// Texture coordinates of a plate's two sides (the same texel over each side).
struct SideUv {
    double frontU, frontV, backU, backV;
};

/// Adds geometry to one group; the group's material and label are set by the caller.
class MeshBuilder {
public:
    explicit MeshBuilder(hostsim::MeshGroup& group) : g_(group) { g_.hasNormals = true; }

    /// A closed box: centre, axes and half sizes along them (m).
    void Box(const VECTOR3& centre, const Axes& axes, const VECTOR3& half);
    /// A box with faces parallel to the vessel axes, from corner lo to corner hi (m).
    void AlignedBox(const VECTOR3& lo, const VECTOR3& hi);
    /// A bar of square cross-section (half width w, m) from p to q, one side face
    /// turned toward side (a direction not along the bar).
    void Bar(const VECTOR3& p, const VECTOR3& q, double w, const VECTOR3& side);
    /// A thin plate seen from both sides: the planar quad p0 p1 p2 p3 (in order round
    /// it); its front faces toward front. With uv, each side gets its texel.
    void Plate(const VECTOR3 (&p)[4], const VECTOR3& front, const SideUv* uv = nullptr);
    /// A closed prism of n sides round an axis: centre, unit axis, radius (m) and half length (m).
    void Prism(const VECTOR3& centre, const VECTOR3& axis, double radius, double halfLength, int sides);
    /// An open square tube (four double-sided walls, not quite meeting at the corners)
    /// along a unit axis from distance from to distance to past centre; half width w
    /// (m); ref fixes the walls' turn.
    void Tube(const VECTOR3& centre, const VECTOR3& axis, const VECTOR3& ref, double from, double to, double w);

private:
    /// One flat face (3 or 4 points, in order round it) facing out along normal.
    void Face(const VECTOR3* p, int n, const VECTOR3& normal, const double* uv = nullptr);
    hostsim::MeshGroup& g_;
};

}  // namespace meshgen
