// testvessel.cpp - TestVessel: a small vessel module that leaves a visible trace of every
// entry point and callback the host calls, for the host's own script tests.
//
// What each call leaves behind:
// - InitModule, ovcInit, ovcExit: module-wide counters, answered by queries 110, 108, 109.
// - clbkSetClassCaps: definition calls (drag, inertia, a mesh, a child point "MM01", an
//   animation of two components on mesh 0: group 1 turns, group 2 shifts and turns with it).
// - clbkLoadStateEx: reads "TVCALLS" (the call counters) and "TVANIM state rate"; every
//   other line goes to the host.
// - clbkSaveState: the host's lines, then "TVCALLS" and "TVANIM".
// - clbkPostCreation: sets the animation to its state.
// - clbkPreStep: keeps simt, simdt, mjd and its own global position. clbkPostStep: keeps
//   its own global position and the Sun's, then moves the animation by rate x simdt
//   (within 0 to 1).
// - clbkDrawHUD (the Sketchpad callback; TestVessel is a VESSEL3): the host's items and
//   two text lines; it also makes a red GDI pen and deletes it again, unless key P asked
//   it to leak the pen.
// - clbkConsumeBufferedKey: key down G reverses the animation (answers 1), shift+G sets it
//   to 0 (answers 2), P toggles the pen leak (answers 1 + leak), M makes the next
//   post-step release what hangs at "MM01" (answers 1); key up with a query code answers
//   that value + 1 (codes below), anything else 0.
// Every call counts; the counters are the TVCALLS fields and queries 100 to 107.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Orbitersdk.h"

namespace {

/// Module-wide counts of the entry points.
struct ModuleCalls {
    int initModule = 0;
    int ovcInit = 0;
    int ovcExit = 0;
} gModule;

/// Per-vessel counts of the callbacks, in the order saved on a TVCALLS line.
struct VesselCalls {
    int setClassCaps = 0, loadState = 0, postCreation = 0, preStep = 0, postStep = 0, drawHud = 0, keys = 0,
        saves = 0;
};
constexpr int kCallFields = 8;

/// Reads count numbers from text: each a decimal from lo to hi; false (nothing stored)
/// on anything else, extra text included.
bool ReadNumbers(const char* text, double* out, int count, double lo, double hi) {
    double values[kCallFields];
    for (int i = 0; i < count && i < kCallFields; ++i) {
        char* end = nullptr;
        errno = 0;
        double v = std::strtod(text, &end);
        if (end == text || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) return false;
        values[i] = v;
        text = end;
    }
    while (*text == ' ' || *text == '\t') ++text;
    if (*text != '\0' || count > kCallFields) return false;
    for (int i = 0; i < count; ++i) out[i] = values[i];
    return true;
}

/// The whole part of a time for a query answer: within 0 to INT_MAX - 1 (NaN gives 0),
/// so that any time a script sets makes a defined answer.
int Whole(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= static_cast<double>(INT_MAX - 1)) return INT_MAX - 1;
    return static_cast<int>(v);
}

/// A line's value text when the line begins with key and a blank, else null.
const char* ValueOf(const char* line, const char* key) {
    std::size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0 || (line[n] != ' ' && line[n] != '\t')) return nullptr;
    return line + n;
}

class TestVessel final : public VESSEL3 {
public:
    TestVessel(OBJHANDLE hVessel, int fmodel) : VESSEL3(hVessel, fmodel) {}

    void clbkSetClassCaps(FILEHANDLE) override {
        ++calls_.setClassCaps;
        SetCW(0.3, 0.3, 0.6, 0.9);
        SetPMI(_V(2.0, 3.0, 4.0));
        AddMesh("TestVessel/box");
        SetMeshVisibilityMode(0, 3);
        CreateAttachment(false, _V(0, 0, 2), _V(0, 0, 1), _V(0, 1, 0), "MM01");
        anim_ = CreateAnimation(0.0);
        ANIMATIONCOMPONENT_HANDLE turn = AddAnimationComponent(anim_, 0.0, 0.5, &turn_);
        AddAnimationComponent(anim_, 0.5, 1.0, &shift_, turn);
    }

    void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            double v[kCallFields];
            if (const char* calls = ValueOf(line, "TVCALLS")) {
                if (ReadNumbers(calls, v, kCallFields, 0, 1e9)) RestoreCalls(v);
            } else if (const char* anim = ValueOf(line, "TVANIM")) {
                if (ReadNumbers(anim, v, 2, -1e6, 1e6)) {
                    state_ = v[0];
                    rate_ = v[1];
                }
            } else {
                ParseScenarioLineEx(line, status);
            }
        }
        ++calls_.loadState;
    }

    void clbkSaveState(FILEHANDLE scn) override {
        ++calls_.saves;
        VESSEL2::clbkSaveState(scn);
        char text[160];
        std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d", calls_.setClassCaps, calls_.loadState,
                      calls_.postCreation, calls_.preStep, calls_.postStep, calls_.drawHud, calls_.keys, calls_.saves);
        char callsKey[] = "TVCALLS", animKey[] = "TVANIM";
        oapiWriteScenario_string(scn, callsKey, text);
        std::snprintf(text, sizeof text, "%.4f %.4f", state_, rate_);
        oapiWriteScenario_string(scn, animKey, text);
    }

    void clbkPostCreation() override {
        ++calls_.postCreation;
        SetAnimation(anim_, state_);
    }

    void clbkPreStep(double simt, double simdt, double mjd) override {
        ++calls_.preStep;
        simt_ = simt;
        simdt_ = simdt;
        mjd_ = mjd;
        GetGlobalPos(prePos_);
    }

    void clbkPostStep(double, double simdt, double) override {
        ++calls_.postStep;
        GetGlobalPos(postPos_);
        char sun[] = "Sun";
        oapiGetGlobalPos(oapiGetObjectByName(sun), &postSun_);
        state_ += rate_ * simdt;
        if (state_ < 0.0) state_ = 0.0;
        if (state_ > 1.0) state_ = 1.0;
        SetAnimation(anim_, state_);
        if (releaseInPostStep_) {
            releaseInPostStep_ = false;
            DetachChild(GetAttachmentHandle(false, 0), 0.0);
        }
    }

    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override {
        VESSEL3::clbkDrawHUD(mode, hps, skp);
        ++calls_.drawHud;
        int h = hps ? hps->H : 768;
        char text[96];
        skp->SetTextColor(RGB(0, 255, 0));
        std::snprintf(text, sizeof text, "TestVessel %s", GetName());
        skp->Text(10, 100 * h / 768, text, static_cast<int>(std::strlen(text)));
        std::snprintf(text, sizeof text, "pre %d post %d anim %.2f", calls_.preStep, calls_.postStep, state_);
        skp->Text(10, 120 * h / 768, text, static_cast<int>(std::strlen(text)));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        if (!leakPen_) DeleteObject(pen);
        return true;
    }

    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override {
        if (!down) return AnswerQuery(key);
        bool shift = kstate && KEYMOD_SHIFT(kstate);
        if (key == OAPI_KEY_G) {
            ++calls_.keys;
            if (shift) {
                state_ = 0.0;
                SetAnimation(anim_, state_);
                return 2;
            }
            rate_ = -rate_;
            return 1;
        }
        if (key == OAPI_KEY_P) {
            ++calls_.keys;
            leakPen_ = !leakPen_;
            return 1 + (leakPen_ ? 1 : 0);
        }
        if (key == OAPI_KEY_M) {
            ++calls_.keys;
            releaseInPostStep_ = true;
            return 1;
        }
        return 0;
    }

private:
    /// Query codes and what they answer (value + 1).
    int AnswerQuery(DWORD code) {
        switch (code) {
            case 100: return calls_.setClassCaps + 1;
            case 101: return calls_.loadState + 1;
            case 102: return calls_.postCreation + 1;
            case 103: return calls_.preStep + 1;
            case 104: return calls_.postStep + 1;
            case 105: return calls_.drawHud + 1;
            case 106: return calls_.keys + 1;
            case 107: return calls_.saves + 1;
            case 108: return gModule.ovcInit + 1;
            case 109: return gModule.ovcExit + 1;
            case 110: return gModule.initModule + 1;
            case 111: return static_cast<int>(oapiRand() * 1000.0) + 1;       // a random draw, 0 to 1000
            case 112: return GetFlightModel() + 1;
            case 113: return static_cast<int>(oapiGetVesselCount()) + 1;
            case 114: return Whole(simdt_ * 1000.0 + 0.5) + 1;  // last step, ms (rounded)
            case 115: return Whole(simt_) + 1;                  // last pre-step time, s
            case 116: return Whole(mjd_) + 1;                   // last pre-step date
            case 117: return SunLongitude() + 1;                // the Sun's longitude its last post-step saw, deg
            case 118: return Whole(dist(prePos_, postPos_) + 0.5) + 1;  // moved from pre- to post-step, m (rounded)
            default: return 0;
        }
    }

    /// The Sun's ecliptic longitude seen from the vessel in its last post-step: whole
    /// degrees, 0 to 359, from +x toward +z in the host's axes.
    int SunLongitude() const {
        const VECTOR3 d = postSun_ - postPos_;
        const double deg = std::atan2(d.z, d.x) * DEG;
        return Whole(deg < 0.0 ? deg + 360.0 : deg) % 360;
    }

    void RestoreCalls(const double* v) {
        int* fields[kCallFields] = {&calls_.setClassCaps, &calls_.loadState, &calls_.postCreation, &calls_.preStep,
                                    &calls_.postStep,     &calls_.drawHud,   &calls_.keys,         &calls_.saves};
        for (int i = 0; i < kCallFields; ++i) *fields[i] = static_cast<int>(v[i]);
    }

    VesselCalls calls_;
    UINT anim_ = 0;
    bool releaseInPostStep_ = false;  ///< key M: the next post-step releases the child at MM01
    double state_ = 0.0;  ///< animation state, 0 to 1
    double rate_ = 0.1;   ///< animation change per second
    double simt_ = 0.0, simdt_ = 0.0, mjd_ = 0.0;
    VECTOR3 prePos_{0, 0, 0}, postPos_{0, 0, 0}, postSun_{0, 0, 0};  ///< global, m
    bool leakPen_ = false;
    UINT turnGroups_[1] = {1};
    UINT shiftGroups_[1] = {2};
    MGROUP_ROTATE turn_{0, turnGroups_, 1, _V(0, 0, 0), _V(0, 0, 1), static_cast<float>(PI / 2)};  ///< 90 degrees about z
    MGROUP_TRANSLATE shift_{0, shiftGroups_, 1, _V(3, 0, 0)};  ///< 3 m along x, then turned with group 1
};

}  // namespace

DLLCLBK void InitModule(HINSTANCE) { ++gModule.initModule; }

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    ++gModule.ovcInit;
    return new TestVessel(hVessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    ++gModule.ovcExit;
    delete static_cast<TestVessel*>(vessel);
}
