// P34.h - the P3/P4 truss segment vessel (class p34): the rotary joint, two solar array
// wings on gimbals and a radiator, and what sets it apart from the P6 segment.
#pragma once

#include "ArraySegment.h"

/// The P3/P4 segment has the SARJ; its geometry writes pi to 14 decimals and
/// multiplies by inverses where the P6 segment divides; its HUD writes the Closing
/// hint with a lower-case "stow".
constexpr ArrayTraits kP34Traits = {true, 3.14159265358979, true, true};

/// The P3/P4 truss segment. Final: ovcExit deletes it as this class.
class p34 final : public ArraySegment {
public:
    p34(OBJHANDLE hVessel, int fmodel) : ArraySegment(hVessel, fmodel, kP34Traits) {}

    /// The array segment's definition with the P3/P4 mesh; the class file is not read.
    void clbkSetClassCaps(FILEHANDLE) override { DefineArraySegment("KVT_TRS/kvt_trs34"); }
};
