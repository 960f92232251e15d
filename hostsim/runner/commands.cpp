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
    // A line and its entry are added together, so that the printed list and the JSON rows keep the
    // same length and order.
    void Add(std::string line, nlohmann::json entry) {
        out.lines.push_back(std::move(line));
        rows.push_back(std::move(entry));
    }
    /// The output, with the rows under key and the none text when there are none.
    Output Finish(const Vessel& v, const char* key, const char* none) {
        out.printed = true;
        // The none text goes only to the printed lines; the JSON rows stay an empty array, so a
        // reader of the fields needs no special case.
        if (out.lines.empty()) out.lines.push_back(none);
        out.fields["vessel"] = v.name;
        out.fields[key] = rows;
        // The output is moved out, so Finish is the last call on a list.
        return std::move(out);
    }
};

/// Numbers joined by blanks, or "none"; printed about one vessel with the numbers under key.
template <typename T>
Output NumberList(const Vessel& v, const char* key, const std::vector<T>& numbers) {
    std::string text;
    // The blank goes before each number except the first, so 1, 4 and 7 give "1 4 7". An empty
    // list leaves the text empty and prints as "none", while the JSON field holds an empty array.
    for (T n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    Output out = Line(text.empty() ? "none" : text);
    out.fields["vessel"] = v.name;
    out.fields[key] = numbers;
    return out;
}

const Vessel& TakeVessel(Context& ctx, Args& args, const char* what = "vessel name") {
    // The call uses up one word, so the order of such calls in a command is the order of the words
    // in the script line.
    return ctx.world.GetVessel(args.Text(what));
}

/// The interface of a vessel with callbacks; a plain vessel has none to call.
VESSEL2& Callbacks(const Vessel& v) {
    VESSEL2* cb = v.callbacks();
    if (!cb) throw Error(Format("vessel %s has no callbacks (class %s has no module)", v.name.c_str(), v.className.c_str()));
    return *cb;
}

// --- world and time ------------------------------------------------------------

// "main" marks the scenario that --scenario replaces.
Output Load(Context& ctx, Args& args) {
    std::string name = args.Text("scenario");
    // Take stands first in the condition so that the word "main" is used up even when no replacing
    // scenario was given; otherwise Done would find it left over.
    if (args.Take("main") && !ctx.options.scenario.empty()) name = ctx.options.scenario;
    args.Done();
    const std::string file = FindScenario(name, ctx.world.Folders().root, ctx.options.outDir);
    if (file.empty())
        throw Error(Format("missing file \"%s\" (not in the working folder, below the root, its Scenarios/ or the "
                           "output folder)",
                           name.c_str()));
    ctx.world.LoadScenario(file);
    return {};
}

/// The altitude (km, not negative) and inclination (degrees, default 0) of "circular
/// ALTITUDE [INCLINATION]", in metres and degrees.
std::pair<double, double> CircularWords(Args& args) {
    const double alt = args.Number("altitude");
    if (alt < 0.0) throw ScriptError("the altitude must not be negative");
    const double inc = args.Left() ? args.Number("inclination") : 0.0;
    // Only the altitude changes unit: "400 51.6" gives 400000 and 51.6.
    return {alt * 1000.0, inc};
}

// A new vessel stands pinned at the global origin (the Earth's centre, unless "earth"
// moved it) until "at" or "orbit" places it, before its post-creation.
Output Create(Context& ctx, Args& args) {
    std::string name = args.Text("vessel name");
    std::string cls = args.Text("class");
    int fmodel = 1;
    if (args.Take("fmodel")) fmodel = static_cast<int>(args.Integer("flight model", 0, 1000));
    bool at = false, orbit = false;
    VECTOR3 pos{0, 0, 0};
    std::pair<double, double> circular{0.0, 0.0};
    if (args.Take("at")) {
        at = true;
        // Values in braces are evaluated from left to right, so x, y and z take their words in
        // that order. The arguments of an ordinary function call carry no such guarantee.
        pos = {args.Number("x"), args.Number("y"), args.Number("z")};
    } else if (args.Take("orbit")) {
        orbit = true;
        circular = CircularWords(args);
    }
    // All words are read and checked before the vessel is created, so a bad word in the line does
    // not leave a new vessel behind.
    args.Done();
    const Vessel& v = ctx.world.CreateVessel(name, cls, fmodel);
    if (at) ctx.world.PlaceVessel(v, pos);
    if (orbit) ctx.world.SetCircularOrbit(v, circular.first, circular.second);
    ctx.world.PostCreation(v);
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
    // One more word after the position commits the line to all three angles.
    bool turn = args.Left() > 0;
    VECTOR3 arot{0, 0, 0};
    if (turn) arot = {args.Number("ax"), args.Number("ay"), args.Number("az")};
    args.Done();
    // Without angles the call passes no attitude at all, which is not the same as passing the one
    // that three zero angles give.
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
    std::pair<double, double> orbit{0.0, 0.0};
    if (circular) orbit = CircularWords(args);
    args.Done();
    // The circular form returns before the distance test below, so it also serves a vessel that
    // still stands at the Earth's centre.
    if (circular) {
        ctx.world.SetCircularOrbit(v, orbit.first, orbit.second);
        return {};
    }
    // A state vector inside the Earth is no orbit: it falls through the centre.
    const Body& earth = ctx.world.Earth();
    const double r = length(v.pos - earth.pos);
    // A distance equal to the radius passes. With a radius of 6371 km, a vessel 6000 km from the
    // centre is refused, and so is one just created at the centre, where the distance is 0.
    if (r < earth.radius)
        throw Error(Format("vessel %s is %s km from the Earth's centre, below its surface (%s km): place it above the "
                           "surface first, or use orbit NAME circular ALTITUDE",
                           v.name.c_str(), Num(r / 1000.0).c_str(), Num(earth.radius / 1000.0).c_str()));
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
    // The seed is parsed from its text into 64 bits, because a double cannot hold every whole
    // number above 2 to the power 53.
    std::uint64_t seed = ParseSeed(args.Text("seed"));
    args.Done();
    ctx.world.Seed(seed);
    return {};
}

Output Rand(Context& ctx, Args& args) {
    std::vector<double> values;
    // The values are collected first and queued together after the loop, so a bad one in the
    // middle of the line queues none of them.
    while (args.Left()) {
        double v = args.Number("random value");
        // Both ends are allowed: 0 and 1 themselves pass.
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
    // Zero passes here because frames accepts a step that lets no time pass; the two forms of run
    // refuse it themselves.
    if (dt < 0.0) throw ScriptError("the frame step must not be negative");
    return dt;
}

/// Refuses a run whose frame step (the time acceleration included) is above the host's
/// bound or whose end time is not a finite number of seconds, so that no callback is
/// handed an infinite time.
void CheckFiniteTime(const World& w, double simdt, double span) {
    // The comparison is written as a negated "at most" so that a step that is not a number is
    // refused too: every ordered comparison with NaN is false, and a plain "greater than" would
    // let it through.
    if (!(simdt <= MotionBounds::kFrameStep) || !std::isfinite(w.SimTime() + span))
        throw ScriptError(Format("the frame step times the time acceleration, or the time reached, is too large (a "
                                 "frame is at most %g s)",
                                 MotionBounds::kFrameStep));
}

Output Frames(Context& ctx, Args& args) {
    long long n = args.Integer("frame count", 0, ctx.options.maxFrames);
    double dt = Step(args);
    args.Done();
    // The acceleration is read once, so all the frames use the step that was checked, even if the
    // acceleration changes while they run.
    const double accel = ctx.world.TimeAcceleration();
    // The check needs the accelerated step and the whole span: 100 frames of 0.5 s at acceleration
    // 10 give a step of 5 s and a span of 500 s.
    CheckFiniteTime(ctx.world, dt * accel, static_cast<double>(n) * dt * accel);
    // The step is kept without the acceleration, since run until multiplies it by the acceleration
    // that holds when it starts.
    ctx.frameStep = dt;
    ProgressBar bar(ctx.options.progress, Format("frames %lld", n));
    for (long long i = 0; i < n; ++i) {
        ctx.world.Frame(dt * accel);
        // A count of 0 never gets here, so the division by n cannot be by zero.
        bar.Update(static_cast<double>(i + 1) / static_cast<double>(n));
    }
    return {};
}

/// A comparison of "run until".
struct Comparison {
    const char* op;
    bool (*holds)(double answer, double value);
};
// RunUntil compares the whole word with each op, so the order of the rows does not matter and "<"
// is not mistaken for "<=".
const Comparison kComparisons[] = {
    {"==", [](double a, double b) { return a == b; }}, {"!=", [](double a, double b) { return a != b; }},
    {"<", [](double a, double b) { return a < b; }},   {"<=", [](double a, double b) { return a <= b; }},
    {">", [](double a, double b) { return a > b; }},   {">=", [](double a, double b) { return a >= b; }},
};

constexpr double kUntilDefaultWithin = 3600.0;  ///< simulated seconds "run until" waits at most by default

/// The answer of a query (clbkConsumeBufferedKey(code, false, all-zero buffer)).
int QueryAnswer(const Vessel& v, DWORD code);

// run until VESSEL CODE OP VALUE [within SECONDS]: frames of the script's frame step
// until the query's answer meets the condition, checked before the first frame too.
Output RunUntil(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    const DWORD code = ParseKey(args.Text("query code"));
    const std::string op = args.Text("comparison (== != < <= > >=)");
    const Comparison* cmp = nullptr;
    for (const Comparison& c : kComparisons)
        if (op == c.op) cmp = &c;
    // The comparison is settled before the value is read, so a misspelt one is reported as such
    // and not as a bad number.
    if (!cmp) throw ScriptError(Format("bad comparison \"%s\" (== != < <= > >=)", op.c_str()));
    const double value = args.Number("value");
    double within = kUntilDefaultWithin;
    if (args.Take("within")) within = args.Number("seconds");
    args.Done();
    if (within < 0.0) throw ScriptError("the time to wait must not be negative");
    // The script's step comes from the last frames or run command, times the present acceleration;
    // run until has no step word of its own.
    const double simdt = ctx.frameStep * ctx.world.TimeAcceleration();
    CheckFiniteTime(ctx.world, simdt, within);
    if (simdt <= 0.0)
        throw ScriptError("the frame step is 0 (that of the last frames or run): run until needs frames that pass time");
    // The division relies on the test above having refused a step of 0. Waiting 3600 s at 0.01 s a
    // frame, for example, needs 360000 frames.
    if (within / simdt > static_cast<double>(ctx.options.maxFrames))
        throw ScriptError(Format("the time to wait needs more than %lld frames", ctx.options.maxFrames));
    const double start = ctx.world.SimTime();
    ProgressBar bar(ctx.options.progress, Format("run until %s %s s", v.name.c_str(), Num(within).c_str()));
    // The query is sent once before any frame, so a condition that already holds ends the command
    // with no time passed.
    int answer = QueryAnswer(v, code);
    while (!cmp->holds(answer, value)) {
        const double waited = ctx.world.SimTime() - start;
        // The test comes before the frame, so the wait does not run past its limit: with steps of
        // 10 s within 25 s, two frames run and the third, which would reach 30 s, fails. The small
        // factor forgives rounding: from time 0, three steps of 0.1 add up to 0.30000000000000004,
        // which must still count as within 0.3.
        if (waited + simdt > within * (1.0 + 1e-12))
            throw Error(Format("run until: %s %s %s %s not met within %s s (the answer was %d at %s s)", v.name.c_str(),
                               std::to_string(code).c_str(), op.c_str(), Num(value).c_str(), Num(within).c_str(),
                               answer, Num(ctx.world.SimTime()).c_str()));
        ctx.world.Frame(simdt);
        bar.Update(within > 0.0 ? (waited + simdt) / within : 1.0);
        answer = QueryAnswer(v, code);
    }
    return {};
}

Output Time(Context& ctx, Args& args) {
    args.Done();
    const World& w = ctx.world;
    // The date to 6 decimals (0.09 s): 9 significant digits would hide the day's seconds.
    Output out = Line(Format("time %s s date %.6f frames %lld", Num(w.SimTime()).c_str(), w.Mjd(), w.FrameCount()));
    out.fields["date"] = w.Mjd();
    out.fields["frames"] = w.FrameCount();
    return out;
}

// "main" marks the run whose span and step --span and --step replace.
Output RunSpan(Context& ctx, Args& args) {
    // The word "until" is tried before the span is read, as it would otherwise be taken for a bad
    // number.
    if (args.Take("until")) return RunUntil(ctx, args);
    double span = args.Number("time span");
    double dt = 1.0;
    // The marker may follow the span directly or come after the step: "run 100 main" keeps the
    // default step of 1 s, and "run 100 0.5 main" is caught by the second Take.
    bool main = args.Take("main");
    if (!main && args.Left()) {
        dt = Step(args);
        main = args.Take("main");
    }
    args.Done();
    // The two options count as given by different tests: a span of 0 replaces the script's, a step
    // of 0 does not.
    if (main && ctx.options.span >= 0.0) span = ctx.options.span;
    if (main && ctx.options.step > 0.0) dt = ctx.options.step;
    ctx.frameStep = dt;
    double simdt = dt * ctx.world.TimeAcceleration();
    if (span < 0.0) throw ScriptError("the time span must not be negative");
    CheckFiniteTime(ctx.world, simdt, span);
    // The zero test stands first, so the division is reached only with a positive step.
    if (simdt <= 0.0 || span / simdt > static_cast<double>(ctx.options.maxFrames))
        throw ScriptError(Format("the time span needs more than %lld frames", ctx.options.maxFrames));
    // Whole frames, then one shorter frame so that exactly the span passes.
    long long whole = static_cast<long long>(span / simdt);
    ProgressBar bar(ctx.options.progress, Format("run %s s", Num(span).c_str()));
    for (long long i = 0; i < whole; ++i) {
        ctx.world.Frame(simdt);
        // A span of 0 gives no whole frames, so this line never divides by zero.
        bar.Update(static_cast<double>(i + 1) * simdt / span);
    }
    // A span of 10 s in steps of 3 s gives three whole frames and 1 s left. If the division rounds
    // down just below a whole number, the missing frame turns up here: 0.3 by 0.1 gives two whole
    // frames and about 0.1 left.
    double left = span - static_cast<double>(whole) * simdt;
    // A remainder below a billionth of a step is rounding, not time asked for, and would cost an
    // extra, nearly empty frame.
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
// The position in this table is the index into every held array, and each word is also the name of
// a JSON field in the output of key.
const HeldKeyWord kHeldKeyWords[] = {
    {"lshift", OAPI_KEY_LSHIFT}, {"rshift", OAPI_KEY_RSHIFT}, {"lctrl", OAPI_KEY_LCONTROL},
    {"rctrl", OAPI_KEY_RCONTROL}, {"lalt", OAPI_KEY_LALT},    {"ralt", OAPI_KEY_RALT},
};
// SendKey takes its held array by reference with this size, so an array of another length does not
// compile.
constexpr std::size_t kHeldKeyWordCount = std::size(kHeldKeyWords);

/// Sends a key with the keys marked held (kHeldKeyWords, by index): the answer of
/// clbkConsumeBufferedKey.
Output SendKey(const Vessel& v, DWORD key, bool down, const bool (&held)[kHeldKeyWordCount]) {
    char kstate[256];
    std::memset(kstate, 0, sizeof kstate);
    // The high bit of a key's byte marks it as down, as in a DirectInput keyboard buffer. The
    // bytes of all other keys stay 0 from the memset.
    for (std::size_t i = 0; i < kHeldKeyWordCount; ++i)
        if (held[i]) kstate[kHeldKeyWords[i].key] = static_cast<char>(0x80);
    Callbacks(v);  // a plain vessel has no answer to give
    // There is no Context among the parameters, so the call goes through TheWorld().
    int answer = TheWorld().BufferedKey(v, key, down, kstate);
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
    // The words may come in any order, and a repeated one only sets its flag again.
    while (args.Left()) {
        if (args.Take("up")) {
            up = true;
            continue;
        }
        // Each held-key word is tried in turn; the search stops at the one that Take accepts, with
        // i as its index.
        std::size_t i = 0;
        while (i < kHeldKeyWordCount && !args.Take(kHeldKeyWords[i].word)) ++i;
        if (i == kHeldKeyWordCount) args.Done();  // a word of none: too many words
        // The index is within the array here, because Done throws while a word is left over.
        held[i] = true;
    }
    Output out = SendKey(v, key, !up, held);
    out.fields["key"] = key;
    out.fields["down"] = !up;
    for (std::size_t i = 0; i < kHeldKeyWordCount; ++i) out.fields[kHeldKeyWords[i].word] = held[i];
    return out;
}

int QueryAnswer(const Vessel& v, DWORD code) {
    const bool none[kHeldKeyWordCount] = {};
    // The answer is read back from the output that query prints, so run until tests the same
    // number a script would see. A vessel without callbacks throws here as well.
    return SendKey(v, code, false, none).fields["answer"].get<int>();
}

Output Query(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    DWORD code = ParseKey(args.Text("query code"));
    args.Done();
    const bool none[kHeldKeyWordCount] = {};
    // This is the call that "key NAME CODE up" makes with no held keys; only the extra fields
    // differ.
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
    // Only the printed lines are trimmed; the saved field keeps them as the world returned them,
    // leading blanks included.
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
    // The file is reported only after the save has returned, so a save that throws is not listed
    // as written.
    ctx.Wrote(ctx.OutPath(file), "saved scenario");
    return {};
}

Output Hud(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    long long size[2] = {768, 1024};  // height, width
    std::string svg;
    // The loop has a third round so that svg can still follow both numbers: in "hud NAME 600 800
    // svg a.svg", rounds 0 and 1 take height and width and round 2 takes svg. With one number, the
    // width stays 1024.
    for (int n = 0; args.Left() && n <= 2; ++n) {
        if (args.Take("svg")) {
            svg = args.Text("svg file");
            // The svg file ends the line; a word after it is left for Done to refuse.
            break;
        }
        if (n == 2) break;  // a third number: Done() names it
        size[n] = args.Integer(n ? "width" : "height", 1, 16384);
    }
    args.Done();
    long long height = size[0], width = size[1];
    // The words give the height first, but DrawHud takes the width first, so the two swap places
    // here.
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
        // The line shows the state rounded by Num, while the JSON entry keeps the full value.
        list.Add(Format("anim %zu state %s components %zu", i, Num(a.state).c_str(), a.components.size()),
                 {{"id", i}, {"state", a.state}, {"components", a.components.size()}});
    }
    return list.Finish(v, "animations", "no animations");
}

Output Group(Context& ctx, Args& args) {
    const Vessel& v = TakeVessel(ctx, args);
    // The range check in Integer comes before the cast, so a negative number cannot wrap round
    // into a large unsigned index.
    UINT mesh = static_cast<UINT>(args.Integer("mesh index", 0, kMaxIndex));
    UINT group = static_cast<UINT>(args.Integer("group index", 0, kMaxIndex));
    VECTOR3 p{0, 0, 0};
    // Without a point the origin is moved, so the printed result is where the group's transform
    // takes 0 0 0.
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
    // To-parent points come first and the numbering restarts for each kind, so P 0 and C 0 are
    // different points; attach and detach take these same indices.
    for (bool toparent : {true, false}) {
        // The points are asked for through the vessel's interface, so the list shows what a module
        // would be told about them.
        DWORD n = v.iface->AttachmentCount(toparent);
        for (DWORD i = 0; i < n; ++i) {
            ATTACHMENTHANDLE h = v.iface->GetAttachmentHandle(toparent, i);
            VECTOR3 pos{0, 0, 0}, dir{0, 0, 0}, rot{0, 0, 0};
            v.iface->GetAttachmentParams(h, pos, dir, rot);
            const char* id = v.iface->GetAttachmentId(h);
            // A point whose status resolves to no object is shown as "free" in the line and as
            // null in the JSON, so an object that happens to be named "free" can still be told
            // apart there.
            const Object* other = ctx.world.Resolve(v.iface->GetAttachmentStatus(h));
            std::string status = other ? other->name : "free";
            // A null or empty id prints as "-" so that the line keeps its number of columns; the
            // JSON gives an empty string for both.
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
    // The flags cross over: the parent gives one of its child points, the child one of its
    // to-parent points.
    const AttachPoint* pp = PointAt(parent, false, pi);
    const AttachPoint* cp = PointAt(child, true, ci);
    // A refusal by the world is an ordinary result printed as "false", whereas an index without a
    // point has already thrown in PointAt.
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
    // Without a velocity word the vessels are detached with 0.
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
        // The note is printed only for a count other than 0, while the JSON entry carries the
        // count each time. A full line has the form: name 1 2.5 "text" [after 3 components].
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
    // The flag picks the list, and the list is held by reference, so the pointer returned at the
    // end is the vessel's own point and not a copy.
    const std::vector<Link<AttachPoint>>& list = toparent ? v.parentPoints : v.childPoints;
    // The sign is tested before the cast, since -1 as an unsigned size would be a huge number. An
    // index equal to the size is refused too: with two points, 0 and 1 are valid.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw Error(Format("vessel %s has no %s point %lld (it has %zu)", v.name.c_str(),
                           toparent ? "to-parent" : "child", index, list.size()));
    return list[static_cast<std::size_t>(index)];
}

const std::vector<Command>& WorldCommands() {
    // The table is built on the first call and shared by all later ones. The handlers are local to
    // this file, so a command can be reached from outside only through its row: the word, the
    // usage text and the function. The usage text must be kept in step with the words its handler
    // reads.
    static const std::vector<Command> table = {
        {"load", "load SCENARIO [main]", Load},
        {"create", "create NAME CLASS [fmodel N] [at X Y Z | orbit ALTITUDE [INCLINATION]]", Create},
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
        {"run", "run SPAN [DT] [main] | run until VESSEL CODE OP VALUE [within SECONDS]", RunSpan},
        {"time", "time", Time},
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
