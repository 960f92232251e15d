// FuzzKitTest.cpp - each invariant check of the fuzz targets passes what the real
// plug-ins and host do, and catches a fault planted where it looks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "FuzzKit.h"
#include "hostsim/host/display.h"

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

// All tests share the one global world, so each starts from a fresh set-up and clears it at the
// end; the vessel references a test holds are dead after TearDown.
class FuzzKit : public ::testing::Test {
protected:
    void SetUp() override { fuzz::SetUpWorld(); }
    void TearDown() override { hostsim::TheWorld().Clear(); }
    hostsim::World& world() { return hostsim::TheWorld(); }
    /// An array segment of the real plug-in, in orbit.
    const Vessel& Segment(const char* cls = "kvt_trs34") {
        const Vessel& v = world().CreateVessel("Seg", cls);
        world().SetCircularOrbit(v, 400e3, 51.6);
        // Creating a vessel does not finish it here: the test makes the post-creation call itself,
        // once the orbit is set.
        v.callbacks()->clbkPostCreation();
        return v;
    }
    static std::vector<double> States(const Vessel& v) {
        std::vector<double> s;
        for (const hostsim::Animation& a : v.animations) s.push_back(a.state);
        return s;
    }
};

/// Expects a check's verdict: empty, or a text holding what.
void ExpectVerdict(const std::string& problem, const char* what) {
    // An empty text needs its own branch: find("") matches at position 0 of every string, so
    // without it a check that reports a problem would pass as clean.
    if (*what == '\0') EXPECT_EQ(problem, "");
    else EXPECT_NE(problem.find(what), std::string::npos) << "verdict: \"" << problem << "\"";
}

TEST_F(FuzzKit, NonFiniteNumbersAreFoundInNumericLinesOnly) {
    struct Case {
        const char* line;
        const char* verdict;
    } cases[] = {
        {"  RPOS 6771010.000 0.000 -1.500", ""},
        {"  RPOS 1 2 -nan", "no finite number in the line \"  RPOS 1 2 -nan\""},
        {"  SOLPAB 1 inf 0.0000", "no finite number"},
        {"  SOLPROT 0 0.2500 0 0.2500 x", "no finite number"},
        {"  Date MJD 51544.5", ""},
        {"  Date MJD nan", "no finite number"},
        {"  TRSPG 1", ""},
        {"  ARRAY inf", ""},  // a name, not a number
        {"A description line: nan and inf are words here", ""},
    };
    // Each line is checked as a save of its own, so no line before it can put the check inside a
    // description block.
    for (const Case& c : cases) ExpectVerdict(fuzz::NonFiniteNumbers({c.line}), c.verdict);
    ExpectVerdict(fuzz::NonFiniteNumbers({"BEGIN_DESC", "RPOS is a word of a description", "END_DESC"}), "");
    // END_DESC must end the skipping: a check that stays in the description would miss the nan
    // behind it.
    ExpectVerdict(fuzz::NonFiniteNumbers({"BEGIN_DESC", "END_DESC", "  RPOS nan 0 0"}), "no finite number");
    ExpectVerdict(fuzz::NonFiniteNumbers(world().SavedLines(Segment())), "");
}

TEST_F(FuzzKit, AnUnstableSaveOrOneThatDoesNotLoadBackIsCaught) {
    // The real world: the demo truss, displays and all, saves and loads back stably.
    world().LoadScenario(FUZZ_SOURCE_DIR "/Scenarios/truss-demo.scn");
    // The long frame moves the state on from what the file held, so the saves below hold computed
    // values and not just the loaded text.
    world().Frame(600.0);
    ExpectVerdict(fuzz::UnstableSaveLoad(fuzz::WorldScenario()), "");

    int saves = 0, loads = 0;
    // The three saves end in 1, 2 and 3. The verdict names the second and third, so a first save
    // that differs from the second is no fault; the counts below show the order save, load, save,
    // load, save.
    auto counting = [&saves] { return "  RPOS 1 2 " + std::to_string(++saves) + "\n"; };
    auto accepting = [&loads](const std::string&) { ++loads; };
    ExpectVerdict(fuzz::UnstableSaveLoad({counting, accepting}), "the second and third saves differ at line 1");
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(loads, 2);
    auto fixed = [] { return std::string("  RAD 1 1.0000\n"); };
    ExpectVerdict(fuzz::UnstableSaveLoad({fixed, accepting}), "");
    int tries = 0;
    // The first load passes and the second throws, so the verdict must name save 2 and carry the
    // host's own message.
    auto refusingSecond = [&tries](const std::string&) {
        if (++tries == 2) throw hostsim::Error("line 1: refused");
    };
    ExpectVerdict(fuzz::UnstableSaveLoad({fixed, refusingSecond}), "save 2 does not load back: line 1: refused");
    ExpectVerdict(fuzz::UnstableSaveLoad({[] { return std::string("  RVEL 0 nan 0\n"); }, accepting}),
                  "save 1: a value that is no finite number");
    // A first save the host refuses (a world beyond the motion bounds) leaves nothing to
    // check; a save refused after a load is a fault.
    ExpectVerdict(fuzz::UnstableSaveLoad({[]() -> std::string { throw hostsim::Error("beyond"); }, accepting}), "");
    int made = 0;
    // The first save and its load succeed, then the next save throws. Only the place of the throw
    // separates this from the case above, which gets an empty verdict.
    auto refusedLater = [&made]() -> std::string {
        if (++made == 2) throw hostsim::Error("beyond");
        return "  RAD 1 1.0000\n";
    };
    ExpectVerdict(fuzz::UnstableSaveLoad({refusedLater, accepting}), "save 2 fails after a load: beyond");
}

TEST_F(FuzzKit, AnArrayStateOutOfItsRangesIsCaught) {
    const Vessel& v = Segment();
    const std::vector<std::string> lines = world().SavedLines(v);
    ExpectVerdict(fuzz::ArrayStateOutOfRange(lines, States(v)), "");
    // The verdict counts values from 1 after the keyword: in "SOLPROT 0 0.5000 3 0.2500" the bad 3
    // is value 3. A value that is absent counts as bad too, so a bare "RAD" fails at value 1.
    struct Case {
        const char* line;
        const char* verdict;
    } cases[] = {
        {"  DEPLOY 6", "DEPLOY value 1 out of 0 to 5"},      {"  DEPLOY -1", "DEPLOY value 1"},
        {"  AUTOSUN 2", "AUTOSUN"},                          {"  P4ROT 3 0.0000", "P4ROT value 1 out of 0 to 2"},
        {"  MOTORS 4 1.0000", "MOTORS"},                     {"  SOLPCD 7 1.0000 1.0000", "SOLPCD"},
        {"  SOLPROT 0 0.5000 3 0.2500", "SOLPROT value 3"},  {"  RAD", "RAD value 1"},
        {"  SOLPAB 3 0.5000 0.7071", ""},
    };
    for (const Case& c : cases) {
        // The planted line goes behind the real save, which passed alone above, so a verdict can
        // only come from that line.
        std::vector<std::string> planted = lines;
        planted.push_back(c.line);
        ExpectVerdict(fuzz::ArrayStateOutOfRange(planted, States(v)), c.verdict);
    }
    // No tolerance at either end: 1e-10 above 1 and the tiniest step below 0 must both fail. NaN
    // compares false with every bound, so a check that only asks for "below 0 or above 1" would
    // let it through.
    for (double state : {1.0000000001, -1e-300, std::nan("")}) {
        std::vector<double> planted = States(v);
        // Needs a segment with at least five animations, as the index is not checked.
        planted[4] = state;
        ExpectVerdict(fuzz::ArrayStateOutOfRange(lines, planted), "animation 4 at");
    }
}

TEST_F(FuzzKit, QueryAnswersThatDisagreeWithTheSavedStateAreCaught) {
    for (const char* cls : {"kvt_trs34", "kvt_trs6"}) {
        SCOPED_TRACE(cls);
        // Each class gets a world of its own; Segment uses the same vessel name every time.
        fuzz::SetUpWorld();
        const Vessel& v = Segment(cls);
        world().LoadVesselLines(v, {"DEPLOY 4", "AUTOSUN 1", "P4ROT 2 0.5", "SOLPROT 1 0.25 2 0.75"});
        // Read back after the load, so the answers are compared with what the vessel really saves
        // and not with the lines given to it.
        const std::vector<std::string> lines = world().SavedLines(v);
        // A query goes in as a key code with no key held in the state array, and the answer is the
        // callback's return value.
        auto ask = [&v](DWORD code) {
            char kstate[256] = {};
            return v.callbacks()->clbkConsumeBufferedKey(code, false, kstate);
        };
        ExpectVerdict(fuzz::QueryMismatch(lines, ask), "");
        for (DWORD planted : {2301u, 2302u, 2304u, 2305u}) {
            // The comparison adds 1 to the planted query's answer and 0 to the others, so the
            // verdict must name exactly that query.
            ExpectVerdict(fuzz::QueryMismatch(lines, [&](DWORD code) { return ask(code) + (code == planted); }),
                          ("query " + std::to_string(planted) + " answers").c_str());
        }
        ExpectVerdict(fuzz::QueryMismatch(lines, [&](DWORD code) { return code == 2306 ? 3 : ask(code); }),
                      "query 2306 answers 3");
    }
    // 2303 answered by a segment without a SARJ (no P4ROT line).
    ExpectVerdict(fuzz::QueryMismatch({"  DEPLOY 0"}, [](DWORD code) { return code == 2301 ? 1 : code == 2306 ? 1 : 1; }),
                  "query 2303 answers 1 without a SARJ");
}

TEST_F(FuzzKit, AFaultyDrawingIsCaught) {
    world().LoadPlugin("TRSArrayMFD");
    const hostsim::Display& d = hostsim::OpenDisplay(0, "TRSArrayMFD", Segment());
    hostsim::Drawing drawing = hostsim::DrawDisplay(d);
    ExpectVerdict(fuzz::DrawingProblem(drawing), "");
    // Each fault goes into its own copy of the good drawing, so the leak below is not reported
    // through the fault planted here.
    hostsim::Drawing fault = drawing;
    fault.faults.push_back("pen 1 selected after it was deleted");
    ExpectVerdict(fuzz::DrawingProblem(fault), "drawing fault: pen 1 selected after it was deleted");
    hostsim::Drawing leak = drawing;
    leak.leakedPens.push_back(2);
    ExpectVerdict(fuzz::DrawingProblem(leak), "drawing leaks pen 2");
}

TEST(FuzzKitErrors, AnErrorThatDoesNotNameFileAndLineIsCaught) {
    // A message may lack the line number only when lineless is true, and then only if nothing like
    // one follows the name: "a.scn:x: y" still fails. The number needs a colon and a blank behind
    // it, which "a.scn:3 no blank" lacks.
    struct Case {
        const char* message;
        bool lineless;
        const char* verdict;
    } cases[] = {
        {"a.scn:12: RPOS needs three numbers", false, ""},
        {"a.scn: cannot open or read the scenario", true, ""},
        {"a.scn: cannot open or read the scenario", false, "does not name the line of a.scn"},
        {"RPOS needs three numbers", false, "does not name a.scn"},
        {"b.scn:3: x", false, "does not name a.scn"},
        {"a.scn:x: y", true, "does not name the line"},
        {"a.scn:3 no blank", false, "does not name the line"},
    };
    for (const Case& c : cases) ExpectVerdict(fuzz::UnnamedError(c.message, "a.scn", c.lineless), c.verdict);
}

TEST(FuzzKitDeathTest, RequireMakesAFindingOfAProblem) {
    fuzz::Require("");  // nothing wrong: nothing happens
    // The death runs in a child process, so the test goes on after it; the text is matched against
    // what the child wrote to stderr.
    EXPECT_DEATH(fuzz::Require("planted"), "invariant broken: planted");
}

}  // namespace
