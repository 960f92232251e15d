// picture_bench.cpp - the cost of one picture of the deployed demo truss (P3/P4 + P5 + P6
// with their stand-in meshes, the Earth below) as PNG: build the scene from the world,
// shade, sort and draw.
#include <benchmark/benchmark.h>

#include "hostsim/host/mesh.h"
#include "hostsim/tools/picture.h"
#include "hostsim/tools/scene.h"

using namespace hostsim;
using namespace hostsim::tools;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

void BM_TrussPicture(benchmark::State& state) {
    World& w = TheWorld();
    w.Clear();
    w.SetFolders({TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR, {}, {TRUSS_SOURCE_DIR "/Meshes"}});
    const Vessel& p34 = w.CreateVessel("P34", "kvt_trs34");
    const Vessel& p5 = w.CreateVessel("P5", "kvt_trs5");
    const Vessel& p6 = w.CreateVessel("P6", "kvt_trs6");
    w.SetCircularOrbit(p34, 400e3, 51.6);
    w.Attach(p34, p34.childPoints.at(0), p5, p5.parentPoints.at(0));
    w.Attach(p5, p5.childPoints.at(0), p6, p6.parentPoints.at(0));
    std::size_t triangles = 0;
    for (const Vessel* v : {&p34, &p5, &p6}) {
        for (UINT a = 0; a < v->animations.size(); ++a) v->iface->SetAnimation(a, 1.0);
        for (const MeshGroup& g : v->meshes.at(0).file->groups) triangles += g.triangles.size();
    }
    Camera cam;
    cam.target = p5.pos;
    // From outside and above the truss, looking down past it at the Earth.
    cam.position = p5.pos + unit(p5.pos) * 60 + _V(110, 0, 40);
    cam.perspective = true;
    const PictureFormat format{1200, 800, "P3/P4, P5, P6 deployed"};
    TextureShelf textures(w.Folders());
    for (auto _ : state) {
        const Scene s = SceneOfWorld(w, {}, textures);
        benchmark::DoNotOptimize(PicturePng(s, cam, format));
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    w.Clear();
}
BENCHMARK(BM_TrussPicture)->Unit(benchmark::kMillisecond);

}  // namespace
