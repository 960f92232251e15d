// P5.cpp - the P5 spacer segment vessel (class p5, module kvt_trs5): a passive piece
// of truss with one parent attachment point; its definition, pre-step, HUD and the
// module's entry points. The module's one source file that defines ORBITER_MODULE (its
// build date).
#define ORBITER_MODULE
#include "SegmentVessel.h"

/// The P5 spacer segment: structure and the parent attachment point, no mechanisms.
/// Final: ovcExit deletes it as this class.
class p5 final : public SegmentVessel {
public:
    p5(OBJHANDLE hVessel, int fmodel) : SegmentVessel(hVessel, fmodel) {}

    /// The spacer's physics, mesh, parent attachment point and reentry stream.
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    /// Nothing to restore: the spacer has no state of its own.
    void clbkPostCreation() override {}
    /// The hand-over release alone.
    void clbkPreStep(double simt, double simdt, double mjd) override;
    /// The host's HUD and the grapple or release hint; true (drawn).
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;
};

void p5::clbkSetClassCaps(FILEHANDLE) {
    SetCW(0.4, 0.4, 0.4, 0.4);
    SetRotDrag(_V(1.0, 1.0, 1.0));
    if (GetFlightModel() >= 1) {
        SetPitchMomentScale(0.001);
        SetBankMomentScale(0.001);
    }
    SetTrimScale(0.1);
    SetPMI(_V(1.5, 2.5, 2.0));              // m^2
    SetCrossSections(_V(6.5, 6.1, 7.2));    // m^2
    SetMeshVisibilityMode(AddMesh("KVT_TRS/kvt_trs5"), 3);
    SetTouchdownPoints(_V(0, 1, 0), _V(-1, -1, 0), _V(1, -1, 0));
    parentAttachment = CreateAttachment(false, _V(1.46, 1.0451, 1.53), _V(0, 0, 1), _V(0, -1, 0), "MP", false);
    AddSegmentReentryStream();
}

void p5::clbkPreStep(double, double, double) {
    HandOverRelease();
}

bool p5::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    VESSEL3::clbkDrawHUD(mode, hps, skp);
    DrawAttachmentHint(skp, hps);
    return true;
}

/// Creates one P5 segment for a host vessel; all set-up waits for the class caps.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) { return new p5(hvessel, flightmodel); }

/// Destroys the segment; null is ignored.
DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<p5*>(vessel); }
