// view_commands.cpp - the picture command ("view"): reads its words, then has the tools
// build the scene of the world and draw it from the camera asked for.
#include <algorithm>
#include <filesystem>

#include "hostsim/host/text.h"
#include "hostsim/runner/script.h"
#include "hostsim/tools/scene.h"

namespace hostsim {
namespace run {

using text::Format;
using tools::ShownMesh;

namespace {

// Both limits fit an int, which View relies on when it narrows the width and height.
constexpr long long kMinSide = 16, kMaxSide = 8192;  ///< pixels of a picture, each way
/// The words of the command besides the named views: they end a list of vessel names.
const char* const kKeywords[] = {"from", "to", "perspective", "orthographic", "fov", "size", "caption", "of"};

/// The named view the next word gives, or null.
const std::string* NamedView(const Args& args) {
    // Peek reads nothing, so the caller still has to take the word. A quoted word never matches,
    // which lets a vessel share its name with a view.
    for (const std::string& v : tools::NamedViews())
        if (args.Peek(v.c_str())) return &v;
    return nullptr;
}

bool AtKeyword(const Args& args) {
    // False at the end of the line as well, so a loop that reads up to a keyword must also test
    // Left().
    return NamedView(args) ||
           std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return args.Peek(k); });
}

// Each coordinate is read in its own statement because the order of the reads decides which word
// becomes x, y and z.
VECTOR3 Point(Args& args, const char* what) {
    VECTOR3 p;
    p.x = args.Number(what);
    p.y = args.Number(what);
    p.z = args.Number(what);
    return p;
}

/// What a view command asks for.
struct ViewWords {
    std::string file;
    bool png = false;
    // Points into the world, without duplicates and in the order named; empty means that no vessel
    // was named.
    std::vector<const Vessel*> vessels;
    tools::ViewSpec spec;
    // At most one of these is true: ReadViewWords rejects a second view of either kind.
    bool named = false, from = false;
    long long width = 1200, height = 800;
    std::string caption;
};

// The file name must come first; the options after it may stand in any order, except that "to"
// must follow "from". When size, caption, fov or the projection is repeated, the last one counts.
// Nothing is drawn or written here, so a bad word leaves no file behind.
ViewWords ReadViewWords(Context& ctx, Args& args) {
    ViewWords w;
    w.file = args.Text("picture file");
    // The length test keeps the subtraction from wrapping round on names shorter than four
    // characters. Case is ignored, so "a.PNG" is a PNG picture.
    const std::string ext = w.file.size() >= 4 ? w.file.substr(w.file.size() - 4) : "";
    w.png = text::EqualNoCase(ext, ".png");
    if (!w.png && !text::EqualNoCase(ext, ".svg"))
        throw ScriptError(Format("picture file \"%s\" must end in .png or .svg", w.file.c_str()));
    bool fov = false;
    while (args.Left()) {
        const std::string* named = NamedView(args);
        if (named || args.Peek("from")) {
            // Tested before the word is taken, so "top side", "top from 1 2 3" and two "from"
            // groups all fail here.
            if (w.named || w.from) throw ScriptError("one view: a named view or from X Y Z, not both");
            args.Take(named ? named->c_str() : "from");
            if (named) {
                w.named = true;
                w.spec.named = *named;
            } else {
                w.from = true;
                // Clears any default view name so that the position alone describes the camera.
                w.spec.named.clear();
                w.spec.from = Point(args, "camera position");
            }
        } else if (args.Take("to")) {
            if (!w.from) throw ScriptError("to needs from X Y Z before it");
            w.spec.hasTo = true;
            w.spec.to = Point(args, "target");
        } else if (args.Take("of")) {
            // The list runs until an unquoted keyword or view name. In "of A "top" side" the
            // quoted word is a second vessel and side then picks the view.
            while (args.Left() && (args.Quoted() || !AtKeyword(args))) {
                const Vessel* v = &ctx.world.GetVessel(args.Text("vessel name"));
                // Vessels are compared by address, so naming one twice adds it once.
                if (std::find(w.vessels.begin(), w.vessels.end(), v) == w.vessels.end()) w.vessels.push_back(v);
            }
            if (w.vessels.empty()) throw ScriptError("missing vessel name after of");
        } else if (args.Take("perspective")) {
            w.spec.perspective = true;
        } else if (args.Take("orthographic")) {
            w.spec.perspective = false;
        } else if (args.Take("fov")) {
            fov = true;
            w.spec.fovDeg = args.Number("field of view");
            // Written as a negated range so that a NaN, which fails every comparison, is rejected
            // too.
            if (!(w.spec.fovDeg >= 1 && w.spec.fovDeg <= 170))
                throw ScriptError("the field of view is 1 to 170 degrees");
        } else if (args.Take("size")) {
            w.width = args.Integer("picture width", kMinSide, kMaxSide);
            w.height = args.Integer("picture height", kMinSide, kMaxSide);
        } else if (args.Take("caption")) {
            w.caption = args.Text("caption");
        } else {
            // A word is left whenever this is reached, so Done throws and names it; without the
            // throw the loop would never end.
            args.Done();
        }
    }
    // Checked after all words are read, because the projection may be given after fov.
    if (fov && !w.spec.perspective) throw ScriptError("fov is for a perspective view");
    return w;
}

/// A file's name as printed: relative to the working folder when it lies below it.
std::string Shown(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec || path.empty()) return path;
    // The trailing slash stops a sibling folder from matching: with /work as the working folder,
    // "/work/a.msh" becomes "a.msh" but "/work2/a.msh" stays whole.
    const std::string here = cwd.string() + "/";
    return path.compare(0, here.size(), here) == 0 ? path.substr(here.size()) : path;
}

/// The vessels a view shows: those named, or every vessel.
std::vector<const Vessel*> ShownVessels(const World& world, const std::vector<const Vessel*>& named) {
    // World order is used when no vessel was named. The summary and the printed list both go
    // through here, so they cover the same vessels.
    std::vector<const Vessel*> out = named;
    if (out.empty())
        for (std::size_t i = 0; i < world.VesselCount(); ++i) out.push_back(&world.VesselAt(i));
    return out;
}

/// The names of the vessels a view shows, for the summary.
std::string Names(const std::vector<const Vessel*>& vessels) {
    std::string out;
    for (const Vessel* v : vessels) out += (out.empty() ? "" : ", ") + v->name;
    return out.empty() ? "no vessel" : out;
}

// view FILE [of VESSEL...] [side|top|front|sun | from X Y Z [to X Y Z]]
//      [perspective [fov DEG] | orthographic] [size W H] [caption TEXT]
Output View(Context& ctx, Args& args) {
    // Works in a fixed order: words, scene, camera, file, then report. A view that cannot be
    // resolved throws before the file is written.
    const ViewWords w = ReadViewWords(ctx, args);
    tools::TextureShelf textures(ctx.world.Folders());
    std::vector<ShownMesh> shown;
    // Also fills shown with the mesh records that the report below reads.
    const tools::Scene scene = tools::SceneOfWorld(ctx.world, w.vessels, textures, &shown);
    const Vessel* reference = tools::ViewReference(ctx.world, w.vessels);
    tools::Camera camera;
    if (!tools::ViewCamera(scene, reference, w.spec, camera)) throw ScriptError("unknown view " + w.spec.named);
    const tools::PictureFormat format{static_cast<int>(w.width), static_cast<int>(w.height), w.caption};
    const std::string path = ctx.OutPath(w.file);
    WriteFileWhole(path, w.png ? tools::PicturePng(scene, camera, format) : tools::PictureSvg(scene, camera, format));
    // The camera is reported in the frame of the reference vessel, or in global coordinates when
    // there is none; frame names which one was used.
    const VECTOR3 from = reference ? reference->toLocal(camera.position) : camera.position;
    const VECTOR3 to = reference ? reference->toLocal(camera.target) : camera.target;
    const std::string frame = reference ? reference->name : "global";
    const char* projection = w.spec.perspective ? "perspective" : "orthographic";
    const std::string how = w.from ? "from " + Vec(w.spec.from) + " in " + frame : "from the " + w.spec.named;
    // Noted only after WriteFileWhole has returned, since that call throws on failure and the
    // summary must not list a file that was not written.
    ctx.Wrote(path, "picture of " + Names(ShownVessels(ctx.world, w.vessels)) + " (" + how + ", " + projection + ")");

    Output out;
    out.printed = true;
    out.lines.push_back("camera from " + Vec(from) + " to " + Vec(to) + " in " + frame);
    // Per vessel its meshes, then "mark" when none of them is drawn.
    nlohmann::json vessels = nlohmann::json::array();
    for (const Vessel* v : ShownVessels(ctx.world, w.vessels)) {
        nlohmann::json meshes = nlohmann::json::array();
        bool drawn = false;
        for (const ShownMesh& m : shown) {
            // The records of all vessels share one list, so each vessel picks out its own by
            // address.
            if (m.vessel != v) continue;
            const VesselMesh& vm = v->meshes[m.index];
            drawn = drawn || m.as == ShownMesh::As::Drawn;
            const std::string as = m.as == ShownMesh::As::Drawn    ? Format("%zu triangles", m.triangles)
                                   : m.as == ShownMesh::As::NoFile ? "no file"
                                                                   : "not seen from outside";
            out.lines.push_back(Format("%s mesh %zu %s %s", v->name.c_str(), m.index, vm.name.c_str(), as.c_str()));
            meshes.push_back({{"index", m.index},
                              {"name", vm.name},
                              {"path", vm.path.empty() ? nlohmann::json() : nlohmann::json(Shown(vm.path))},
                              {"drawn", m.as == ShownMesh::As::Drawn},
                              {"triangles", m.triangles}});
        }
        // A vessel with no mesh records at all also ends up here, since drawn is still false.
        if (!drawn) out.lines.push_back(v->name + " mark");
        vessels.push_back({{"name", v->name}, {"meshes", meshes}, {"mark", !drawn}});
    }
    // The name as the script gave it, without the output folder that OutPath may have added.
    out.fields["file"] = w.file;
    out.fields["width"] = w.width;
    out.fields["height"] = w.height;
    out.fields["view"] = w.from ? "from" : w.spec.named;
    out.fields["projection"] = projection;
    out.fields["frame"] = frame;
    out.fields["from"] = JsonVec(from);
    out.fields["to"] = JsonVec(to);
    out.fields["vessels"] = vessels;
    return out;
}

}  // namespace

const std::vector<Command>& ViewCommands() {
    // Static because FindCommand returns pointers into the table, which must stay valid after this
    // call.
    static const std::vector<Command> table = {
        {"view",
         "view FILE [of VESSEL...] [side|top|front|sun | from X Y Z [to X Y Z]] [perspective [fov DEG] | "
         "orthographic] [size W H] [caption TEXT]",
         View},
    };
    return table;
}

}  // namespace run
}  // namespace hostsim
