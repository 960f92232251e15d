// SegmentVessel.h - the framework class shared by the three truss segment vessels:
// the parent attachment point ("MP"), grapple, release and hand-over release, the
// key and query protocol's skeleton and the HUD's line drawing.
#pragma once

#include "Orbitersdk.h"

/// A truss segment vessel: holds the next segment at its parent attachment point. A
/// VESSEL3, so that the host draws its HUD (through the Sketchpad callback).
class SegmentVessel : public VESSEL3 {
public:
    /// A segment for the host's vessel hVessel; the definition waits for the class caps.
    SegmentVessel(OBJHANDLE hVessel, int fmodel);

    /// Queries first (whatever down and the key state), then down, then the shift, Ctrl
    /// and Alt keys (a command with any of them held is the host's), then the segment's
    /// command table.
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;

    /// Reference height (of 768) of the HUD's grapple or release hint line.
    static constexpr int kAttachmentHintRow = 244;

    /// The parent attachment point (null until the definition creates it).
    ATTACHMENTHANDLE ParentAttachment() const { return parentAttachment; }

protected:
    /// Answers a query code of this segment into answer; false: not a query here.
    virtual bool AnswerQuery(DWORD key, int& answer) const;
    /// Runs a command key (down, no shift, Ctrl or Alt held); returns the result, 0 if not taken.
    /// The base takes N (grapple) and M (release).
    virtual int RunCommand(DWORD key);

    /// Grapple: attach the first nearby vessel whose "MM..." point lies at the
    /// parent attachment point, after freeing it from any other holder.
    void Grapple();
    /// Release whatever is held at the parent attachment point.
    void Release();
    /// Let go of the held child once another holder has it at its "GS..." point.
    void HandOverRelease();
    /// True while a vessel is held at the parent attachment point.
    bool HoldsChild() const;

    /// Adds the reentry particle stream that every truss segment has (the same record
    /// for all three segments).
    void AddSegmentReentryStream();

    /// Draws one HUD text line at x = 10, y = trunc(k * H / 768) in a colour.
    static void DrawHudLine(oapi::Sketchpad* skp, const HUDPAINTSPEC* hps, int k, COLORREF color, const char* text);
    /// The grapple or release hint line (at kAttachmentHintRow, green).
    void DrawAttachmentHint(oapi::Sketchpad* skp, const HUDPAINTSPEC* hps) const;

    ATTACHMENTHANDLE parentAttachment = nullptr;  ///< "MP", a point for a child
};
