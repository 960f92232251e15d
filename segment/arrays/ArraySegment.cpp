// ArraySegment.cpp - the array segment vessel: its definition, what it owns, and
// the order of work in its pre-step and post-step.
#include "ArraySegment.h"

ArraySegment::ArraySegment(OBJHANDLE hVessel, int fmodel, const ArrayTraits& t)
    : SegmentVessel(hVessel, fmodel), traits(t) {}

void ArraySegment::DefineArraySegment(const char* meshName) {
    state = ArrayState{};  // every saved value 0: stages Stowed, Closed, motors Stop
    BuildTrussRig(*this, state, traits.hasSarj, transforms);
    DrawPowerFactors(state);
    SetCW(0.3, 0.4, 0.6, 0.6);  // along +z, -z, x, y
    SetRotDrag(_V(1.0, 1.0, 1.0));
    if (GetFlightModel() >= 1) {
        SetPitchMomentScale(0.001);
        SetBankMomentScale(0.001);
    }
    SetTrimScale(0.1);
    SetMeshVisibilityMode(AddMesh(meshName), 3);  // the rig's mesh 0; external and cockpit
    SetPMI(_V(9.0, 9.0, 2.0));                    // m^2
    SetCrossSections(_V(26.0, 30.0, 10.0));       // m^2
    SetSurfaceFrictionCoeff(0.5, 0.5);
    SetTouchdownPoints(_V(0.0, -1.0, 9.0), _V(-2.0, -1.0, -8.0), _V(2.0, -1.0, -8.0));  // m
    // Where the SARJ follower puts the point at rotation state 0.
    parentAttachment = CreateAttachment(false, _V(-1.46, -0.8, 4.051), _V(0.0, 0.0, 1.0),
                                        _V(0.0, 1.0, 0.0), "MP", false);
    AddSegmentReentryStream();
}

void ArraySegment::clbkPostCreation() { ApplyAnimations(state, traits, *this); }

void ArraySegment::clbkPreStep(double simt, double simdt, double) {
    sunSight.BeginFrame(simt, simdt);
    if (state.autoSun == 1) TrackSun(state, traits, *this, &sunSight);
    StepDeploymentSequence(state);
    HandOverRelease();
}

void ArraySegment::clbkPostStep(double simt, double simdt, double) {
    MoveStages(state, *this, simdt);
    DriveJoints(state, traits, *this, simdt);
    if (state.deploy == Closing) ReturnGimbalsToZero(state, *this, simdt);
    if (traits.hasSarj) UpdateParentAttachment(state, traits, *this, parentAttachment);
    UpdateWingPower(state, traits, *this, sunSight.Take(simt, simdt));
    DriftPowerFactors(state);
    UpdatePowerValue(state);
}
