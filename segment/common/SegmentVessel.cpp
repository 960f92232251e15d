// SegmentVessel.cpp - a segment vessel's key and query callback (the order of
// evaluation, the N and M commands) and the reentry stream every segment has.
#include "SegmentVessel.h"

#include "ArrayProtocol.h"

SegmentVessel::SegmentVessel(OBJHANDLE hVessel, int fmodel) : VESSEL3(hVessel, fmodel) {}

int SegmentVessel::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    int answer = 0;
    if (AnswerQuery(key, answer)) return answer;
    if (!down) return 0;
    // The host's own key bindings use Ctrl and Alt (Ctrl+M opens the map), and such keys
    // reach the focus vessel too: they are the host's, as shifted keys are.
    if (kstate != nullptr && (KEYMOD_SHIFT(kstate) || KEYMOD_CONTROL(kstate) || KEYMOD_ALT(kstate))) return 0;
    return RunCommand(key);
}

bool SegmentVessel::AnswerQuery(DWORD, int&) const { return false; }

int SegmentVessel::RunCommand(DWORD key) {
    switch (key) {
        case kCommandGrapple:
            Grapple();
            return 1;
        case kCommandRelease:
            Release();
            return 1;
        default:
            return 0;
    }
}

void SegmentVessel::AddSegmentReentryStream() {
    PARTICLESTREAMSPEC reentry = {
        0,                              // flags
        10.0,                           // particle size at creation, m
        40.0,                           // particles per second
        0.0,                            // emission velocity, m/s
        0.001,                          // emission velocity spread
        0.5,                            // particle lifetime, s
        4.0,                            // growth rate, m/s
        0.2,                            // slow-down in atmosphere
        PARTICLESTREAMSPEC::EMISSIVE,   // lighting
        PARTICLESTREAMSPEC::LVL_PSQRT,  // square root within the level sub-range
        0.0, 1.0,                       // level sub-range
        PARTICLESTREAMSPEC::ATM_PLOG,   // logarithmic within the atmosphere sub-range
        6e7, 5e15,                      // atmosphere sub-range
        nullptr,                        // the host's default texture
    };
    AddReentryStream(&reentry);
}
