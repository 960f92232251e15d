// picture_bench.cpp - the cost of one picture of the deployed demo truss (P3/P4 + P5 + P6
// with their stand-in meshes, the Earth below) as PNG: build the scene from the world,
// shade, sort and draw.
#include <benchmark/benchmark.h>

#include <map>

#include "hostsim/mesh_world.h"
#include "hostsim/picture.h"

using namespace hostsim;

namespace {

void BM_TrussPicture(benchmark::State& state) {
    World& w = TheWorld();
    ResetWorld(w, TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR);
    Vessel& p34 = AddVessel(w, "P34", "kvt_trs34");
    Vessel& p5 = AddVessel(w, "P5", "kvt_trs5");
    Vessel& p6 = AddVessel(w, "P6", "kvt_trs6");
    PlaceInOrbit(w, p34, 400e3, 51.6);
    AttachAtPoints(w, p34, 0, p5, 0);
    AttachAtPoints(w, p5, 0, p6, 0);
    for (Vessel* v : {&p34, &p6})
        for (UINT a = 0; a < AnimationCountOf(*v); ++a) SetAnimationState(*v, a, 1.0);
    std::map<std::string, LoadedMesh> meshes;
    std::size_t triangles = 0;
    for (Vessel* v : VesselsOf(w)) {
        const std::string name = MeshNamesOf(*v)[0];
        LoadedMesh& lm = meshes[name] = LoadMesh(std::string(TRUSS_SOURCE_DIR) + "/Meshes/" + name + ".msh",
                                                 std::string(TRUSS_SOURCE_DIR) + "/Textures");
        for (const MeshGroup& g : lm.mesh.groups) triangles += g.triangles.size();
    }
    Camera cam;
    cam.target = p5.pos;
    // From outside and above the truss, looking down past it at the Earth.
    cam.position = p5.pos + unit(p5.pos) * 60 + _V(110, 0, 40);
    cam.perspective = true;
    const PictureFormat format{1200, 800, "P3/P4, P5, P6 deployed"};
    for (auto _ : state) {
        const Scene s = SceneOfWorld(w, {}, [&](const std::string& n) { return &meshes.at(n); });
        benchmark::DoNotOptimize(PicturePng(s, cam, format));
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    ResetWorld(w, TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR);
}
BENCHMARK(BM_TrussPicture)->Unit(benchmark::kMillisecond);

}  // namespace
