// animation.cpp - mesh animations: animations, their components and parent chains,
// states, and where a mesh group's points go for the present states (a null group list
// moves the whole mesh); a transform object handed to two components is warned about.
#include <cmath>

#include "hostsim/host/internal.h"

namespace hostsim {

namespace {

// How far a component's transform applies at an animation state: not at all below s0,
// fully from s1 on, linearly in between (s0 == s1 makes a step at s0).
double Fraction(double state, double s0, double s1) {
    if (std::isnan(state) || state < s0) return 0.0;
    if (state >= s1) return 1.0;
    return (state - s0) / (s1 - s0);
}

// Rotation by angle (radians) about a unit axis (Rodrigues).
MATRIX3 AxisRotation(const VECTOR3& axis, double angle) {
    VECTOR3 a = unit(axis);
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    return _M(t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y,
              t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x,
              t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c);
}

// The transform of one component at its animation's present state.
GroupTransform ComponentTransform(const Vessel& v, const AnimComponent& c) {
    GroupTransform g;
    if (!c.trans || c.anim >= v.animations.size()) return g;
    double f = Fraction(v.animations[c.anim].state, c.s0, c.s1);
    if (f == 0.0) return g;
    switch (c.trans->Type()) {
        case MGROUP_TRANSFORM::ROTATE: {
            const auto* r = static_cast<const MGROUP_ROTATE*>(c.trans);
            if (length(r->axis) == 0.0) return g;
            g.rot = AxisRotation(r->axis, f * static_cast<double>(r->angle));  // the float angle as given
            g.shift = r->ref - mul(g.rot, r->ref);
            break;
        }
        case MGROUP_TRANSFORM::TRANSLATE:
            g.shift = static_cast<const MGROUP_TRANSLATE*>(c.trans)->shift * f;
            break;
        default:
            break;
    }
    return g;
}

// b after a: p -> b(a(p)).
GroupTransform Then(const GroupTransform& a, const GroupTransform& b) {
    GroupTransform g;
    g.rot = mul(b.rot, a.rot);
    g.shift = mul(b.rot, a.shift) + b.shift;
    return g;
}

// Whether a transform moves a group of a mesh: a null group list is the whole mesh
// (its count is not looked at), as in the host; otherwise the groups it lists.
bool Names(const MGROUP_TRANSFORM* t, UINT mesh, UINT group) {
    if (!t || t->mesh != mesh) return false;
    switch (ReachOf(*t)) {
        case TransformReach::WholeMesh:
            return true;
        case TransformReach::Listed:
            for (UINT i = 0; i < t->ngrp; ++i)
                if (t->grp[i] == group) return true;
            return false;
        case TransformReach::Nothing:
            break;
    }
    return false;
}

// The component of a live vessel that already has this transform object, if any.
struct TransformUser {
    const Vessel* vessel = nullptr;
    std::size_t index = 0;  ///< the component's index in the vessel's components, from 0
};
// The count of live components per transform object says whether one exists; only then
// are the vessels searched for the first of them.
TransformUser UserOf(const MGROUP_TRANSFORM* t) {
    World& w = TheWorld();
    if (!internal::WorldAccess::TransformUses(w).count(t)) return {};
    for (const auto& v : internal::WorldAccess::Vessels(w)) {
        for (std::size_t i = 0; i < v->components.size(); ++i)
            if (v->components[i].trans == t) return {v.get(), i};
    }
    return {};
}

// Searched from the newest: a parent is mostly one of the last components added.
const AnimComponent* OwnComponent(const Vessel& v, ANIMATIONCOMPONENT_HANDLE h) {
    for (auto c = v.components.rbegin(); c != v.components.rend(); ++c)
        if (static_cast<const void*>(&*c) == h) return &*c;
    return nullptr;
}

}  // namespace

namespace internal {

void ReleaseComponents(World& w, Vessel& v) {
    auto& uses = WorldAccess::TransformUses(w);
    for (const AnimComponent& c : v.components) {
        auto it = uses.find(c.trans);
        if (it != uses.end() && --it->second == 0) uses.erase(it);
    }
    for (Animation& a : v.animations) a.components.clear();
    v.components.clear();
}

}  // namespace internal

TransformReach ReachOf(const MGROUP_TRANSFORM& t) {
    if (t.mesh == kLocalVertexList) return TransformReach::Nothing;
    if (!t.grp) return TransformReach::WholeMesh;
    return t.ngrp == 0 ? TransformReach::Nothing : TransformReach::Listed;
}

std::vector<RigComponent> RigOf(const Vessel& v) {
    std::vector<RigComponent> rig;
    for (const AnimComponent& c : v.components) {
        RigComponent r;
        r.anim = c.anim;
        r.s0 = c.s0;
        r.s1 = c.s1;
        const MGROUP_TRANSFORM& t = *c.trans;  // AddAnimationComponent refuses a component without one
        r.mesh = t.mesh;
        const TransformReach reach = ReachOf(t);
        r.wholeMesh = reach == TransformReach::WholeMesh;
        if (reach == TransformReach::Listed) r.groups.assign(t.grp, t.grp + t.ngrp);
        if (t.Type() == MGROUP_TRANSFORM::ROTATE) {
            const auto& rot = static_cast<const MGROUP_ROTATE&>(t);
            r.kind = RigComponent::Kind::Rotate;
            r.ref = rot.ref;
            r.axis = rot.axis;
            r.angle = static_cast<double>(rot.angle);  // the float angle as given
        } else if (t.Type() == MGROUP_TRANSFORM::TRANSLATE) {
            r.kind = RigComponent::Kind::Translate;
            r.shift = static_cast<const MGROUP_TRANSLATE&>(t).shift;
        }
        // A parent is an earlier component of the same vessel (the host checks it).
        for (std::size_t i = 0; c.parent && i < rig.size(); ++i)
            if (&v.components[i] == c.parent) r.parent = static_cast<int>(i);
        rig.push_back(std::move(r));
    }
    return rig;
}

// A group's point undergoes the transform of the component that names it first, then
// those of the component's parent, grandparent and so on outward. A group named by
// several components takes each such chain in the order the components were added.
GroupTransform World::GroupTransformOf(const Vessel& v, UINT mesh, UINT group) const {
    GroupTransform total;
    for (const AnimComponent& c : v.components) {
        if (!Names(c.trans, mesh, group)) continue;
        for (const AnimComponent* a = &c; a; a = a->parent) total = Then(total, ComponentTransform(v, *a));
    }
    return total;
}

// Group numbers are bounded so that a careless query cannot ask for billions of flags.
std::vector<UINT> World::UnanimatedGroups(const Vessel& v, UINT mesh, UINT maxGroup) const {
    constexpr UINT kMaxGroups = 1000000;  // groups per mesh
    if (maxGroup >= kMaxGroups) throw Error("group number " + std::to_string(maxGroup) + " is too large");
    std::vector<bool> named(static_cast<std::size_t>(maxGroup) + 1, false);
    for (const AnimComponent& c : v.components) {
        const MGROUP_TRANSFORM* t = c.trans;
        if (!t || t->mesh != mesh) continue;
        if (ReachOf(*t) == TransformReach::WholeMesh) return {};
        if (ReachOf(*t) != TransformReach::Listed) continue;
        for (UINT i = 0; i < t->ngrp; ++i)
            if (t->grp[i] <= maxGroup) named[t->grp[i]] = true;
    }
    std::vector<UINT> out;
    for (UINT g = 0; g <= maxGroup; ++g)
        if (!named[g]) out.push_back(g);
    return out;
}

}  // namespace hostsim

// --- VESSEL animation methods ----------------------------------------------------------------

using hostsim::TheWorld;

UINT VESSEL::CreateAnimation(double initial_state) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return 0;
    hostsim::Animation a;
    a.initial = initial_state;
    a.state = initial_state;
    v->animations.push_back(a);
    UINT id = static_cast<UINT>(v->animations.size() - 1);
    if (TheWorld().Tracing())
        TheWorld().Trace(v, "CreateAnimation(" + hostsim::FormatNumber(initial_state) + ") -> " + std::to_string(id));
    return id;
}

// Refused (null) for an unknown animation, a missing transform, or a parent that is not
// an earlier component of this vessel. The host keeps the transform pointer and rewrites
// the transform in place as the animation runs: a transform object that is already a
// component's (of any vessel) is taken, with a warning.
ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM* trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v || anim >= v->animations.size() || !trans) return nullptr;
    const hostsim::AnimComponent* p = nullptr;
    if (parent) {
        p = hostsim::OwnComponent(*v, parent);
        if (!p) return nullptr;
    }
    const hostsim::TransformUser user = hostsim::UserOf(trans);
    if (user.vessel)
        TheWorld().Warn(v, "AddAnimationComponent: component " + std::to_string(v->components.size()) +
                               " is handed the transform object of component " + std::to_string(user.index) +
                               " of " + user.vessel->name +
                               " (counted from 0); the host rewrites a transform in place as its animation "
                               "runs, so each component needs a transform object of its own");
    hostsim::AnimComponent c;
    c.anim = anim;
    c.s0 = state0;
    c.s1 = state1;
    c.trans = trans;
    c.parent = p;
    v->components.push_back(c);
    ++hostsim::internal::WorldAccess::TransformUses(TheWorld())[trans];
    hostsim::AnimComponent* added = &v->components.back();
    v->animations[anim].components.push_back(added);
    if (TheWorld().Tracing())
        TheWorld().Trace(v, "AddAnimationComponent(" + std::to_string(anim) + " " + hostsim::FormatNumber(state0) +
                                " " + hostsim::FormatNumber(state1) + ")");
    return static_cast<ANIMATIONCOMPONENT_HANDLE>(added);
}

namespace {
[[gnu::noinline, gnu::cold]] void TraceSetAnimation(const hostsim::Vessel* v, UINT anim, double state) {
    TheWorld().Trace(v, "SetAnimation(" + std::to_string(anim) + " " + hostsim::FormatNumber(state) + ")");
}
}  // namespace

bool VESSEL::SetAnimation(UINT anim, double state) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v || anim >= v->animations.size()) return false;
    v->animations[anim].state = state;
    if (TheWorld().Tracing()) [[unlikely]]
        TraceSetAnimation(v, anim, state);
    return true;
}
