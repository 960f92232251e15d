// host_mesh_world.cpp - the mesh tools' reading of the world (see mesh_world.h).
#include "hostsim/mesh_world.h"

namespace hostsim {

// The folders are set after Clear, so the new values stand whatever Clear leaves behind, and the
// emptied class folder list keeps entries of an earlier setup out of the new one.
void ResetWorld(World& w, const std::string& root, const std::string& moduleDir) {
    w.Clear();
    w.root = root;
    w.moduleDir = moduleDir;
    w.classDirs.clear();
}

Vessel& AddVessel(World& w, const std::string& name, const std::string& className) {
    return w.CreateVessel(name, className);
}

void PlaceInOrbit(World& w, Vessel& v, double altitude, double inclination) {
    w.SetCircularOrbit(v, altitude, inclination);
}

// The pointers are borrowed from the world's owning ones: they must not be deleted, nor kept once
// their vessel is gone.
std::vector<Vessel*> VesselsOf(const World& w) {
    std::vector<Vessel*> out;
    for (const auto& v : w.vessels) out.push_back(v.get());
    return out;
}

Vessel* VesselNamed(const World& w, const std::string& name) { return w.FindVessel(name); }

const std::string& NameOf(const Vessel& v) { return v.name; }

std::vector<std::string> MeshNamesOf(const Vessel& v) { return v.meshes; }

VesselPose PoseOf(const Vessel& v) { return {v.pos, v.rot}; }

std::vector<RigComponent> RigComponentsOf(const Vessel& v) {
    std::vector<RigComponent> out;
    for (const AnimComponent& c : v.components) {
        RigComponent r;
        r.anim = c.anim;
        r.s0 = c.s0;
        r.s1 = c.s1;
        // A component without a transform keeps kind Other and no groups but still takes its place
        // in the list, so that indices here match those of v.components.
        if (const MGROUP_TRANSFORM* t = c.trans) {
            r.mesh = t->mesh;
            if (t->grp) r.groups.assign(t->grp, t->grp + t->ngrp);
            if (t->Type() == TRANSFORM_ROTATE) {
                const auto* rot = static_cast<const MGROUP_ROTATE*>(t);
                r.kind = RigComponent::Kind::Rotate;
                r.ref = rot->ref;
                r.axis = rot->axis;
                r.angle = rot->angle;
            } else if (t->Type() == TRANSFORM_TRANSLATE) {
                r.kind = RigComponent::Kind::Translate;
                r.shift = static_cast<const MGROUP_TRANSLATE*>(t)->shift;
            }
        }
        // While component n is read, out holds exactly the n before it, so only an earlier
        // component can match as parent. A third component whose parent is the address of the
        // first gets 0; without a match the -1 stays.
        for (std::size_t i = 0; i < out.size(); ++i)
            if (&v.components[i] == c.parent) r.parent = static_cast<int>(i);
        out.push_back(r);
    }
    return out;
}

std::size_t AnimationCountOf(const Vessel& v) { return v.animations.size(); }

void SetAnimationState(Vessel& v, UINT anim, double state) {
    if (anim < v.animations.size()) v.animations[anim].state = state;
}

GroupTransform GroupPlacementOf(const World& w, const Vessel& v, UINT mesh, UINT group) {
    return w.GroupTransformOf(v, mesh, group);
}

std::vector<PointOfVessel> PointsOf(const Vessel& v) {
    std::vector<PointOfVessel> out;
    for (const auto* list : {&v.parentPoints, &v.childPoints})
        for (const AttachPoint* p : *list) out.push_back({p->toparent, p->pos, p->dir, p->rot, p->id});
    return out;
}

bool AttachAtPoints(World& w, Vessel& parent, int childPoint, Vessel& child, int parentPoint) {
    // Each index is checked against the list of its own vessel before the brackets below, which do
    // no range check: childPoint belongs to the parent, parentPoint to the child.
    if (childPoint < 0 || parentPoint < 0 || static_cast<std::size_t>(childPoint) >= parent.childPoints.size() ||
        static_cast<std::size_t>(parentPoint) >= child.parentPoints.size())
        return false;
    return w.Attach(parent, parent.childPoints[childPoint], child, child.parentPoints[parentPoint]);
}

Scene SceneOfWorld(const World& w, const std::vector<Vessel*>& vessels, const MeshFinder& find) {
    Scene s;
    for (Vessel* v : vessels.empty() ? VesselsOf(w) : vessels) {
        bool drawn = false;
        for (std::size_t m = 0; m < v->meshes.size(); ++m) {
            // Calling an empty std::function throws, so an absent finder counts as knowing no
            // mesh, and every vessel then ends up as a mark.
            const LoadedMesh* mesh = find ? find(v->meshes[m]) : nullptr;
            if (!mesh) continue;
            PlacedMesh pm;
            pm.mesh = mesh;
            pm.pos = v->pos;
            pm.rot = v->rot;
            // One transform is pushed for each group in mesh order, so pm.groups[g] belongs to
            // group g of the mesh; skipping a group would shift all later ones.
            for (std::size_t g = 0; g < mesh->mesh.groups.size(); ++g)
                pm.groups.push_back(w.GroupTransformOf(*v, static_cast<UINT>(m), static_cast<UINT>(g)));
            s.meshes.push_back(std::move(pm));
            drawn = true;
        }
        if (!drawn) s.marks.push_back({v->pos, v->name});
    }
    // The Sun is so far that one direction serves the whole scene: from its first vessel.
    const VECTOR3 from = !s.meshes.empty() ? s.meshes[0].pos : !s.marks.empty() ? s.marks[0].pos : w.earth.pos;
    // The difference runs from the scene towards the Sun. A placed mesh is preferred as the
    // starting point, then a mark, and an empty scene falls back on the Earth's centre.
    s.sunDir = unit(w.sun.pos - from);
    s.hasEarth = w.earth.radius > 0;
    s.earthCentre = w.earth.pos;
    s.earthRadius = w.earth.radius;
    return s;
}

VECTOR3 SunPosition(const World& w) { return w.sun.pos; }
VECTOR3 EarthPosition(const World& w) { return w.earth.pos; }
double EarthRadius(const World& w) { return w.earth.radius; }

}  // namespace hostsim
