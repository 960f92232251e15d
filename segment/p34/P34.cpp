// P34.cpp - the P3/P4 truss segment vessel (class p34, module kvt_trs34): the rotary
// joint, two solar array wings on gimbals and a radiator; the module's entry points.
// The module's one source file that defines ORBITER_MODULE (its build date).
#define ORBITER_MODULE
#include "ArraySegment.h"

namespace {

/// The P3/P4 segment has the SARJ; its geometry writes pi to 14 decimals and
/// multiplies by inverses where the P6 segment divides; its HUD writes the Closing
/// hint with a lower-case "stow".
constexpr ArrayTraits kP34Traits = {true, 3.14159265358979, true, true};

}  // namespace

/// The P3/P4 truss segment. Final: ovcExit deletes it as this class.
class p34 final : public ArraySegment {
public:
    p34(OBJHANDLE hVessel, int fmodel) : ArraySegment(hVessel, fmodel, kP34Traits) {}

    /// The array segment's definition with the P3/P4 mesh; the class file is not read.
    void clbkSetClassCaps(FILEHANDLE) override { DefineArraySegment("KVT_TRS/kvt_trs34"); }
};

/// Creates one P3/P4 segment for a host vessel; all set-up waits for the class caps.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) { return new p34(hvessel, flightmodel); }

/// Destroys the segment (its transforms first); null is ignored.
DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<p34*>(vessel); }
