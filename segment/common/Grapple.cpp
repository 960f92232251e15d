// Grapple.cpp - grapple, release and hand-over release of the next segment at the
// parent attachment point.
#include "SegmentVessel.h"

namespace {

constexpr double kSearchMargin = 10.0;     // m, added to a vessel's size when looking for candidates
constexpr double kCaptureDistance = 0.3;   // m, a point closer than this to ours is taken
constexpr double kDetachVelocity = 0.0;    // m/s, every release

/// True when an attachment id begins with the two characters of prefix (case-sensitive);
/// a null or shorter id is never read past its end.
bool IdBegins(const char* id, const char (&prefix)[3]) {
    return id != nullptr && id[0] == prefix[0] && id[1] == prefix[1];
}

/// The global position of a vessel's attachment point.
VECTOR3 GlobalPointPos(const VESSEL& v, ATTACHMENTHANDLE point) {
    VECTOR3 pos, dir, rot;
    v.GetAttachmentParams(point, pos, dir, rot);
    VECTOR3 global;
    v.Local2Global(pos, global);
    return global;
}

}  // namespace

bool SegmentVessel::HoldsChild() const {
    return parentAttachment != nullptr && GetAttachmentStatus(parentAttachment) != nullptr;
}

void SegmentVessel::Grapple() {
    if (parentAttachment == nullptr) return;
    const VECTOR3 p = GlobalPointPos(*this, parentAttachment);
    const OBJHANDLE self = GetHandle();
    OBJHANDLE candidate = nullptr;
    ATTACHMENTHANDLE candidatePoint = nullptr;
    for (DWORD i = 0; i < oapiGetVesselCount() && candidate == nullptr; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == nullptr || h == self) continue;
        VECTOR3 centre;
        oapiGetGlobalPos(h, &centre);
        if (!(dist(centre, p) < oapiGetSize(h) + kSearchMargin)) continue;
        const VESSEL* v = oapiGetVesselInterface(h);
        if (v == nullptr) continue;
        for (DWORD j = 0; j < v->AttachmentCount(true); ++j) {
            ATTACHMENTHANDLE q = v->GetAttachmentHandle(true, j);
            if (q == nullptr || !IdBegins(v->GetAttachmentId(q), "MM")) continue;
            if (dist(GlobalPointPos(*v, q), p) < kCaptureDistance) {
                candidate = h;
                candidatePoint = q;
                break;
            }
        }
    }
    if (candidate == nullptr) return;
    // Free the candidate from every other holder first: all their child points are visited.
    for (DWORD i = 0; i < oapiGetVesselCount(); ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == nullptr || h == self || h == candidate) continue;
        const VESSEL* w = oapiGetVesselInterface(h);
        if (w == nullptr) continue;
        for (DWORD j = 0; j < w->AttachmentCount(false); ++j) {
            ATTACHMENTHANDLE r = w->GetAttachmentHandle(false, j);
            if (r != nullptr && w->GetAttachmentStatus(r) == candidate) w->DetachChild(r, kDetachVelocity);
        }
    }
    AttachChild(candidate, parentAttachment, candidatePoint);
}

void SegmentVessel::Release() {
    if (parentAttachment != nullptr) DetachChild(parentAttachment, kDetachVelocity);
}

void SegmentVessel::HandOverRelease() {
    if (parentAttachment == nullptr) return;
    OBJHANDLE child = GetAttachmentStatus(parentAttachment);
    if (child == nullptr) return;
    const VESSEL* c = oapiGetVesselInterface(child);
    if (c == nullptr) return;
    const DWORD points = c->AttachmentCount(true);
    for (DWORD j = 0; j < points; ++j) {
        ATTACHMENTHANDLE q = c->GetAttachmentHandle(true, j);
        if (q == nullptr || !IdBegins(c->GetAttachmentId(q), "GS")) continue;
        // Only the first such point counts.
        if (c->GetAttachmentStatus(q) != nullptr) DetachChild(parentAttachment, kDetachVelocity);
        return;
    }
}
