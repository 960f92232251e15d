// RigParts.h - the parts of an array segment's rig, recognised from the animation
// components its module added: rotary joints, arm linkages, masts, blanket halves and
// radiator chains, each with its components and groups. Nothing here knows a number of
// the rig; every index comes from the components' tree and their kinds.
#pragma once

#include <stdexcept>
#include <vector>

#include "hostsim/host/world.h"

namespace meshgen {

/// One animation component as the module added it, in plain values (the host library's).
using hostsim::RigComponent;

/// One accordion-folded blanket half on its box turn.
struct BlanketHalfParts {
    int box = -1;             ///< the box turn
    std::vector<int> panels;  ///< panel 0 first
    int end = -1;             ///< the end piece on the last panel
    int tip = -1;             ///< the wing's tip piece, on the half that carries it; else -1
};

/// One wing: its arm linkage, its gimbal, its mast and its two blanket halves.
struct WingParts {
    int drivingLink = -1;   ///< the link that carries the wing
    int parallelLink = -1;  ///< the link beside it that moves alike and carries nothing
    int carrier = -1;       ///< turned back against the driving link: it keeps its attitude
    int gimbal = -1;        ///< the wing's full-turn joint about its mast
    int mastBase = -1;
    std::vector<int> bays;  ///< bay 1 first; the last is the outermost
    BlanketHalfParts halves[2];  ///< halves[1] carries the tip piece
};

/// The recognised rig of one vessel.
struct RigParts {
    std::vector<RigComponent> comps;
    int rotaryJoint = -1;  ///< the full-turn joint that carries everything, or -1
    std::vector<WingParts> wings;
    std::vector<std::vector<int>> radiatorChains;  ///< panel 0 first
    std::vector<UINT> jointAnims;  ///< animations of the full-turn joints
    std::vector<UINT> fixedGroups;  ///< groups below groupCount that no component names
    UINT groupCount = 0;            ///< highest group named + 1

    /// The one group of component i, or -1 when it names none.
    int Group(int i) const;
    /// The components whose parent is i (-1: the roots), in order.
    std::vector<int> Children(int i) const;
};

/// Thrown when the components do not form the rig the meshes are made for.
struct RigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Recognises the parts; throws RigError saying what does not fit.
RigParts RecogniseRig(const std::vector<RigComponent>& comps);

}  // namespace meshgen
