// soak.cpp - the soak: the demo truss (Scenarios/truss-demo.scn: P3/P4, P5 and P6 on the
// station's orbit, the array control display on both cockpit displays) flown through
// the real plug-ins for many frames, with random keys to every segment, display buttons,
// keys and input-box answers, time accelerations from 1 to 1e5 and frame steps (the time
// acceleration included) from 1e-3 to 2,000 s. After every batch of frames: nothing is
// infinite or NaN (poses, saved lines, drawings), every stage and joint animation state
// lies within 0 to 1, every code within its range, the queries answer the saved state,
// the power factors stay within their bounds, the displays draw soundly, and the saved
// scenario loads back and is then stable (the soak goes on from the world loaded back).
// Then a quiet tail without random keys: every deployment and stow left running (a paused
// one is continued first) completes.
//   truss_soak [--frames N] [--seed N] [--batch N]   (defaults 100000, 1, 1000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ArraySegment.h"
#include "ArrayProtocol.h"
#include "FuzzKit.h"
#include "hostsim/host/display.h"

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

const char* const kSegments[] = {"P34", "P5", "P6"};
const char* const kArrays[] = {"P34", "P6"};
/// The keys the soak sends a segment: every command key and query, and one of no meaning.
const DWORD kKeys[] = {kCommandDeploy,     kCommandSunTracking, kCommandGrapple,   kCommandRelease,
                       kCommandSarjPlus,   kCommandSarjStop,    kCommandSarjMinus, kCommandAbBgaPlus,
                       kCommandAbBgaStop,  kCommandAbBgaMinus,  kCommandCdBgaPlus, kCommandCdBgaStop,
                       kCommandCdBgaMinus, kQueryPower,         kQueryDeploy,      kQueryAttached,
                       OAPI_KEY_P};
/// What the input box is answered with.
const char* const kAnswers[] = {"P34", "P6", "p6", "P5", "Nobody", ""};
constexpr double kMinStep = 1e-3, kMaxStep = 2000.0;  ///< s, a frame's step, the time acceleration included
constexpr double kMaxAcceleration = 1e5;               ///< the host's highest time acceleration
constexpr double kFactorLow = 0.998 - 0.0000002;       ///< a power factor's bounds: the spread and one step past it
constexpr double kFactorHigh = 1.0 + 0.0000002;
constexpr double kTailSeconds = 3000.0;  ///< simulated time of the quiet tail: a whole stow and more

struct Options {
    long long frames = 100000;
    long long batch = 1000;
    unsigned long long seed = 1;
};

/// Ends the soak with a message (a broken invariant, or a bad option).
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "soak: %s\n", what.c_str());
    std::exit(1);
}

class Soak {
public:
    explicit Soak(const Options& o) : options_(o), random_(o.seed) {}

    void Run() {
        fuzz::SetUpWorld();
        hostsim::SetDisplaySize(420, 420);
        world_.LoadScenario(FUZZ_SOURCE_DIR "/Scenarios/truss-demo.scn");
        const auto start = std::chrono::steady_clock::now();
        for (long long done = 0; done < options_.frames;) {
            const long long n = std::min(options_.batch, options_.frames - done);
            for (long long i = 0; i < n; ++i) {
                if (Uniform() < 0.05) RandomEvent();
                Frame();
            }
            done += n;
            CheckAll();
            fuzz::Require(fuzz::UnstableSaveLoad(fuzz::WorldScenario()));
            CheckAll();
        }
        const double random = Seconds(start);
        const auto tail = std::chrono::steady_clock::now();
        QuietTail();
        std::printf("soak: %lld frames (%.3g s simulated, %lld random events, %lld deployment states seen to "
                    "change) in %.1f s, %.0f frames/s; quiet tail in %.1f s: every sequence completed\n",
                    options_.frames, simulated_, events_, changes_, random, options_.frames / std::max(random, 1e-9),
                    Seconds(tail));
    }

private:
    static double Seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }
    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    double LogBetween(double lo, double hi) { return lo * std::pow(hi / lo, Uniform()); }

    /// One frame at the present time acceleration and step.
    void Frame() {
        world_.SetTimeAcceleration(acceleration_);
        world_.Frame(step_);
        simulated_ += step_;
    }

    /// One random key, button, display key, input-box answer, time acceleration or step.
    void RandomEvent() {
        ++events_;
        switch (Below(6)) {
        case 0:
        case 1: {
            const Vessel* v = world_.FindVessel(kSegments[Below(3)]);
            if (!v) return;
            char kstate[256] = {};
            if (Below(10) == 0) kstate[OAPI_KEY_LSHIFT] = static_cast<char>(0x80);
            v->callbacks()->clbkConsumeBufferedKey(kKeys[Below(sizeof kKeys / sizeof kKeys[0])], Below(5) != 0, kstate);
            break;
        }
        case 2: {
            const hostsim::Display& d = hostsim::GetDisplay(static_cast<int>(Below(2)));
            if (Below(3)) hostsim::DisplayButton(d, static_cast<int>(Below(12)), PANEL_MOUSE_LBDOWN);
            else hostsim::DisplayKey(d, kKeys[Below(sizeof kKeys / sizeof kKeys[0])]);
            if (hostsim::TheInputBox().open) hostsim::AnswerInputBox(kAnswers[Below(sizeof kAnswers / sizeof kAnswers[0])]);
            break;
        }
        case 3:
            acceleration_ = LogBetween(1.0, kMaxAcceleration);
            break;
        default:
            step_ = LogBetween(kMinStep, kMaxStep);
            break;
        }
    }

    /// Every invariant of a batch's end.
    void CheckAll() {
        for (std::size_t i = 0; i < world_.VesselCount(); ++i) {
            const Vessel& v = world_.VesselAt(i);
            for (double x : {v.pos.x, v.pos.y, v.pos.z, v.vel.x, v.vel.y, v.vel.z, v.rot.m11, v.rot.m22, v.rot.m33})
                if (!std::isfinite(x)) Fail(v.name + ": a pose that is not finite");
            fuzz::Require(fuzz::NonFiniteNumbers(world_.SavedLines(v)));
        }
        for (const char* name : kArrays) {
            const Vessel& v = world_.GetVessel(name);
            const std::vector<std::string> lines = world_.SavedLines(v);
            std::vector<double> states;
            for (const hostsim::Animation& a : v.animations) states.push_back(a.state);
            fuzz::Require(fuzz::ArrayStateOutOfRange(lines, states));
            fuzz::Require(fuzz::QueryMismatch(lines, [&v](DWORD code) {
                char kstate[256] = {};
                return v.callbacks()->clbkConsumeBufferedKey(code, false, kstate);
            }));
            CheckPower(v);
            int& last = lastDeploy_[name == std::string("P34") ? 0 : 1];
            if (Deploy(v) != last) ++changes_;
            last = Deploy(v);
        }
        for (int slot : {0, 1}) fuzz::Require(fuzz::DrawingProblem(hostsim::DrawDisplay(hostsim::GetDisplay(slot))));
    }

    /// The power factors and powers of an array segment, read in the plug-in's own record:
    /// the soak is built from the same segment code as the plug-ins, so the record of a
    /// vessel the plug-in made is the ArraySegment this code knows.
    static void CheckPower(const Vessel& v) {
        const ArrayState& s = static_cast<const ArraySegment*>(v.callbacks())->State();
        // A target counts once drawn (its flag set: from the first post-step on).
        for (double f : {s.abFactor, s.cdFactor, s.abTargetFlag ? s.abFactorTarget : 1.0,
                         s.cdTargetFlag ? s.cdFactorTarget : 1.0})
            if (!(f >= kFactorLow && f <= kFactorHigh)) Fail(v.name + ": a power factor or target of " + std::to_string(f));
        for (double kw : {s.abPower, s.cdPower})
            if (!(kw >= 0.0 && std::isfinite(kw))) Fail(v.name + ": a wing power of " + std::to_string(kw) + " kW");
        if (s.powerValue < 0) Fail(v.name + ": a power value below 0");
    }

    /// The deployment state of an array segment (its answer to the deployment query).
    int Deploy(const Vessel& v) {
        char kstate[256] = {};
        return v.callbacks()->clbkConsumeBufferedKey(kQueryDeploy, false, kstate) - 1;
    }

    /// No more random keys: each paused sequence is continued, then frames of random steps
    /// and time accelerations run until every sequence has ended, as Open or Closed with
    /// every stage at rest where it belongs.
    void QuietTail() {
        for (const char* name : kArrays) {
            const Vessel& v = world_.GetVessel(name);
            if (Deploy(v) == OpeningPaused || Deploy(v) == ClosingPaused) {
                char kstate[256] = {};
                v.callbacks()->clbkConsumeBufferedKey(kCommandDeploy, true, kstate);
            }
        }
        const double end = world_.SimTime() + kTailSeconds;
        while (world_.SimTime() < end) {
            acceleration_ = LogBetween(1.0, kMaxAcceleration);
            step_ = LogBetween(1.0, kMaxStep);
            Frame();
        }
        CheckAll();
        for (const char* name : kArrays) {
            const Vessel& v = world_.GetVessel(name);
            const int deploy = Deploy(v);
            if (deploy != Open && deploy != Closed)
                Fail(std::string(name) + ": still in deployment state " + std::to_string(deploy) + " after the tail");
            const ArrayState& s = static_cast<const ArraySegment*>(v.callbacks())->State();
            const StageState rest = deploy == Open ? Deployed : Stowed;
            const double end = deploy == Open ? 1.0 : 0.0;
            for (StageState stage : {s.motorsStage, s.abStage, s.cdStage, s.radStage})
                if (stage != rest) Fail(std::string(name) + ": a stage not at rest where its sequence ended");
            for (double x : {s.motors, s.abBlanket, s.cdBlanket, s.rad})
                if (x != end) Fail(std::string(name) + ": an animation state not at the end of its sequence");
            if (deploy == Closed && (s.abBga != 0.0 || s.cdBga != 0.0)) Fail(std::string(name) + ": a gimbal not at 0");
        }
    }

    Options options_;
    std::mt19937_64 random_;
    hostsim::World& world_ = hostsim::TheWorld();
    double acceleration_ = 1.0;
    double step_ = 1.0;
    double simulated_ = 0.0;  ///< s, over every world loaded back
    long long events_ = 0;
    long long changes_ = 0;   ///< deployment states seen to change from one batch's end to the next
    int lastDeploy_[2] = {Closed, Closed};
};

long long Number(const char* option, const char* text, long long lo) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!text[0] || *end || v < lo) Fail(std::string("bad ") + option + " " + text);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) o.frames = Number("--frames", argv[i + 1], 0);
        else if (!std::strcmp(argv[i], "--batch")) o.batch = Number("--batch", argv[i + 1], 1);
        else if (!std::strcmp(argv[i], "--seed")) o.seed = static_cast<unsigned long long>(Number("--seed", argv[i + 1], 0));
        else Fail(std::string("unknown option ") + argv[i]);
    }
    if (argc % 2 == 0) Fail("usage: truss_soak [--frames N] [--seed N] [--batch N]");
    Soak(o).Run();
    return 0;
}
