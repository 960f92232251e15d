// P6.h - the P6 truss segment vessel (class p6): two solar array wings on gimbals and a
// radiator, without a rotary joint, and what sets it apart from the P3/P4 segment.
#pragma once

#include "ArraySegment.h"

/// The P6 segment has no SARJ: its rig leaves the rotary joint out, its parent
/// attachment point never moves, its gimbals track by one axis alone, its geometry
/// uses the full-precision pi and plain division, and its HUD's Closing hint is written
/// like the other hints.
constexpr ArrayTraits kP6Traits = {false, 3.14159265358979323846, false, false};

/// The P6 truss segment. Final: ovcExit deletes it as this class.
class p6 final : public ArraySegment {
public:
    p6(OBJHANDLE hVessel, int fmodel) : ArraySegment(hVessel, fmodel, kP6Traits) {}

    /// The array segment's definition with the P6 mesh; the class file is not read.
    void clbkSetClassCaps(FILEHANDLE) override { DefineArraySegment("KVT_TRS/kvt_trs6"); }
};
