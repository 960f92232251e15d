// ArraySegment.h - the vessel class shared by the two array segments (P3/P4 and
// P6): the mechanisms' state, the order of work in the frame callbacks, the saved
// scenario lines, the key table and the HUD block.
#pragma once

#include "ArrayState.h"
#include "SegmentVessel.h"
#include "TrussRig.h"

/// A segment with two solar array wings, their gimbals and a radiator.
class ArraySegment : public SegmentVessel {
public:
    /// Binds the segment to its host vessel; all set-up waits for the class caps.
    ArraySegment(OBJHANDLE hVessel, int fmodel, const ArrayTraits& traits);

    /// The host's lines, then the mechanisms' state lines.
    void clbkSaveState(FILEHANDLE scn) override;
    /// The state lines read back; other lines go to the host; then every animation is applied.
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    /// Every animation applied again.
    void clbkPostCreation() override;
    /// Sun tracking, the deployment hand-over, the hand-over release.
    void clbkPreStep(double simt, double simdt, double mjd) override;
    /// Stage motion, joint drives, gimbal return, parent point, power.
    void clbkPostStep(double simt, double simdt, double mjd) override;
    /// The host's HUD, then the key hints and the wings' power; true (drawn).
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;

    /// The mechanisms' state (read by tests and the HUD).
    const ArrayState& State() const { return state; }

protected:
    /// Queries 2300 to 2306 (2303 only with a rotary joint).
    bool AnswerQuery(DWORD key, int& answer) const override;
    /// G, K, N, M and the numeric keypad's joint keys.
    int RunCommand(DWORD key) override;

    /// Builds the definition common to both array segments (start values, rig, power
    /// factors, physics, the named mesh, the parent attachment point, reentry stream).
    void DefineArraySegment(const char* meshName);

    ArrayState state;
    ArrayTraits traits;

private:
    RigTransforms transforms;  // the rig's transforms, released when the vessel is destroyed
    SunSight sunSight;         // the Sun in the vessel frame, read once a frame for tracking and power
};
