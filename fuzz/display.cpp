// display.cpp - fuzz target: the array control display (the TRSArrayMFD plug-in) among
// array segments of both kinds, a P5, a plain vessel and names with blanks and of every
// length: the input's lines as its status lines (ReadStatus), then the input's bytes
// again as a sequence of buttons and mouse events, keys, input-box answers, redraws,
// frames, displays opened and closed, status stored and recalled, written and read,
// and vessels deleted and made. Invariants: every drawing is sound (no fault, no pen
// left), the menu and labels stay within the host's bounds, and the status written reads
// back to the same lines. (Scenarios with display blocks are the scenario target's.)
#include <string>

#include "ArrayProtocol.h"
#include "FuzzKit.h"
#include "hostsim/host/display.h"

namespace {

using hostsim::Display;

/// The display keys a step may press, and codes of no meaning to the display.
const DWORD kKeys[] = {OAPI_KEY_1, OAPI_KEY_2, OAPI_KEY_3, OAPI_KEY_4, OAPI_KEY_5, OAPI_KEY_6,
                       OAPI_KEY_7, OAPI_KEY_8, OAPI_KEY_9, OAPI_KEY_P, OAPI_KEY_G, OAPI_KEY_K,
                       OAPI_KEY_B, OAPI_KEY_N, OAPI_KEY_M, OAPI_KEY_V, 0};
/// Names of the vessels a step may make or name in the input box.
const char* const kNames[] = {"P34",   "P6 wing", "P5",  "Plain", "Array^With^Carets",
                              "A segment with a name longer than nineteen characters", "p34", ""};
const char* const kClasses[] = {"kvt_trs34", "kvt_trs6", "kvt_trs5", "TrussArm"};
constexpr int kMaxSteps = 300;     ///< steps one input may take
constexpr int kSlots = 3;          ///< Left, Right and one more
constexpr std::size_t kMaxLabel = 255;  ///< the host reads at most this much of a label

const char* kMode = "TRSArrayMFD";

/// The display open in a slot, or null.
const Display* Open(int slot) {
    try {
        return &hostsim::GetDisplay(slot);
    } catch (const hostsim::Error&) {
        return nullptr;
    }
}

/// The status the display writes reads back to the same lines.
void CheckStatus(const Display& d) {
    const std::vector<std::string> first = hostsim::WriteDisplayStatus(d);
    hostsim::ReadDisplayStatus(d, first);
    const std::vector<std::string> second = hostsim::WriteDisplayStatus(d);
    if (first != second)
        fuzz::Require("the status written does not read back: \"" + (first.empty() ? "" : first[0]) + "\" / \"" +
                      (second.empty() ? "" : second[0]) + "\"");
}

/// Labels and menu within the host's bounds: at most 12 entries, texts of bounded length.
void CheckButtons(const Display& d) {
    const std::vector<MFDBUTTONMENU> menu = hostsim::DisplayMenu(d);
    if (menu.size() > 12) fuzz::Require("a menu of more than 12 entries");
    for (int bt = -1; bt <= 12; ++bt)
        if (hostsim::DisplayLabel(d, bt).size() > kMaxLabel) fuzz::Require("a label longer than the host reads");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::Bytes in(data, size);
    fuzz::SetUpWorld();
    hostsim::World& w = hostsim::TheWorld();
    w.LoadPlugin(kMode);
    for (int i : {0, 1, 2, 3, 5}) {  // both kinds of array, P5, a plain vessel, a long name
        const hostsim::Vessel& v = w.CreateVessel(kNames[i], kClasses[i % 4]);
        w.SetCircularOrbit(v, 400e3 + 100.0 * i, 51.6);
    }
    w.PostCreation();
    const hostsim::Vessel& cockpit = w.VesselAt(0);
    hostsim::ReadDisplayStatus(hostsim::OpenDisplay(0, kMode, cockpit), fuzz::SplitLines(text));
    for (int step = 0; step < kMaxSteps && in.More(); ++step) {
        const int slot = static_cast<int>(in.Below(kSlots));
        const Display* d = Open(slot);
        const unsigned op = in.Below(10);
        if (!d && op != 5) continue;
        switch (op) {
        case 0:  // a button and a mouse event, most often a left press
            hostsim::DisplayButton(*d, static_cast<int>(in.Below(15)) - 1,
                                   in.Below(4) ? PANEL_MOUSE_LBDOWN : static_cast<int>(in.Byte()));
            break;
        case 1:  // a key
            hostsim::DisplayKey(*d, in.Below(8) ? kKeys[in.Below(sizeof kKeys / sizeof kKeys[0])] : in.Byte());
            break;
        case 2:  // the input box answered, when one is open: a name, or none
            if (hostsim::TheInputBox().open) hostsim::AnswerInputBox(kNames[in.Below(sizeof kNames / sizeof kNames[0])]);
            break;
        case 3:
            fuzz::Require(fuzz::DrawingProblem(hostsim::DrawDisplay(*d)));
            CheckButtons(*d);
            break;
        case 4:
            w.Frame(in.LogBetween(1e-3, 2000.0));
            break;
        case 5:  // a display opened (a size of the host's range) or closed
            if (d) {
                hostsim::CloseDisplay(slot);
            } else {
                const DWORD width = static_cast<DWORD>(in.LogBetween(hostsim::kMinDisplayWidth, 2048));
                const DWORD height = static_cast<DWORD>(in.LogBetween(hostsim::kMinDisplayHeight, 2048));
                if (w.VesselCount()) hostsim::OpenDisplay(slot, kMode, w.VesselAt(0), width, height);
            }
            break;
        case 6:
            if (in.Below(2)) hostsim::StoreDisplay(*d);
            else hostsim::RecallDisplay(*d);
            break;
        case 7:
            CheckStatus(*d);
            break;
        case 8: {  // a vessel deleted (its displays close) or made
            const std::size_t n = w.VesselCount();
            if (n > 1 && in.Below(2)) {
                w.DeleteVessel(w.VesselAt(in.Below(static_cast<unsigned>(n))));
            } else if (n < 8) {
                const std::string name = kNames[in.Below(6)] + std::to_string(step);
                if (VESSEL2* cb = w.CreateVessel(name, kClasses[in.Below(4)]).callbacks()) cb->clbkPostCreation();
            }
            break;
        }
        default:
            hostsim::CancelInputBox();
            break;
        }
    }
    for (int slot = 0; slot < kSlots; ++slot)
        if (const Display* d = Open(slot)) {
            fuzz::Require(fuzz::DrawingProblem(hostsim::DrawDisplay(*d)));
            CheckStatus(*d);
        }
    return 0;
}
