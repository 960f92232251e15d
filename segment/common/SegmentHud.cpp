// SegmentHud.cpp - the HUD lines that every truss segment draws: one text line on
// the reference height of 768 pixels, and the grapple or release hint.
#include <cstdint>
#include <cstring>

#include "SegmentVessel.h"

namespace {
constexpr int kHudX = 10;              // px, left edge of every line
constexpr int kReferenceHeight = 768;  // px, the height the line positions are given on
}  // namespace

void SegmentVessel::DrawHudLine(oapi::Sketchpad* skp, const HUDPAINTSPEC* hps, int k, COLORREF color,
                                const char* text) {
    if (skp == nullptr || hps == nullptr || text == nullptr) return;
    const int y = static_cast<int>(static_cast<std::int64_t>(k) * hps->H / kReferenceHeight);
    skp->SetTextColor(color);
    skp->Text(kHudX, y, text, static_cast<int>(std::strlen(text)));
}

void SegmentVessel::DrawAttachmentHint(oapi::Sketchpad* skp, const HUDPAINTSPEC* hps) const {
    const char* text = HoldsChild() ? "M = Release Parent Attachment Point" : "N = Grapple Parent Attachment Point";
    DrawHudLine(skp, hps, kAttachmentHintRow, RGB(0, 255, 0), text);
}
