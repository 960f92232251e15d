// attachments.cpp - attachment points and the host's attachment rules: geometry,
// attaching, detaching, children that follow their parents, and the VESSEL methods.
#include <cmath>

#include "hostsim/host/internal.h"

namespace hostsim {

using internal::OwnPoint;
using internal::Record;
using internal::WorldAccess;

namespace {

// An orthonormal frame (columns: direction, rotation vector, their cross product) from a
// point's direction and rotation vector; the rotation vector is made perpendicular to the
// direction first, and any perpendicular serves when the two are parallel.
MATRIX3 PointFrame(const VECTOR3& dir, const VECTOR3& rot) {
    VECTOR3 d = UnitOrZero(dir);
    if (length(d) == 0.0) d = _V(0, 0, 1);
    VECTOR3 r = rot - d * dotp(rot, d);
    if (length(r) < 1e-12) r = std::fabs(d.x) < 0.9 ? crossp(d, _V(1, 0, 0)) : crossp(d, _V(0, 1, 0));
    r = unit(r);
    VECTOR3 t = crossp(d, r);
    return _M(d.x, r.x, t.x, d.y, r.y, t.y, d.z, r.z, t.z);
}

MATRIX3 Transpose(const MATRIX3& m) { return _M(m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33); }

// The root of the tree a vessel hangs in (a loop is never made, so this ends).
const Vessel& Root(const Vessel& v) {
    const Vessel* r = &v;
    while (const Vessel* p = r->parent()) r = p;
    return *r;
}

// Links a child point and the point of the child that hangs on it.
void LinkPoints(World& w, AttachPoint& parentPoint, AttachPoint& childPoint) {
    parentPoint.mate = &childPoint;
    childPoint.mate = &parentPoint;
    ++parentPoint.owner->heldChildren;
    ++WorldAccess::Links(w);
}

// Unlinks a child point from the child's point that hangs on it.
void Unlink(World& w, AttachPoint& p) {
    if (!p.mate) return;
    p.mate->mate = nullptr;
    p.mate = nullptr;
    --p.owner->heldChildren;
    --WorldAccess::Links(w);
}

}  // namespace

namespace internal {

std::string PointProblem(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot) {
    if (PointWithin(pos, dir, rot)) return {};
    if (!Finite(pos) || !Finite(dir) || !Finite(rot)) return "a value that is not finite";
    return text::Format("%g m from the vessel's centre is beyond %g m", std::hypot(pos.x, pos.y, pos.z),
                        MotionBounds::kDistance);
}

// Every point is on one of the two lists (plain arrays, quicker to look over than the
// points' own storage).
AttachPoint* OwnPoint(Vessel& v, const void* h) {
    if (!h) return nullptr;
    for (Link<AttachPoint>& p : v.childPoints)
        if (static_cast<const void*>(p.get()) == h) return p.get();
    for (Link<AttachPoint>& p : v.parentPoints)
        if (static_cast<const void*>(p.get()) == h) return p.get();
    return nullptr;
}

void MarkNewState(Vessel& v) {
    WorldAccess::Posed(TheWorld()).push_back(&v);
    v.nextSet = true;
}

Slot PlacingSlot() { return WorldAccess::FramePending(TheWorld()) ? Slot::Next : Slot::Current; }

// Geometry of a (non-loose) attachment: the child is turned so that its point's direction
// is opposite to the parent point's direction and its point's rotation vector parallel
// to the parent point's rotation vector, then placed so that the two points coincide.
// A loose child keeps the attitude relative to its parent that it had when attached.
// Children follow at once, down each tree, and share their parent's velocity.
void PlaceChildren(Vessel& parent, Slot slot) {
    const PoseRef p = PoseIn(parent, slot);
    for (Link<AttachPoint>& pp : parent.childPoints) {
        AttachPoint* cp = pp->mate.get();
        if (!cp) continue;
        Vessel& child = *cp->owner;
        const PoseRef c = PoseToWrite(child, slot);  // placed whole below
        if (cp->loose) {
            c.rot = mul(p.rot, cp->looseRot);
        } else {
            if (!pp->mateTurnKnown) {
                MATRIX3 target = PointFrame(-pp->dir, pp->rot);  // parent frame
                if (!cp->ownFrameKnown) {
                    cp->ownFrameT = Transpose(PointFrame(cp->dir, cp->rot));  // child frame
                    cp->ownFrameKnown = true;
                }
                pp->mateTurn = mul(target, cp->ownFrameT);
                pp->mateTurnKnown = true;
            }
            c.rot = mul(p.rot, pp->mateTurn);
        }
        c.pos = mul(p.rot, pp->pos) + p.pos - mul(c.rot, cp->pos);
        c.vel = p.vel;
        PlaceChildren(child, slot);
    }
}

void SettlePlacement(World& w) {
    bool& pending = WorldAccess::PlacementPending(w);
    if (!pending) return;
    pending = false;
    if (WorldAccess::Links(w) == 0) return;
    const auto& vessels = WorldAccess::Vessels(w);
    for (std::size_t i = 0; i < vessels.size(); ++i) {
        PrefetchAhead(w, i);
        Vessel& v = *vessels[i];
        if (v.heldChildren > 0 && !v.parent()) PlaceChildren(v, Slot::Next);
    }
}

}  // namespace internal

// Rules of AttachChild:
//  - the parent point must be one of the parent's child points, the child point one of
//    the child's to-parent points (else false);
//  - a vessel cannot hang below itself or below one of its descendants (a loop: false);
//  - a parent point that holds another vessel is refused (false);
//  - re-attaching a child at the point that holds it succeeds (and places it again);
//  - a vessel has at most one parent: one held elsewhere is first let go there.
bool World::Attach(const Vessel& parentRecord, const AttachPoint* parentPointRecord, const Vessel& childRecord,
                   const AttachPoint* childPointRecord) {
    Vessel& parent = Own(parentRecord);
    Vessel& child = Own(childRecord);
    AttachPoint* parentPoint = internal::OwnPoint(parent, parentPointRecord);
    AttachPoint* childPoint = internal::OwnPoint(child, childPointRecord);
    internal::SettlePlacement(*this);
    if (!parentPoint || parentPoint->toparent) return false;
    if (!childPoint || !childPoint->toparent) return false;
    for (const Vessel* a = &parent; a; a = a->parent())
        if (a == &child) return false;
    if (parentPoint->mate && parentPoint->mate->owner != &child) return false;
    const internal::Slot slot = internal::PlacingSlot();
    if (parentPoint->mate != childPoint) {
        if (AttachPoint* held = child.heldBy()) Unlink(*this, *held);
        LinkPoints(*this, *parentPoint, *childPoint);
        parentPoint->mateTurnKnown = false;
        if (childPoint->loose)
            childPoint->looseRot = mul(Transpose(internal::PoseIn(parent, slot).rot), internal::PoseIn(child, slot).rot);
    }
    internal::PlaceChildren(parent, slot);
    return true;
}

// Rules of DetachChild: false when nothing hangs at the point; otherwise the child stays
// where it is with the parent's velocity, plus the parent's rotation carried to the
// child's point (R_parent (r x w_parent), r the point's place in the parent's frame, w the
// parent's angular velocity in its own frame), plus vel along the parent point's global
// direction. It keeps turning as it turned with the parent, and moves as its tree's root
// does: Orbiting when the root orbits, else Pinned at speed 0, else Drifting. Its own
// children stay on it.
bool World::Detach(const Vessel& parentRecord, const AttachPoint* parentPointRecord, double vel) {
    Vessel& parent = Own(parentRecord);
    AttachPoint* parentPoint = internal::OwnPoint(parent, parentPointRecord);
    internal::SettlePlacement(*this);
    if (!parentPoint || parentPoint->toparent || !parentPoint->mate) return false;
    Vessel& child = *parentPoint->mate->owner;
    const VECTOR3 spin = child.angularVelocity();
    Unlink(*this, *parentPoint);
    const internal::Slot slot = internal::PlacingSlot();
    const internal::PoseRef p = internal::PoseIn(parent, slot);
    const VECTOR3 turning = mul(p.rot, crossp(parentPoint->pos, parent.angularVelocity()));
    internal::PoseIn(child, slot).vel = p.vel + turning + mul(p.rot, UnitOrZero(parentPoint->dir)) * vel;
    child.spin = spin;
    Motion rootMotion = Root(parent).motion;
    if (rootMotion == Motion::Orbiting) child.motion = Motion::Orbiting;
    else child.motion = length(internal::PoseIn(child, slot).vel) == 0.0 ? Motion::Pinned : Motion::Drifting;
    internal::PlaceChildren(child, slot);
    return true;
}

void World::SetHolderReport(HolderReport report) { holderReport_ = std::move(report); }

}  // namespace hostsim

// --- VESSEL attachment methods -------------------------------------------------------------

using hostsim::AttachPoint;
using hostsim::TheWorld;
using hostsim::internal::OwnPoint;
using hostsim::internal::TraceCall;

namespace {

/// How the trace names a point of a vessel: "P" (to-parent) or "C" (child) and its index,
/// "unknown" for a handle that is none of the vessel's points.
std::string PointName(const hostsim::Vessel* v, const AttachPoint* p) {
    if (!v || !p) return "unknown";
    const auto& list = p->toparent ? v->parentPoints : v->childPoints;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == p) return (p->toparent ? "P" : "C") + std::to_string(i);
    return "unknown";
}

}  // namespace

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot,
                                          const char* id, bool loose) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return nullptr;
    std::string name = id ? id : "";
    hostsim::internal::Record(*v, "CreateAttachment",
                              {toparent ? 1.0 : 0.0, pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, rot.x, rot.y, rot.z,
                               loose ? 1.0 : 0.0},
                              name);
    // A point the host could not place a vessel at is not made.
    if (const std::string problem = hostsim::internal::PointProblem(pos, dir, rot); !problem.empty()) {
        TheWorld().Warn(v, "CreateAttachment refused (no point made): " + problem);
        return nullptr;
    }
    AttachPoint& p = v->points.emplace_back();
    p.owner = v;
    p.toparent = toparent;
    p.pos = pos;
    p.dir = dir;
    p.rot = rot;
    p.id = name;
    p.loose = loose;
    (toparent ? v->parentPoints : v->childPoints).push_back(&p);
    return static_cast<ATTACHMENTHANDLE>(&p);
}

namespace {

// The trace lines of the point queries a segment makes every frame (its hand-over
// check), each giving the answer.
[[gnu::noinline, gnu::cold]] DWORD TracedAttachmentCount(const hostsim::Vessel* v, bool toparent, DWORD n) {
    TheWorld().Trace(v, std::string("AttachmentCount(") + (toparent ? "true" : "false") + ") -> " + std::to_string(n));
    return n;
}
[[gnu::noinline, gnu::cold]] ATTACHMENTHANDLE TracedAttachmentHandle(const hostsim::Vessel* v, bool toparent, DWORD i,
                                                                     AttachPoint* p) {
    TheWorld().Trace(v, std::string("GetAttachmentHandle(") + (toparent ? "true " : "false ") + std::to_string(i) +
                            ") -> " + (p ? PointName(v, p) : "null"));
    return static_cast<ATTACHMENTHANDLE>(p);
}
[[gnu::noinline, gnu::cold]] const char* TracedAttachmentId(const hostsim::Vessel* v, const AttachPoint* p) {
    TheWorld().Trace(v, "GetAttachmentId(" + PointName(v, p) + ") -> " + (p ? "\"" + p->id + "\"" : "null"));
    return p ? p->id.c_str() : nullptr;
}

}  // namespace

DWORD VESSEL::AttachmentCount(bool toparent) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    const DWORD n = !v ? 0 : static_cast<DWORD>(toparent ? v->parentPoints.size() : v->childPoints.size());
    if (hostsim::internal::Traced()) [[unlikely]]
        return TracedAttachmentCount(v, toparent, n);
    return n;
}

ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return nullptr;
    std::vector<hostsim::Link<AttachPoint>>& list = toparent ? v->parentPoints : v->childPoints;
    AttachPoint* p = i < list.size() ? list[i].get() : nullptr;
    if (hostsim::internal::Traced()) [[unlikely]]
        return TracedAttachmentHandle(v, toparent, i, p);
    return static_cast<ATTACHMENTHANDLE>(p);
}

const char* VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    AttachPoint* p = v ? OwnPoint(*v, attachment) : nullptr;
    if (hostsim::internal::Traced()) [[unlikely]]
        return TracedAttachmentId(v, p);
    return p ? p->id.c_str() : nullptr;
}

// An unknown point leaves the three vectors as they were.
void VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir, VECTOR3& rot) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    AttachPoint* p = v ? OwnPoint(*v, attachment) : nullptr;
    TraceCall(v, [&] {
        return "GetAttachmentParams(" + PointName(v, p) + ")" +
               (p ? " -> " + hostsim::internal::Join({p->pos.x, p->pos.y, p->pos.z, p->dir.x, p->dir.y, p->dir.z,
                                                       p->rot.x, p->rot.y, p->rot.z})
                  : std::string());
    });
    if (!p) return;
    pos = p->pos;
    dir = p->dir;
    rot = p->rot;
}

namespace {

/// Moves a point of vessel v to new vectors (taken) and what hangs there with it.
inline void MovePoint(hostsim::Vessel& v, AttachPoint& p, const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot) {
    p.pos = pos;
    p.dir = dir;
    p.rot = rot;
    p.mateTurnKnown = false;
    p.ownFrameKnown = false;
    if (!p.mate) return;
    p.mate->mateTurnKnown = false;
    if (!hostsim::internal::WorldAccess::PlacementPending(TheWorld()))
        hostsim::internal::PlaceChildren(p.toparent ? *p.mate->owner : v, hostsim::internal::PlacingSlot());
}

/// SetAttachmentParams while tracing: its trace line, then the point moved, or (vectors
/// the host refuses) the warning.
[[gnu::noinline, gnu::cold]] void TracedAttachmentParams(hostsim::Vessel& v, AttachPoint& p, const VECTOR3& pos,
                                                         const VECTOR3& dir, const VECTOR3& rot, bool refused) {
    if (TheWorld().Tracing())
        TheWorld().Trace(&v, "SetAttachmentParams(" + PointName(&v, &p) + " " +
                                 hostsim::internal::Join({pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, rot.x, rot.y, rot.z}) +
                                 ")");
    if (!refused) MovePoint(v, p, pos, dir, rot);
    else TheWorld().Warn(&v, "SetAttachmentParams refused (the point stays): " +
                                 hostsim::internal::PointProblem(pos, dir, rot));
}

/// GetAttachmentStatus past the plain case (a to-parent point while a holder report is set,
/// or a trace): the report asked, the trace line made; gives the answer.
[[gnu::noinline]] OBJHANDLE AttachmentStatusOf(const hostsim::Vessel* v, const AttachPoint* p,
                                               const hostsim::Vessel* attached) {
    const hostsim::World& w = TheWorld();
    const hostsim::World::HolderReport& report = hostsim::internal::WorldAccess::HolderReport(w);
    if (p && p->toparent && report) {
        if (const hostsim::Vessel* reported = w.ResolveVessel(report(*p, attached))) attached = reported;
    }
    if (hostsim::internal::Traced())
        w.Trace(v, p ? "GetAttachmentStatus(" + PointName(v, p) + ") -> " + (attached ? attached->name : "null")
                     : std::string("GetAttachmentStatus(unknown) -> null"));
    return attached ? hostsim::HandleOf(*attached) : nullptr;
}

}  // namespace

// A moved point takes what hangs there along at once: a child at a child point, or this
// vessel itself when the point is the one it hangs by. In a post-step it moves the new
// state that the frame makes current after the post-steps (once the frame places the
// children there itself, it takes the new point along).
void VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos, const VECTOR3& dir,
                                 const VECTOR3& rot) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    AttachPoint* p = v ? OwnPoint(*v, attachment) : nullptr;
    if (!p) return;
    // A place the host could not put a vessel at leaves the point where it is.
    const bool refused = !hostsim::internal::PointWithin(pos, dir, rot);
    if (refused || TheWorld().Tracing()) [[unlikely]]
        return TracedAttachmentParams(*v, *p, pos, dir, rot, refused);
    MovePoint(*v, *p, pos, dir, rot);
}

// A child point reports the vessel hanging there; a to-parent point the vessel it hangs
// on, or the live vessel the world's holder report names for it instead.
OBJHANDLE VESSEL::GetAttachmentStatus(ATTACHMENTHANDLE attachment) const {
    const hostsim::World& w = TheWorld();
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    AttachPoint* p = v ? OwnPoint(*v, attachment) : nullptr;
    const hostsim::Vessel* attached = p && p->mate ? p->mate->owner.get() : nullptr;
    if (hostsim::internal::Traced() || (p && p->toparent && hostsim::internal::WorldAccess::HolderReport(w)))
        [[unlikely]] return AttachmentStatusOf(v, p, attached);
    return attached ? hostsim::HandleOf(*attached) : nullptr;
}

bool VESSEL::AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment, ATTACHMENTHANDLE child_attachment) const {
    hostsim::World& w = TheWorld();
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    hostsim::Vessel* c = hostsim::internal::Live(child);
    if (!v || !c) return false;
    bool ok = w.Attach(*v, OwnPoint(*v, attachment), *c, OwnPoint(*c, child_attachment));
    w.Trace(v, "AttachChild(" + c->name + ") -> " + (ok ? "true" : "false"));
    return ok;
}

bool VESSEL::DetachChild(ATTACHMENTHANDLE attachment, double vel) const {
    hostsim::World& w = TheWorld();
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return false;
    bool ok = w.Detach(*v, OwnPoint(*v, attachment), vel);
    w.Trace(v, "DetachChild(" + hostsim::FormatNumber(vel) + ") -> " + (ok ? "true" : "false"));
    return ok;
}
