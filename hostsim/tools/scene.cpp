// scene.cpp - the picture scene of the world (see scene.h).
#include "hostsim/tools/scene.h"

namespace hostsim {

Scene SceneOfWorld(const World& w, const std::vector<const Vessel*>& vessels, const MeshFinder& find) {
    std::vector<const Vessel*> shown = vessels;
    if (shown.empty())
        for (std::size_t i = 0; i < w.VesselCount(); ++i) shown.push_back(&w.VesselAt(i));
    Scene s;
    for (const Vessel* v : shown) {
        bool drawn = false;
        for (std::size_t m = 0; m < v->meshes.size(); ++m) {
            const LoadedMesh* mesh = find ? find(v->meshes[m]) : nullptr;
            if (!mesh) continue;
            PlacedMesh pm;
            pm.mesh = mesh;
            pm.pos = v->pos;
            pm.rot = v->rot;
            for (std::size_t g = 0; g < mesh->mesh.groups.size(); ++g)
                pm.groups.push_back(w.GroupTransformOf(*v, static_cast<UINT>(m), static_cast<UINT>(g)));
            s.meshes.push_back(std::move(pm));
            drawn = true;
        }
        if (!drawn) s.marks.push_back({v->pos, v->name});
    }
    // The Sun is so far that one direction serves the whole scene: from its first vessel.
    const VECTOR3 from = !s.meshes.empty() ? s.meshes[0].pos : !s.marks.empty() ? s.marks[0].pos : w.Earth().pos;
    s.sunDir = UnitOrZero(w.Sun().pos - from);
    s.hasEarth = w.Earth().radius > 0;
    s.earthCentre = w.Earth().pos;
    s.earthRadius = w.Earth().radius;
    return s;
}

}  // namespace hostsim
