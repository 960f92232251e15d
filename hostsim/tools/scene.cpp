// scene.cpp - the picture scene of the world (see scene.h).
#include "hostsim/tools/scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "hostsim/host/mesh.h"

namespace hostsim {
namespace tools {

namespace {

constexpr WORD kExternal = 0x01;  ///< MESHVIS_EXTERNAL: seen in external views

}  // namespace

// The folder order is kept, as it decides which texture Find takes first. A path must come without
// a trailing slash: "X/Meshes" gives "X/Textures", but "X/Meshes/" would give "X/Meshes/Textures".
TextureShelf::TextureShelf(const HostFolders& folders) {
    for (const std::string& m : folders.meshes)
        folders_.push_back((std::filesystem::path(m).parent_path() / "Textures").string());
}

const TextureImage* TextureShelf::Find(const std::string& name) {
    // The null entry goes in before the search, so a name that is not found is remembered too and
    // not searched for again. Entries are never removed, so a returned pointer holds as long as
    // the shelf.
    auto [it, fresh] = read_.try_emplace(name);
    if (!fresh) return it->second.get();
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    for (const std::string& folder : folders_) {
        const std::string path = FindFileBelow(folder, relative);
        if (path.empty()) continue;
        try {
            it->second = std::make_unique<TextureImage>(ReadDdsTexture(path));
            break;
        } catch (const Error&) {
            // Not a texture this renderer reads: the next folder may hold one.
        }
    }
    return it->second.get();
}

// The scene points to the world's meshes without owning them, so they must outlive it.
Scene SceneOfWorld(const World& w, const std::vector<const Vessel*>& vessels, TextureShelf& textures,
                   std::vector<ShownMesh>* shown) {
    std::vector<const Vessel*> list = vessels;
    if (list.empty())
        for (std::size_t i = 0; i < w.VesselCount(); ++i) list.push_back(&w.VesselAt(i));
    Scene s;
    for (const Vessel* v : list) {
        bool drawn = false;
        for (std::size_t m = 0; m < v->meshes.size(); ++m) {
            const VesselMesh& vm = v->meshes[m];
            // The file is tested first: a mesh with neither a file nor external visibility counts
            // as NoFile.
            ShownMesh part{!vm.file ? ShownMesh::As::NoFile : !(vm.visibility & kExternal) ? ShownMesh::As::Hidden
                                                                                            : ShownMesh::As::Drawn,
                           v, m, 0};
            if (part.as == ShownMesh::As::Drawn) {
                PlacedMesh pm;
                pm.mesh = vm.file.get();
                // A texture that cannot be read is pushed as null, to keep the positions of the
                // mesh's own list.
                for (const std::string& t : vm.file->textures) pm.textures.push_back(textures.Find(t));
                // Every group gets a transform, drawn or not, so that transforms and groups share
                // one index; only the rendered ones count as triangles.
                for (std::size_t g = 0; g < vm.file->groups.size(); ++g) {
                    pm.groups.push_back(w.GroupTransformOf(*v, static_cast<UINT>(m), static_cast<UINT>(g)));
                    if (vm.file->groups[g].Rendered()) part.triangles += vm.file->groups[g].triangles.size();
                }
                pm.offset = vm.offset;
                pm.pos = v->pos;
                pm.rot = v->rot;
                // Taken at the vessel's origin, so all its meshes are lit alike.
                pm.sunlit = SunlitFraction(w, v->pos);
                s.meshes.push_back(std::move(pm));
                drawn = true;
            }
            if (shown) shown->push_back(part);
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

const Vessel* ViewReference(const World& w, const std::vector<const Vessel*>& vessels) {
    if (!vessels.empty()) return vessels.front();
    if (const Vessel* focus = w.FindVessel(w.Focus())) return focus;
    return w.VesselCount() ? &w.VesselAt(0) : nullptr;
}

// The camera is overwritten even when the result is false.
bool ViewCamera(const Scene& scene, const Vessel* reference, const ViewSpec& spec, Camera& camera) {
    const MATRIX3 frame = reference ? reference->rot : MATRIX3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const VECTOR3 origin = reference ? reference->pos : _V(0, 0, 0);
    VECTOR3 centre;
    double radius;
    SceneBounds(scene, centre, radius);
    camera = Camera{};
    camera.perspective = spec.perspective;
    camera.fovDeg = spec.fovDeg;
    if (!spec.named.empty()) return NamedCamera(spec.named, scene, centre, frame, camera);
    // Turned into global axes first, then moved to the reference's origin. The scene's centre is
    // global already and must not be turned.
    camera.position = mul(frame, spec.from) + origin;
    camera.target = spec.hasTo ? mul(frame, spec.to) + origin : centre;
    // The reference's +y up the picture, unless the camera looks within 45 degrees of it:
    // then its +z, as in the view from the top.
    const VECTOR3 look = UnitOrZero(camera.target - camera.position);
    camera.up = mul(frame, _V(0, 1, 0));
    // Both are unit vectors, so the product is the cosine of their angle, and its absolute value
    // covers looking up and down. From (0, 10, 0) to the origin it is 1, above 0.707, so +z is
    // taken; from (0, 5, 10) it is 0.447 and +y stays.
    if (std::fabs(dotp(look, camera.up)) > std::sqrt(0.5)) camera.up = mul(frame, _V(0, 0, 1));
    return true;
}

}  // namespace tools
}  // namespace hostsim
