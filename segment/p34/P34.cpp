// P34.cpp - the P3/P4 truss segment's module (kvt_trs34): its entry points. The module's
// one source file that defines ORBITER_MODULE (its build date).
#define ORBITER_MODULE
#include "P34.h"

/// Creates one P3/P4 segment for a host vessel; all set-up waits for the class caps.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) { return new p34(hvessel, flightmodel); }

/// Destroys the segment (its transforms first); null is ignored.
DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<p34*>(vessel); }
