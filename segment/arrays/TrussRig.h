// TrussRig.h - the animation rig of the array segments: the P3/P4 segment's rig, and
// the same rig without the rotary joint (SARJ) for the P6 segment. The rig's transform
// objects and the store that owns them.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "ArrayState.h"

/// A mesh-group transform of the rig with its own group list (one group, or none),
/// so that the list lives exactly as long as the transform the host points at.
template <class Transform>
struct RigTransform : Transform {
    /// A transform of group g of mesh m, or of no group when g is empty: then the list
    /// is still there, with count 0 (the host animates the whole mesh for a null list).
    template <class... Args>
    RigTransform(UINT m, std::optional<UINT> g, const Args&... args)
        : Transform(m, &group, g ? 1 : 0, args...), group(g.value_or(0)) {}
    RigTransform(const RigTransform&) = delete;
    RigTransform& operator=(const RigTransform&) = delete;

    UINT group;  ///< the one group (unused when the transform names none)
};

/// The transform objects of one rig. Each is kept and destroyed as its own type (the
/// host's transform base has no virtual destructor), and none moves once made (the
/// host keeps pointers to them); all are released with the store.
class RigTransforms {
public:
    /// A new rotation of one group (or of none) of a mesh; angle in radians.
    MGROUP_ROTATE* Rotation(UINT mesh, std::optional<UINT> group, const VECTOR3& ref, const VECTOR3& axis,
                            float angle) {
        return &rotations.emplace_back(mesh, group, ref, axis, angle);
    }
    /// A new translation of one group of a mesh; shift in metres.
    MGROUP_TRANSLATE* Translation(UINT mesh, UINT group, const VECTOR3& shift) {
        return &translations.emplace_back(mesh, group, shift);
    }
    /// Number of transforms made.
    std::size_t Count() const { return rotations.size() + translations.size(); }

private:
    std::deque<RigTransform<MGROUP_ROTATE>> rotations;
    std::deque<RigTransform<MGROUP_TRANSLATE>> translations;
};

/// Creates the rig's animations on the vessel (their ids go into s) and adds its
/// components, whose transforms are made in transforms. With the SARJ: 9 animations
/// and 407 components. Without it: 8 animations (the SARJ's left out of the id order)
/// and 406 components, and what hung on the SARJ component hangs on the vessel itself.
void BuildTrussRig(const VESSEL& v, ArrayState& s, bool withSarj, RigTransforms& transforms);
