// GdiHud.cpp - test vessels of the two HUD callbacks, one source built as three modules:
// GdiHud2 (a VESSEL2 with its own device-context HUD), GdiHud3 (a VESSEL3 with its own
// device-context HUD only) and GdiHudBoth (a VESSEL3 with its own HUD through both
// callbacks). Each HUD callback of its own draws one line and counts its calls: query 101
// answers the device-context count + 1, query 102 the Sketchpad count + 1.
#include <cstring>

#include "Orbitersdk.h"

#if !defined(GDIHUD_BASE) || !defined(GDIHUD_SKETCHPAD)
#error "GDIHUD_BASE (VESSEL2 or VESSEL3) and GDIHUD_SKETCHPAD (0 or 1) must be defined"
#endif

namespace {

class GdiHud final : public GDIHUD_BASE {
public:
    GdiHud(OBJHANDLE h, int fmodel) : GDIHUD_BASE(h, fmodel) {}
    using GDIHUD_BASE::clbkDrawHUD;  // a callback not overridden here stays the base's

    void clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, HDC hDC) override {
        VESSEL2::clbkDrawHUD(mode, hps, hDC);
        ++deviceContextCalls_;
        const char text[] = "device-context HUD";
        SetTextColor(hDC, RGB(255, 0, 0));
        TextOut(hDC, 10, 10, text, static_cast<int>(std::strlen(text)));
    }

#if GDIHUD_SKETCHPAD
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override {
        VESSEL3::clbkDrawHUD(mode, hps, skp);
        ++sketchpadCalls_;
        const char text[] = "Sketchpad HUD";
        skp->SetTextColor(RGB(0, 255, 0));
        skp->Text(10, 30, text, static_cast<int>(std::strlen(text)));
        return true;
    }
#endif

    int clbkConsumeBufferedKey(DWORD key, bool, char*) override {
        if (key == 101) return deviceContextCalls_ + 1;
        if (key == 102) return sketchpadCalls_ + 1;
        return 0;
    }

private:
    int deviceContextCalls_ = 0;
    int sketchpadCalls_ = 0;
};

}  // namespace

DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) { return new GdiHud(hvessel, flightmodel); }

DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<GdiHud*>(vessel); }
