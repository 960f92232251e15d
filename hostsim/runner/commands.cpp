// commands.cpp - the script commands for the world, time, vessels and tests: each
// reads its words first, then asks the host library to act, then says what to print.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "hostsim/host/text.h"
#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {

using text::Format;

namespace {

/// A printed output of lines.
Output Lines(std::vector<std::string> lines) {
    Output out;
    out.printed = true;
    out.lines = std::move(lines);
    return out;
}

/// A printed output of one line.
Output Line(std::string line) { return Lines({std::move(line)}); }

const char* Bool(bool b) { return b ? "true" : "false"; }

/// A printed list about one vessel: one line and one JSON entry a row.
struct VesselList {
    Output out;
    nlohmann::json rows = nlohmann::json::array();
    void Add(std::string line, nlohmann::json entry) {
        out.lines.push_back(std::move(line));
        rows.push_back(std::move(entry));
    }
    /// The output, with the rows under key and the none text when there are none.
    Output Finish(const Vessel& v, const char* key, const char* none) {
        out.printed = true;
        if (out.lines.empty()) out.lines.push_back(none);
        out.fields["vessel"] = v.name;
        out.fields[key] = rows;
        return std::move(out);
    }
};

/// Numbers joined by blanks, or "none"; printed about one vessel with the numbers under key.
template <typename T>
Output NumberList(const Vessel& v, const char* key, const std::vector<T>& numbers) {
    std::string text;
    for (T n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    Output out = Line(text.empty() ? "none" : text);
    out.fields["vessel"] = v.name;
    out.fields[key] = numbers;
    return out;
}

const Vessel& TakeVessel(Context& ctx, Args& args, const char* what = "vessel name") {
    return ctx.world.GetVessel(args.Text(what));
}

/// The interface of a vessel with callbacks; a plain vessel has none to call.
VESSEL2& Callbacks(const Vessel& v) {
    VESSEL2* cb = v.callbacks();
    if (!cb) throw Error(Format("vessel %s has no callbacks (class %s has no module)", v.name.c_str(), v.className.c_str()));
    return *cb;
}

// --- world and time ------------------------------------------------------------

/// A scenario's file: the name as given, then with ".scn", looked for below the root,
/// its Scenarios/ folder and the output folder (absolute names as they are).
std::string FindScenario(Context& ctx, const std::string& name) {
    std::vector<std::string> tries;
    for (const char* ext : {"", ".scn"}) {
        if (!name.empty() && name[0] == '/') {
            tries.push_back(name + ext);
            continue;
        }
        tries.push_back(ctx.RootPath(name + ext));
        tries.push_back(ctx.RootPath("Scenarios/" + name + ext));
        tries.push_back(ctx.OutPath(name + ext));
    }
    for (const std::string& p : tries) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    throw Error(Format("missing file \"%s\" (not below the root, its Scenarios/ or the output folder)", name.c_str()));
}

// "main" marks the scenario that --scenario replaces.
Output Load(Context& ctx, Args& args) {
    std::string name = args.Text("scenario");
    if (args.Take("main") && !ctx.options.scenario.empty()) name = ctx.options.scenario;
    args.Done();
    ctx.world.LoadScenario(FindScenario(ctx, name));
    return {};
}

Output Create(Context& ctx, Args& args) {
    std::string name = args.Text("vessel name");
    std::string cls = args.Text("class");
    int fmodel = 1;
    if (args.Take("fmodel")) fmodel = static_cast<int>(args.Integer("flight model", 0, 1000));
    args.Done();
    const Vessel& v = ctx.world.CreateVessel(name, cls, fmodel);
    if (VESSEL2* cb = v.callbacks()) cb->clbkPostCreation();
    return {};
}

Output Delete(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    ctx.world.DeleteVessel(v);
    return {};
}

Output Place(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    VECTOR3 pos{args.Number("x"), args.Number("y"), args.Number("z")};
    bool turn = args.Left() > 0;
    VECTOR3 arot{0, 0, 0};
    if (turn) arot = {args.Number("ax"), args.Number("ay"), args.Number("az")};
    args.Done();
    if (turn) ctx.world.PlaceVessel(v, pos, RotationFromEuler(arot));
    else ctx.world.PlaceVessel(v, pos);
    return {};
}

Output Velocity(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    VECTOR3 vel{args.Number("vx"), args.Number("vy"), args.Number("vz")};
    args.Done();
    ctx.world.SetVelocity(v, vel);
    return {};
}

Output Orbit(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    bool circular = args.Take("circular");
    double alt = 0.0, inc = 0.0;
    if (circular) {
        alt = args.Number("altitude");
        if (alt < 0.0) throw ScriptError("the altitude must not be negative");
        if (args.Left()) inc = args.Number("inclination");
    }
    args.Done();
    if (circular)
        ctx.world.SetCircularOrbit(v, alt * 1000.0, inc);
    else
        ctx.world.SetMotion(v, Motion::Orbiting);
    return {};
}

Output Sun(Context& ctx, Args& args) {
    VECTOR3 p{args.Number("x"), args.Number("y"), args.Number("z")};
    args.Done();
    ctx.world.PlaceSun(p);
    return {};
}

Output Earth(Context& ctx, Args& args) {
    VECTOR3 p{args.Number("x"), args.Number("y"), args.Number("z")};
    args.Done();
    ctx.world.PlaceEarth(p);
    return {};
}

Output Date(Context& ctx, Args& args) {
    double mjd = args.Number("date (MJD)");
    args.Done();
    ctx.world.SetDate(mjd);
    return {};
}

Output TimeAcc(Context& ctx, Args& args) {
    double f = args.Number("time acceleration");
    args.Done();
    // A value the host refuses is a bad word of this line: its message gets the usage.
    try {
        ctx.world.SetTimeAcceleration(f);
    } catch (const Error& e) {
        throw ScriptError(e.what());
    }
    return {};
}

Output Seed(Context& ctx, Args& args) {
    std::uint64_t seed = ParseSeed(args.Text("seed"));
    args.Done();
    ctx.world.Seed(seed);
    return {};
}

Output Rand(Context& ctx, Args& args) {
    std::vector<double> values;
    while (args.Left()) {
        double v = args.Number("random value");
        if (v < 0.0 || v > 1.0) throw ScriptError(Format("random value %s is not from 0 to 1", Num(v).c_str()));
        values.push_back(v);
    }
    if (values.empty()) throw ScriptError("missing random value");
    ctx.world.QueueRand(values);
    return {};
}

Output RandCalls(Context& ctx, Args& args) {
    args.Done();
    Output out = Line(std::to_string(ctx.world.RandCalls()));
    out.fields["calls"] = ctx.world.RandCalls();
    return out;
}

/// The frame step of a script: DT seconds, not negative.
double Step(Args& args) {
    double dt = args.Number("frame step");
    if (dt < 0.0) throw ScriptError("the frame step must not be negative");
    return dt;
}

/// Refuses a run whose frame step (the time acceleration included) is above the host's
/// bound or whose end time is not a finite number of seconds, so that no callback is
/// handed an infinite time.
void CheckFiniteTime(const World& w, double simdt, double span) {
    if (!(simdt <= MotionBounds::kFrameStep) || !std::isfinite(w.SimTime() + span))
        throw ScriptError(Format("the frame step times the time acceleration, or the time reached, is too large (a "
                                 "frame is at most %g s)",
                                 MotionBounds::kFrameStep));
}

Output Frames(Context& ctx, Args& args) {
    long long n = args.Integer("frame count", 0, ctx.options.maxFrames);
    double dt = Step(args);
    args.Done();
    const double accel = ctx.world.TimeAcceleration();
    CheckFiniteTime(ctx.world, dt * accel, static_cast<double>(n) * dt * accel);
    ProgressBar bar(ctx.options.progress, Format("frames %lld", n));
    for (long long i = 0; i < n; ++i) {
        ctx.world.Frame(dt * accel);
        bar.Update(static_cast<double>(i + 1) / static_cast<double>(n));
    }
    return {};
}

// "main" marks the run whose span and step --span and --step replace.
Output RunSpan(Context& ctx, Args& args) {
    double span = args.Number("time span");
    double dt = 1.0;
    bool main = args.Take("main");
    if (!main && args.Left()) {
        dt = Step(args);
        main = args.Take("main");
    }
    args.Done();
    if (main && ctx.options.span >= 0.0) span = ctx.options.span;
    if (main && ctx.options.step > 0.0) dt = ctx.options.step;
    double simdt = dt * ctx.world.TimeAcceleration();
    if (span < 0.0) throw ScriptError("the time span must not be negative");
    CheckFiniteTime(ctx.world, simdt, span);
    if (simdt <= 0.0 || span / simdt > static_cast<double>(ctx.options.maxFrames))
        throw ScriptError(Format("the time span needs more than %lld frames", ctx.options.maxFrames));
    // Whole frames, then one shorter frame so that exactly the span passes.
    long long whole = static_cast<long long>(span / simdt);
    ProgressBar bar(ctx.options.progress, Format("run %s s", Num(span).c_str()));
    for (long long i = 0; i < whole; ++i) {
        ctx.world.Frame(simdt);
        bar.Update(static_cast<double>(i + 1) * simdt / span);
    }
    double left = span - static_cast<double>(whole) * simdt;
    if (left > simdt * 1e-9) ctx.world.Frame(left);
    return {};
}

Output Focus(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    ctx.world.SetFocus(v);
    return {};
}

Output Plugin(Context& ctx, Args& args) {
    std::string name = args.Text("module name");
    args.Done();
    ctx.world.LoadPlugin(name);
    return {};
}

// --- vessels ---------------------------------------------------------------------

/// The words of the key command that hold a key while the key is sent, and the key each holds.
struct HeldKeyWord {
    const char* word;
    DWORD key;
};
const HeldKeyWord kHeldKeyWords[] = {
    {"lshift", OAPI_KEY_LSHIFT}, {"rshift", OAPI_KEY_RSHIFT}, {"lctrl", OAPI_KEY_LCONTROL},
    {"rctrl", OAPI_KEY_RCONTROL}, {"lalt", OAPI_KEY_LALT},    {"ralt", OAPI_KEY_RALT},
};
constexpr std::size_t kHeldKeyWordCount = std::size(kHeldKeyWords);

/// Sends a key with the keys marked held (kHeldKeyWords, by index): the answer of
/// clbkConsumeBufferedKey.
Output SendKey(const Vessel& v, DWORD key, bool down, const bool (&held)[kHeldKeyWordCount]) {
    char kstate[256];
    std::memset(kstate, 0, sizeof kstate);
    for (std::size_t i = 0; i < kHeldKeyWordCount; ++i)
        if (held[i]) kstate[kHeldKeyWords[i].key] = static_cast<char>(0x80);
    int answer = Callbacks(v).clbkConsumeBufferedKey(key, down, kstate);
    Output out = Line(std::to_string(answer));
    out.fields["vessel"] = v.name;
    out.fields["answer"] = answer;
    return out;
}

Output Key(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    DWORD key = ParseKey(args.Text("key"));
    bool up = false;
    bool held[kHeldKeyWordCount] = {};
    while (args.Left()) {
        if (args.Take("up")) {
            up = true;
            continue;
        }
        std::size_t i = 0;
        while (i < kHeldKeyWordCount && !args.Take(kHeldKeyWords[i].word)) ++i;
        if (i == kHeldKeyWordCount) args.Done();  // a word of none: too many words
        held[i] = true;
    }
    Output out = SendKey(v, key, !up, held);
    out.fields["key"] = key;
    out.fields["down"] = !up;
    for (std::size_t i = 0; i < kHeldKeyWordCount; ++i) out.fields[kHeldKeyWords[i].word] = held[i];
    return out;
}

Output Query(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    DWORD code = ParseKey(args.Text("query code"));
    args.Done();
    const bool none[kHeldKeyWordCount] = {};
    Output out = SendKey(v, code, false, none);
    out.fields["code"] = code;
    return out;
}

Output SavedLines(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    std::vector<std::string> raw = ctx.world.SavedLines(v);
    Output out;
    out.printed = true;
    for (const std::string& l : raw) out.lines.push_back(text::Trim(l));
    out.fields["vessel"] = v.name;
    out.fields["saved"] = raw;
    return out;
}

Output State(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    std::vector<std::string> lines = args.Rest();
    ctx.world.LoadVesselLines(v, lines);
    return {};
}

Output Save(Context& ctx, Args& args) {
    std::string file = args.Text("file");
    args.Done();
    ctx.world.SaveScenario(ctx.OutPath(file));
    ctx.Wrote(ctx.OutPath(file), "saved scenario");
    return {};
}

Output Hud(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    long long size[2] = {768, 1024};  // height, width
    std::string svg;
    for (int n = 0; args.Left() && n <= 2; ++n) {
        if (args.Take("svg")) {
            svg = args.Text("svg file");
            break;
        }
        if (n == 2) break;  // a third number: Done() names it
        size[n] = args.Integer(n ? "width" : "height", 1, 16384);
    }
    args.Done();
    long long height = size[0], width = size[1];
    Drawing d = DrawHud(v, static_cast<int>(width), static_cast<int>(height));
    if (!svg.empty()) {
        WriteFileWhole(ctx.OutPath(svg), d.ToSvg(v.name + " HUD"));
        ctx.Wrote(ctx.OutPath(svg), v.name + " HUD picture");
    }
    Output out = DrawingOutput(d);
    out.fields["vessel"] = v.name;
    return out;
}

Output Anim(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    VesselList list;
    for (std::size_t i = 0; i < v.animations.size(); ++i) {
        const Animation& a = v.animations[i];
        list.Add(Format("anim %zu state %s components %zu", i, Num(a.state).c_str(), a.components.size()),
                 {{"id", i}, {"state", a.state}, {"components", a.components.size()}});
    }
    return list.Finish(v, "animations", "no animations");
}

Output Group(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    UINT mesh = static_cast<UINT>(args.Integer("mesh index", 0, kMaxIndex));
    UINT group = static_cast<UINT>(args.Integer("group index", 0, kMaxIndex));
    VECTOR3 p{0, 0, 0};
    if (args.Left()) p = {args.Number("x"), args.Number("y"), args.Number("z")};
    args.Done();
    VECTOR3 q = ctx.world.GroupTransformOf(v, mesh, group).apply(p);
    Output out = Line(Vec(q));
    out.fields["vessel"] = v.name;
    out.fields["mesh"] = mesh;
    out.fields["group"] = group;
    out.fields["point"] = JsonVec(p);
    out.fields["moved_to"] = JsonVec(q);
    return out;
}

Output Groups(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    UINT mesh = static_cast<UINT>(args.Integer("mesh index", 0, kMaxIndex));
    UINT maxGroup = static_cast<UINT>(args.Integer("last group index", 0, kMaxIndex));
    args.Done();
    return NumberList(v, "unanimated", ctx.world.UnanimatedGroups(v, mesh, maxGroup));
}

Output Points(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    VesselList list;
    for (bool toparent : {true, false}) {
        DWORD n = v.iface->AttachmentCount(toparent);
        for (DWORD i = 0; i < n; ++i) {
            ATTACHMENTHANDLE h = v.iface->GetAttachmentHandle(toparent, i);
            VECTOR3 pos{0, 0, 0}, dir{0, 0, 0}, rot{0, 0, 0};
            v.iface->GetAttachmentParams(h, pos, dir, rot);
            const char* id = v.iface->GetAttachmentId(h);
            const Object* other = ctx.world.Resolve(v.iface->GetAttachmentStatus(h));
            std::string status = other ? other->name : "free";
            std::string idText = id && *id ? id : "-";
            list.Add(Format("%s %u %s pos %s dir %s rot %s %s", toparent ? "P" : "C", i, idText.c_str(),
                            Vec(pos).c_str(), Vec(dir).c_str(), Vec(rot).c_str(), status.c_str()),
                     {{"kind", toparent ? "P" : "C"}, {"index", i}, {"id", id ? id : ""}, {"pos", JsonVec(pos)},
                      {"dir", JsonVec(dir)}, {"rot", JsonVec(rot)},
                      {"status", other ? nlohmann::json(other->name) : nlohmann::json(nullptr)}});
        }
    }
    return list.Finish(v, "points", "no points");
}

Output Attach(Context& ctx, Args& args) {
    const Vessel& parent = TakeVessel(ctx, args, "parent name");
    long long pi = args.Integer("parent point index", 0, kMaxIndex);
    const Vessel& child = TakeVessel(ctx, args, "child name");
    long long ci = args.Integer("child point index", 0, kMaxIndex);
    args.Done();
    const AttachPoint* pp = PointAt(parent, false, pi);
    const AttachPoint* cp = PointAt(child, true, ci);
    bool ok = ctx.world.Attach(parent, pp, child, cp);
    Output out = Line(Bool(ok));
    out.fields["parent"] = parent.name;
    out.fields["child"] = child.name;
    out.fields["result"] = ok;
    return out;
}

Output Detach(Context& ctx, Args& args) {
    const Vessel& parent = TakeVessel(ctx, args, "parent name");
    long long pi = args.Integer("parent point index", 0, kMaxIndex);
    double vel = args.Left() ? args.Number("velocity") : 0.0;
    args.Done();
    bool ok = ctx.world.Detach(parent, PointAt(parent, false, pi), vel);
    Output out = Line(Bool(ok));
    out.fields["parent"] = parent.name;
    out.fields["result"] = ok;
    return out;
}

Output Defs(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    VesselList list;
    for (const DefinitionCall& c : v.definition) {
        std::string line = c.name;
        for (double x : c.values) line += " " + Num(x);
        if (!c.text.empty()) line += " \"" + c.text + "\"";
        if (c.components) line += Format(" [after %d components]", c.components);
        list.Add(line, {{"name", c.name}, {"values", c.values}, {"text", c.text}, {"components", c.components}});
    }
    return list.Finish(v, "calls", "no definition calls");
}

Output Pos(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    VECTOR3 arot = EulerFromRotation(v.rot);
    Output out = Line("pos " + Vec(v.pos) + " arot " + Vec(arot) + " vel " + Vec(v.vel));
    out.fields["vessel"] = v.name;
    out.fields["pos"] = JsonVec(v.pos);
    out.fields["arot"] = JsonVec(arot);
    out.fields["vel"] = JsonVec(v.vel);
    return out;
}

Output Navmode(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    args.Done();
    return NumberList(v, "deactivated", v.navmodesDeactivated);
}

// --- tests -----------------------------------------------------------------------

Output Echo(Context&, Args& args) { return Line(args.Raw()); }

}  // namespace

const AttachPoint* PointAt(const Vessel& v, bool toparent, long long index) {
    const std::vector<Link<AttachPoint>>& list = toparent ? v.parentPoints : v.childPoints;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw Error(Format("vessel %s has no %s point %lld (it has %zu)", v.name.c_str(),
                           toparent ? "to-parent" : "child", index, list.size()));
    return list[static_cast<std::size_t>(index)];
}

const std::vector<Command>& WorldCommands() {
    static const std::vector<Command> table = {
        {"load", "load SCENARIO [main]", Load},
        {"create", "create NAME CLASS [fmodel N]", Create},
        {"delete", "delete NAME", Delete},
        {"place", "place NAME X Y Z [AX AY AZ]", Place},
        {"velocity", "velocity NAME VX VY VZ", Velocity},
        {"orbit", "orbit NAME [circular ALTITUDE [INCLINATION]]", Orbit},
        {"sun", "sun X Y Z", Sun},
        {"earth", "earth X Y Z", Earth},
        {"date", "date MJD", Date},
        {"timeacc", "timeacc F", TimeAcc},
        {"seed", "seed N", Seed},
        {"rand", "rand V1 V2 ...", Rand},
        {"rand-calls", "rand-calls", RandCalls},
        {"frames", "frames N DT", Frames},
        {"run", "run SPAN [DT] [main]", RunSpan},
        {"focus", "focus NAME", Focus},
        {"plugin", "plugin NAME", Plugin},
        {"key", "key NAME KEY [up] [lshift] [rshift] [lctrl] [rctrl] [lalt] [ralt]", Key},
        {"query", "query NAME CODE", Query},
        {"lines", "lines NAME", SavedLines},
        {"state", "state NAME LINE...", State},
        {"save", "save FILE", Save},
        {"hud", "hud NAME [HEIGHT [WIDTH]] [svg FILE]", Hud},
        {"anim", "anim NAME", Anim},
        {"group", "group NAME MESH GROUP [X Y Z]", Group},
        {"groups", "groups NAME MESH MAXGROUP", Groups},
        {"points", "points NAME", Points},
        {"attach", "attach PARENT PIDX CHILD CIDX", Attach},
        {"detach", "detach PARENT PIDX [VEL]", Detach},
        {"defs", "defs NAME", Defs},
        {"pos", "pos NAME", Pos},
        {"navmode", "navmode NAME", Navmode},
        {"echo", "echo TEXT", Echo},
    };
    return table;
}

}  // namespace run
}  // namespace hostsim
