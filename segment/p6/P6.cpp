// P6.cpp - the P6 truss segment's module (kvt_trs6): its entry points. The module's one
// source file that defines ORBITER_MODULE (its build date).
#define ORBITER_MODULE
#include "P6.h"

/// Creates one P6 segment for a host vessel; all set-up waits for the class caps.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) { return new p6(hvessel, flightmodel); }

/// Destroys the segment (its transforms first); null is ignored.
DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<p6*>(vessel); }
