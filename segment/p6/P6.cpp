// P6.cpp - the P6 truss segment vessel (class p6, module kvt_trs6): two solar array
// wings on gimbals and a radiator, without a rotary joint; the module's entry points.
// The module's one source file that defines ORBITER_MODULE (its build date).
#define ORBITER_MODULE
#include "ArraySegment.h"

namespace {

/// The P6 segment has no SARJ: its rig leaves the rotary joint out, its parent
/// attachment point never moves, its gimbals track by one axis alone, and its
/// geometry uses the full-precision pi and plain division, and its HUD's Closing hint
/// is written like the other hints.
constexpr ArrayTraits kP6Traits = {false, 3.14159265358979323846, false, false};

}  // namespace

/// The P6 truss segment. Final: ovcExit deletes it as this class.
class p6 final : public ArraySegment {
public:
    p6(OBJHANDLE hVessel, int fmodel) : ArraySegment(hVessel, fmodel, kP6Traits) {}

    /// The array segment's definition with the P6 mesh; the class file is not read.
    void clbkSetClassCaps(FILEHANDLE) override { DefineArraySegment("KVT_TRS/kvt_trs6"); }
};

/// Creates one P6 segment for a host vessel; all set-up waits for the class caps.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) { return new p6(hvessel, flightmodel); }

/// Destroys the segment (its transforms first); null is ignored.
DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<p6*>(vessel); }
