// key_protocol.cpp - fuzz target: the command and query protocol of an array segment
// (the P3/P4 or the P6 plug-in, in orbit, a P5 held at its parent point) from a random
// state within its ranges: keys (commands and queries, down or up, with shift, Ctrl and
// Alt held or not, and codes of no meaning), frames of random steps and time
// accelerations (1e-3 to 2,000 s, 1 to 1e5). Invariants: after every step every animation
// state (the joints' among them) lies within 0 to 1; after every 16th step and the last,
// also the codes (deployment, stage and motor) lie in their ranges, the queries answer
// the saved state and nothing written is not finite; at the end the segment's saved
// lines load back and are then stable.
#include <cstdio>
#include <cstring>

#include "ArrayProtocol.h"
#include "FuzzKit.h"

namespace {

/// The keys a step may send: every command key and query, and others of no meaning.
const DWORD kKeys[] = {kCommandDeploy,     kCommandSunTracking, kCommandGrapple,    kCommandRelease,
                       kCommandSarjPlus,   kCommandSarjStop,    kCommandSarjMinus,  kCommandAbBgaPlus,
                       kCommandAbBgaStop,  kCommandAbBgaMinus,  kCommandCdBgaPlus,  kCommandCdBgaStop,
                       kCommandCdBgaMinus, kQueryPower,         kQueryDeploy,       kQuerySunTracking,
                       kQuerySarjMotor,    kQueryAbBgaMotor,    kQueryCdBgaMotor,   kQueryAttached,
                       OAPI_KEY_P,         OAPI_KEY_B,          2299,               2307};
/// The keys a step may hold while it sends one (shift, Ctrl and Alt).
const DWORD kHeld[] = {OAPI_KEY_LSHIFT, OAPI_KEY_RSHIFT, OAPI_KEY_LCONTROL, OAPI_KEY_RCONTROL, OAPI_KEY_LALT, OAPI_KEY_RALT};
constexpr int kMaxSteps = 400;  ///< steps one input may take
constexpr int kFullCheckEvery = 16;  ///< steps between the checks of the saved lines

/// A state within its ranges, as scenario lines: codes drawn within their ranges, the
/// animation and rotation states within 0 to 1 (the ends among them).
std::vector<std::string> RandomState(fuzz::Bytes& in) {
    auto code = [&](unsigned n) { return static_cast<int>(in.Below(n)); };
    auto state = [&] { return in.Fraction(); };
    char line[160];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "AUTOSUN %d", code(2));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "DEPLOY %d", code(6));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "P4ROT %d %.17g", code(3), state());
    lines.push_back(line);
    std::snprintf(line, sizeof line, "MOTORS %d %.17g", code(4), state());
    lines.push_back(line);
    for (const char* wing : {"SOLPAB", "SOLPCD"}) {
        const int stage = code(4);
        const double blanket = state(), mast = state();
        std::snprintf(line, sizeof line, "%s %d %.17g %.17g", wing, stage, blanket, mast);
        lines.push_back(line);
    }
    std::snprintf(line, sizeof line, "RAD %d %.17g", code(4), state());
    lines.push_back(line);
    const int abMotor = code(3);
    const double ab = state();
    const int cdMotor = code(3);
    std::snprintf(line, sizeof line, "SOLPROT %d %.17g %d %.17g", abMotor, ab, cdMotor, state());
    lines.push_back(line);
    return lines;
}

std::vector<double> AnimationStates(const hostsim::Vessel& v) {
    std::vector<double> states;
    for (const hostsim::Animation& a : v.animations) states.push_back(a.state);
    return states;
}

/// Every invariant of the saved lines and the queries.
void Check(hostsim::World& w, const hostsim::Vessel& seg) {
    const std::vector<std::string> lines = w.SavedLines(seg);
    fuzz::Require(fuzz::NonFiniteNumbers(lines));
    fuzz::Require(fuzz::ArrayStateOutOfRange(lines, AnimationStates(seg)));
    fuzz::Require(fuzz::QueryMismatch(lines, [&seg](DWORD code) {
        char kstate[256] = {};
        return seg.callbacks()->clbkConsumeBufferedKey(code, false, kstate);
    }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    fuzz::SetUpWorld();
    hostsim::World& w = hostsim::TheWorld();
    const hostsim::Vessel& seg = w.CreateVessel("Seg", in.Below(2) ? "kvt_trs6" : "kvt_trs34");
    const hostsim::Vessel& p5 = w.CreateVessel("P5", "kvt_trs5");
    w.SetCircularOrbit(seg, 400e3, 51.6);
    w.LoadVesselLines(seg, RandomState(in));
    if (in.Below(4)) w.Attach(seg, seg.childPoints[0], p5, p5.parentPoints[0]);
    w.PostCreation();
    Check(w, seg);
    for (int step = 0; step < kMaxSteps && in.More(); ++step) {
        switch (in.Below(4)) {
        case 0:
        case 1: {  // a key, most often without a held key
            char kstate[256] = {};
            const DWORD key = in.Below(8) ? kKeys[in.Below(sizeof kKeys / sizeof kKeys[0])] : in.Byte();
            const bool down = in.Below(4) != 0;
            if (in.Below(8) == 0) kstate[kHeld[in.Below(6)]] = static_cast<char>(0x80);
            seg.callbacks()->clbkConsumeBufferedKey(key, down, kstate);
            break;
        }
        case 2:  // a frame
            w.Frame(in.Below(16) ? in.LogBetween(1e-3, 2000.0) : 0.0);
            break;
        default:  // a time acceleration
            w.SetTimeAcceleration(in.LogBetween(1.0, 1e5));
            break;
        }
        fuzz::Require(fuzz::ArrayStateOutOfRange({}, AnimationStates(seg)));
        if (step % kFullCheckEvery == 0) Check(w, seg);
    }
    Check(w, seg);
    fuzz::Require(fuzz::UnstableSaveLoad(fuzz::SegmentAlone(seg.className)));
    return 0;
}
