// ArrayHud.cpp - the HUD block of an array segment: the key hints in their state
// colours and the power of both wings.
#include <cstdio>

#include "ArrayProtocol.h"
#include "ArraySegment.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);

/// The deploy hint by deployment state (0 to 5).
const char* const kDeployHints[] = {
    "G = Deploy Solar Panels",          "G = Pause Solar Panels Deploy",    "G = Stow Solar Panels",
    "G = Pause Solar Panels Stow",      "G = Continue Solar Panels Deploy", "G = Continue Solar Panels Stow",
};
/// The Closing hint of a segment that writes it with a lower-case "stow".
const char* const kLowerCaseClosingHint = "G = Pause Solar Panels stow";
/// A power line: its label, two blanks, the wing power in kW with three decimals.
const char* const kPowerFormat = "%s  %0.3f kW";

/// What a line shows besides fixed text.
enum class Content { Text, DeployHint, AttachmentHint, Power };

/// One HUD line: reference height (of 768), content, text (a power line's label),
/// colour rule, whether only a segment with a SARJ draws it and, for a power line, the
/// wing power it prints (kW).
struct HudLine {
    int k;
    Content content;
    const char* text;
    COLORREF (*colour)(const ArrayState&);
    bool sarjOnly;
    double ArrayState::*power;
};

COLORREF White(const ArrayState&) { return kWhite; }
COLORREF Green(const ArrayState&) { return kGreen; }
/// Yellow while on, green while it can be switched on, red otherwise.
COLORREF SunColour(const ArrayState& s) {
    return s.autoSun == 1 ? kYellow : (s.deploy == Open ? kGreen : kRed);
}
/// Red while tracking drives the joint, else green when stopped, yellow when running.
COLORREF MotorColour(bool ruledOut, MotorCommand motor) {
    return ruledOut ? kRed : (motor == Stop ? kGreen : kYellow);
}
COLORREF SarjColour(const ArrayState& s) { return MotorColour(s.autoSun == 1, s.sarjMotor); }
COLORREF AbColour(const ArrayState& s) { return MotorColour(s.autoSun == 1 || s.deploy != Open, s.abBgaMotor); }
COLORREF CdColour(const ArrayState& s) { return MotorColour(s.autoSun == 1 || s.deploy != Open, s.cdBgaMotor); }

const HudLine kHudLines[] = {
    {148, Content::Text, "Controls:", White, false, nullptr},
    {164, Content::DeployHint, nullptr, Green, false, nullptr},
    {180, Content::Text, "K = Sun Tracking On/Off", SunColour, false, nullptr},
    {196, Content::Text, "NumPad 1,2,3 = Rotate SARJ Left/Stop/Right", SarjColour, true, nullptr},
    {212, Content::Text, "NumPad 4,5,6 = Rotate AB BGA Left/Stop/Right", AbColour, false, nullptr},
    {228, Content::Text, "NumPad 7,8,9 = Rotate CD BGA Left/Stop/Right", CdColour, false, nullptr},
    {SegmentVessel::kAttachmentHintRow, Content::AttachmentHint, nullptr, Green, false, nullptr},  // DrawAttachmentHint
    {292, Content::Text, "Power Output:", White, false, nullptr},
    {308, Content::Power, kAbPowerLabel, Green, false, &ArrayState::abPower},
    {324, Content::Power, kCdPowerLabel, Green, false, &ArrayState::cdPower},
};

/// The deploy hint for a state, or null outside 0 to 5.
const char* DeployHint(const ArrayState& s, const ArrayTraits& t) {
    if (s.deploy < Closed || s.deploy > ClosingPaused) return nullptr;
    if (t.lowerCaseStowHint && s.deploy == Closing) return kLowerCaseClosingHint;
    return kDeployHints[s.deploy];
}

}  // namespace

bool ArraySegment::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    VESSEL3::clbkDrawHUD(mode, hps, skp);
    for (const HudLine& line : kHudLines) {
        if (line.sarjOnly && !traits.hasSarj) continue;
        const COLORREF colour = line.colour(state);
        switch (line.content) {
            case Content::Text: DrawHudLine(skp, hps, line.k, colour, line.text); break;
            case Content::DeployHint: {
                const char* hint = DeployHint(state, traits);
                if (hint != nullptr) DrawHudLine(skp, hps, line.k, colour, hint);
                break;
            }
            case Content::AttachmentHint: DrawAttachmentHint(skp, hps); break;
            case Content::Power: {
                char text[64];
                std::snprintf(text, sizeof text, kPowerFormat, line.text, state.*line.power);
                DrawHudLine(skp, hps, line.k, colour, text);
                break;
            }
        }
    }
    return true;
}
