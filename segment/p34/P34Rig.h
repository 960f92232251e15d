// P34Rig.h - the animation rig of the P3/P4 truss segment; the P6 segment builds
// the same rig without the rotary joint (SARJ).
#pragma once

#include <functional>
#include <memory>

#include "ArrayState.h"

/// Receives each transform the rig allocates; the receiver owns it from then on.
using TransformOwner = std::function<void(std::unique_ptr<MGROUP_TRANSFORM>)>;

/// Creates the rig's animations on the vessel (their ids go into s) and adds its
/// components. With the SARJ: 9 animations and 407 components. Without it: 8
/// animations (the SARJ's left out of the id order) and 406 components, and what
/// hung on the SARJ component hangs on the vessel itself.
void BuildTrussRig(const VESSEL& v, ArrayState& s, bool withSarj, const TransformOwner& own);
