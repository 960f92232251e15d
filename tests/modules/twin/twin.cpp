// twin.cpp - a vessel module built twice (TwinA, TwinB) from this one source with a
// different TWIN_TAG: both carry internal code of the same names, so loading both into
// one process shows that each module calls its own code.
#include "Orbitersdk.h"

#ifndef TWIN_TAG
#error "TWIN_TAG must name the module's tag"
#endif

// The module's own tag: a non-static function with the same name in both modules.
const char* TwinTag() { return TWIN_TAG; }

namespace {

// Answers key 1 with the first letter of its module's tag, writes "TWIN <tag>" to the
// scenario and makes a few definition calls, each with the values below.
class TwinVessel final : public VESSEL2 {
public:
    TwinVessel(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel), slide_(0, grp_, 1, _V(0, 0, 2)) {}

    void clbkSetClassCaps(FILEHANDLE) override {
        power_ = 1.0 - 0.002 * oapiRand();
        SetCW(0.3, 0.4, 0.6, 0.6);
        GetFlightModel();
        UINT anim = CreateAnimation(0.0);
        AddAnimationComponent(anim, 0.0, 1.0, &slide_);
        AddMesh("Twin/missing_mesh");
        SetMeshVisibilityMode(0, 3);
        CreateAttachment(false, _V(0, 0, 1), _V(0, 0, 1), _V(0, 1, 0), "MP");
        PARTICLESTREAMSPEC stream{0, 8.0, 20.0, 0.0, 0.1, 3.0, 2.0, 1.0, PARTICLESTREAMSPEC::DIFFUSE,
                                  PARTICLESTREAMSPEC::LVL_FLAT, 1.0, 1.0, PARTICLESTREAMSPEC::ATM_PLOG, 1e-6, 0.1, nullptr};
        AddReentryStream(&stream);
    }

    void clbkSaveState(FILEHANDLE scn) override {
        VESSEL2::clbkSaveState(scn);
        char key[] = "TWIN", tag[] = TWIN_TAG;
        oapiWriteScenario_string(scn, key, tag);
    }

    int clbkConsumeBufferedKey(DWORD key, bool, char*) override { return key == OAPI_KEY_1 ? TwinTag()[0] : 0; }

private:
    UINT grp_[1] = {4};
    MGROUP_TRANSLATE slide_;
    double power_ = 0.0;
};

}  // namespace

DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) { return new TwinVessel(hvessel, flightmodel); }

DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<TwinVessel*>(vessel); }
