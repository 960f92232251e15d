// run_view.cpp - the run viewer's writer: the recorder's samples, the vessels' rigs and
// meshes with their textures as the JSON that the viewer page reads (its fields are described at the top of
// hostsim/tools/viewer/src/load.js), put into the embedded template.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "hostsim/host/text.h"
#include "hostsim/tools/run_view.h"

namespace hostsim {
namespace tools {

using nlohmann::json;

namespace {

/// The text in the template that the run's data replaces.
constexpr std::string_view kDataMarker = "@@RUN_DATA@@";
constexpr unsigned kNotRendered = 0x2;  ///< a mesh group's FLAG bit: not drawn

json Vec(const VECTOR3& v) { return json::array({v.x, v.y, v.z}); }

json Colour(const MeshColour& c) { return json::array({c[0], c[1], c[2], c[3]}); }

/// Bytes as base64 text (RFC 4648, padded).
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // The bytes at hand fill the 24 bits from the top; at the end of the input the missing
        // ones stay zero and are never read.
        std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        // n bytes make n + 1 digits and the rest is padding. A last group of the single byte 0xFF
        // gives v = 0xFF0000, so the digits 63 and 48 and then two pads: "/w==".
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

/// A texture as the page reads it: its size and its texels, or null when none was read.
json TextureJson(const std::string& name, const TextureImage* t) {
    // The null still takes a place in the mesh's texture list, so the textures after it keep their
    // positions.
    if (!t) return nullptr;
    return {{"name", name}, {"width", t->width}, {"height", t->height}, {"rgba", Base64(t->rgba)}};
}

/// One mesh as the page draws it (an empty one for a mesh name without a file); the
/// textures only when it lists any.
json MeshJson(const std::string& name, const Mesh* mesh, const TextureSource& textureOf) {
    json materials = json::array(), groups = json::array(), textures = json::array();
    if (mesh) {
        for (const std::string& t : mesh->textures) textures.push_back(TextureJson(t, textureOf(t)));
        for (const MeshMaterial& m : mesh->materials)
            materials.push_back({{"diffuse", Colour(m.diffuse)}, {"ambient", Colour(m.ambient)},
                                 {"specular", Colour(m.specular)}, {"power", m.power},
                                 {"emissive", Colour(m.emissive)}});
        for (const MeshGroup& g : mesh->groups) {
            // Flat arrays: vertex i has its position at 3 * i, its normal at 3 * i and its texture
            // coordinates at 2 * i. Normals and coordinates are there for the whole group or not
            // at all, because the flags belong to the group and not to a vertex.
            json vertices = json::array(), normals = json::array(), uvs = json::array(), triangles = json::array();
            for (const MeshVertex& v : g.vertices) {
                for (double x : {v.pos.x, v.pos.y, v.pos.z}) vertices.push_back(x);
                if (g.hasNormals)
                    for (double x : {v.normal.x, v.normal.y, v.normal.z}) normals.push_back(x);
                if (g.hasUv)
                    for (double x : {v.u, v.v}) uvs.push_back(x);
            }
            for (const std::array<int, 3>& t : g.triangles)
                for (int k : t) triangles.push_back(k);
            json group = {{"material", g.material}, {"vertices", std::move(vertices)},
                          {"triangles", std::move(triangles)}};
            if (!g.label.empty()) group["label"] = g.label;
            // A group that is not drawn is written all the same, so that the groups after it keep
            // their numbers.
            if (g.flags & kNotRendered) group["hidden"] = true;
            if (g.hasNormals) group["normals"] = std::move(normals);
            // The number goes out as the mesh has it; a group with 0 or less gets no field.
            if (g.texture > 0) group["texture"] = g.texture;
            if (g.hasUv) group["uvs"] = std::move(uvs);
            groups.push_back(std::move(group));
        }
    }
    json out = {{"name", name}, {"materials", std::move(materials)}, {"groups", std::move(groups)}};
    if (!textures.empty()) out["textures"] = std::move(textures);
    return out;
}

json RigJson(const std::vector<RigComponent>& rig) {
    json out = json::array();
    for (const RigComponent& c : rig) {
        // Null groups stand for the whole mesh and a null parent for none (a negative number in
        // the rig). The components keep the order of the rig.
        json r = {{"anim", c.anim}, {"s0", c.s0}, {"s1", c.s1}, {"mesh", c.mesh},
                  {"groups", c.wholeMesh ? json(nullptr) : json(c.groups)},
                  {"parent", c.parent < 0 ? json(nullptr) : json(c.parent)}};
        if (c.kind == RigComponent::Kind::Rotate) {
            r["kind"] = "rotate";
            r["ref"] = Vec(c.ref);
            r["axis"] = Vec(c.axis);
            r["angle"] = c.angle;
        } else {  // a transform of another kind moves nothing: a translation by zero
            r["kind"] = "translate";
            r["shift"] = Vec(c.shift);
        }
        out.push_back(std::move(r));
    }
    return out;
}

/// A number as the page reads it: a state that is not a finite number is null.
json State(double s) { return std::isfinite(s) ? json(s) : json(nullptr); }

// Flat arrays with a fixed stride: sample i begins at 3 * i in pos, 9 * i in rot and animations *
// i in states, so with 2 animations the states of sample 3 begin at 6. A sample without the vessel
// must therefore write its entries too; present tells the reader to disregard them.
json VesselJson(const VesselTrack& t, json meshes) {
    json pos = json::array(), rot = json::array(), states = json::array(), present = json::array();
    for (const VesselSample& s : t.samples) {
        for (double x : {s.pos.x, s.pos.y, s.pos.z}) pos.push_back(x);
        const MATRIX3& m = s.rot;
        for (double x : {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33}) rot.push_back(x);
        // Counts to the track's number of animations, not the sample's: a sample with fewer
        // states, such as one taken while the vessel was gone, is filled up with nulls to keep the
        // stride.
        for (std::size_t a = 0; a < t.animations; ++a) states.push_back(a < s.states.size() ? State(s.states[a]) : json(nullptr));
        present.push_back(s.present);
    }
    return {{"name", t.name}, {"meshes", std::move(meshes)}, {"animations", t.animations},
            {"rig", RigJson(t.rig)}, {"pos", std::move(pos)}, {"rot", std::move(rot)},
            {"states", std::move(states)}, {"present", std::move(present)}};
}

json ArrayJson(const ArrayTrack& t) {
    json kw = json::array(), sunlit = json::array(), present = json::array();
    for (const ArraySample& s : t.samples) {
        // Dividing by a double keeps the fraction: 1500 W become 1.5 kW.
        kw.push_back(s.powerW / 1000.0);
        sunlit.push_back(s.sunlit);
        present.push_back(s.present);
    }
    return {{"name", t.name}, {"kw", std::move(kw)}, {"sunlit", std::move(sunlit)}, {"present", std::move(present)}};
}

}  // namespace

// The returned function holds a reference to the world, so the world must outlive it. The mesh
// pointers it gives do not keep the meshes alive; use them before the world's mesh files are
// cleared.
MeshSource MeshFilesOf(World& w) {
    return [&w](const std::string& name) -> const Mesh* {
        const std::string path = w.FindMeshFile(name);
        return path.empty() ? nullptr : w.MeshFile(path).get();
    };
}

// Walks the vessels once and builds the shared mesh list on the way; a vessel then names its
// meshes by their positions in that list.
RunView WriteRunView(const ArrayRecorder& r, const MeshSource& meshes, const TextureSource& textures,
                     const std::string& title, const std::string& focus) {
    if (r.Times().empty()) throw Error("nothing recorded yet (record start INTERVAL first)");
    RunView view;
    json meshList = json::array(), vessels = json::array(), sun = json::array();
    std::map<std::string, std::size_t> meshIndex;  // by name: every mesh once
    int focusIndex = -1;
    for (const VesselTrack& t : r.Vessels()) {
        json slots = json::array();
        for (const std::string& name : t.meshes) {
            // Names are compared exactly. A name met before reuses its entry, so its file is asked
            // for once and a missing one is reported once.
            auto at = meshIndex.find(name);
            if (at == meshIndex.end()) {
                const Mesh* mesh = meshes(name);
                if (!mesh) view.missing.push_back(name);
                // The size before the push is the position the new mesh is about to take; the two
                // lines must stay in this order. A name without a file gets an entry as well, so
                // the slots still match the vessel's mesh indices.
                at = meshIndex.emplace(name, meshList.size()).first;
                meshList.push_back(MeshJson(name, mesh, textures));
            }
            slots.push_back(at->second);
        }
        // Also read before the push, hence this vessel's own position. The first match wins, which
        // matters when one name has several tracks because the vessel came back with another class
        // or rig.
        if (focusIndex < 0 && text::EqualNoCase(t.name, focus)) focusIndex = static_cast<int>(vessels.size());
        vessels.push_back(VesselJson(t, std::move(slots)));
    }
    for (const VECTOR3& s : r.SunAt())
        for (double x : {s.x, s.y, s.z}) sun.push_back(x);
    json arrays = json::array();
    for (const ArrayTrack& t : r.Tracks()) arrays.push_back(ArrayJson(t));
    // Without a match focusIndex is still -1, and the maximum turns it into 0, the first vessel.
    // The Earth has one position for the whole run, while the Sun has three numbers for each
    // sample.
    json run = {{"format", "truss-run-view"}, {"version", 1}, {"focus", std::max(focusIndex, 0)},
                {"times", r.Times()}, {"mjd", r.Mjds()}, {"sun", std::move(sun)},
                {"earth", {{"centre", Vec(r.EarthAtStart().pos)}, {"radius", r.EarthAtStart().radius}}},
                {"meshes", std::move(meshList)}, {"vessels", std::move(vessels)}, {"arrays", std::move(arrays)}};
    if (!title.empty()) run["title"] = title;
    // Bytes that are no UTF-8 (a name, a label) become U+FFFD rather than failing the page.
    view.page = AssemblePage(ViewerTemplate(), run.dump(-1, ' ', false, json::error_handler_t::replace));
    return view;
}

std::string AssemblePage(std::string_view page_template, const std::string& json) {
    // Only the template is searched, so a vessel name that happens to contain the marker does no
    // harm.
    const std::size_t at = page_template.find(kDataMarker);
    if (at == std::string_view::npos || page_template.find(kDataMarker, at + 1) != std::string_view::npos)
        throw Error("the viewer template must hold " + std::string(kDataMarker) + " exactly once");
    std::string page(page_template.substr(0, at));
    // Each "<" grows by five characters; the extra fiftieth is room for them, and the string still
    // grows if there are more.
    page.reserve(page_template.size() + json.size() + json.size() / 50);
    for (char c : json) {
        if (c == '<') page += "\\u003c";
        else page += c;
    }
    page += page_template.substr(at + kDataMarker.size());
    return page;
}

}  // namespace tools
}  // namespace hostsim
