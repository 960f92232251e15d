// scenario_test.cpp - scenario files: a round trip with attachments and module lines,
// and load errors that name file and line.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core_world.h"

using hostsim::Motion;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

class Scenarios : public CoreWorld {
protected:
    void SetUp() override {
        CoreWorld::SetUp();
        char tmpl[] = "/tmp/core_scn_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        CoreWorld::TearDown();
        for (const std::string& f : Files()) std::remove((dir_ + "/" + f).c_str());
        rmdir(dir_.c_str());
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }
    std::string dir_;
};

// Text lines that agree word by word, numbers to within 2 mm or 0.002 degrees: an
// attached child is placed again from its parent's saved (rounded) attitude.
void ExpectSameLines(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::istringstream wa(a[i]), wb(b[i]);
        std::string x, y;
        while (wa >> x) {
            ASSERT_TRUE(static_cast<bool>(wb >> y)) << a[i] << " / " << b[i];
            char* endx = nullptr;
            char* endy = nullptr;
            double dx = std::strtod(x.c_str(), &endx), dy = std::strtod(y.c_str(), &endy);
            if (*endx == '\0' && *endy == '\0' && !x.empty()) EXPECT_NEAR(dx, dy, 2e-3) << a[i] << " / " << b[i];
            else EXPECT_EQ(x, y) << a[i] << " / " << b[i];
        }
        EXPECT_FALSE(static_cast<bool>(wb >> y)) << a[i] << " / " << b[i];
    }
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

const char* kTruss =
    "BEGIN_DESC\n"
    "A round trip\n"
    "END_DESC\n"
    "\n"
    "; ships come first here: blocks are found in any order\n"
    "begin_ships\n"
    "Base:CoreHolder\n"
    "  STATUS Orbiting Earth\n"
    "  RPOS 6771000.000 0.000 0.000\n"
    "  RVEL 0.0000 7672.5000 10.0000\n"
    "  AROT 10.000 20.000 30.000\n"
    "END\n"
    "Arm:CoreHolder\n"
    "  RPOS 0 0 0\n"
    "  ATTACHED 0:0,base ; parent names ignore case\n"
    "END\n"
    "Twin:TwinA\n"
    "  ATTACHED 0:1,Arm\n"
    "end\n"
    "CoreBuoy ; no class: the class is the name\n"
    "  RPOS 1000 -2000 3000\n"
    "  AROT 0 45 0\n"
    "  MOTION Pinned\n"
    "END\n"
    "END_SHIPS\n"
    "BEGIN_FOCUS\n"
    "  Ship Arm\n"
    "END_FOCUS\n"
    "BEGIN_ENVIRONMENT\n"
    "  System Sol\n"
    "  Date MJD 51600.25\n"
    "END_ENVIRONMENT\n";

TEST_F(Scenarios, SaveAndLoadGiveTheSameState) {
    world().LoadScenario(Write("truss.scn", kTruss));
    ASSERT_EQ(world().VesselCount(), 4u);
    const Vessel& base = world().GetVessel("Base");
    const Vessel& arm = world().GetVessel("Arm");
    const Vessel& twin = world().GetVessel("Twin");
    EXPECT_EQ(base.motion, Motion::Orbiting);
    EXPECT_EQ(arm.parent(), &base);
    EXPECT_EQ(twin.parent(), &arm);
    EXPECT_EQ(twin.heldBy(), arm.childPoints[1]);
    EXPECT_DOUBLE_EQ(world().Mjd(), 51600.25);
    EXPECT_EQ(world().Focus(), "Arm");
    ExpectNear(hostsim::EulerFromRotation(base.rot), _V(10, 20, 30), 1e-9);

    world().Frame(600.0);  // ten minutes on: the tree has moved along the orbit
    std::string first = dir_ + "/first.scn";
    world().SaveScenario(first);
    std::vector<VECTOR3> where;
    std::vector<std::vector<std::string>> lines;
    for (std::size_t i = 0; i < world().VesselCount(); ++i) {
        where.push_back(world().VesselAt(i).pos);
        lines.push_back(world().SavedLines(world().VesselAt(i)));
    }
    EXPECT_EQ(lines[2].back(), "  TWIN A");

    world().LoadScenario(first);
    ASSERT_EQ(world().VesselCount(), 4u);
    for (std::size_t i = 0; i < where.size(); ++i) {
        ExpectNear(world().VesselAt(i).pos, where[i], 2e-3, world().VesselAt(i).name.c_str());
        ExpectSameLines(world().SavedLines(world().VesselAt(i)), lines[i]);
    }
    EXPECT_EQ(world().GetVessel("Twin").parent(), &world().GetVessel("Arm"));
    EXPECT_EQ(world().GetVessel("CoreBuoy").motion, Motion::Pinned);
    std::string second = dir_ + "/second.scn";
    world().SaveScenario(second);
    ExpectSameLines(SplitLines(Read(second)), SplitLines(Read(first)));
    EXPECT_NE(Read(first).find("BEGIN_DESC\nA round trip\nEND_DESC\n\nBEGIN_ENVIRONMENT\n  System Sol\n"),
              std::string::npos);
}

TEST_F(Scenarios, AScenarioTheHostWroteHasItsOrbitAttitudeAndSun) {
    world().LoadScenario(TEST_DATA_DIR "/Scenarios/host-written.scn");
    ASSERT_EQ(world().VesselCount(), 2u);
    EXPECT_EQ(world().Focus(), "Station");
    EXPECT_EQ(world().DisplayCount(), 0u) << "the host's own display modes are not simulated";
    const Vessel& station = world().GetVessel("Station");
    const Vessel& tug = world().GetVessel("Tug");

    // The orbit: 400 km up, a quarter orbit past its ascending node, so over 51.6 degrees
    // north; the equator's pole is (0, cos e, sin e) in the host's axes.
    const double e = 23.4392911 * RAD;
    const VECTOR3 equatorPole = _V(0, std::cos(e), std::sin(e));
    const VECTOR3 r = station.pos - world().Earth().pos;
    EXPECT_NEAR(length(r) - 6371010.0, 400e3, 0.01);
    EXPECT_NEAR(std::asin(dotp(unit(r), equatorPole)) * DEG, 51.6, 1e-6);
    EXPECT_NEAR(std::acos(dotp(unit(-crossp(r, station.vel)), equatorPole)) * DEG, 51.6, 1e-6);

    // The attitude, AROT 0 0 90: its +x along global -y, its +y along +x.
    VECTOR3 g;
    station.iface->GlobalRot(_V(1, 0, 0), g);
    ExpectNear(g, _V(0, -1, 0), 1e-12, "+x");
    station.iface->GlobalRot(_V(0, 1, 0), g);
    ExpectNear(g, _V(1, 0, 0), 1e-12, "+y");
    // GetRotationMatrix gives the attitude itself: R v is GlobalRot(v), bit for bit.
    MATRIX3 R;
    station.iface->GetRotationMatrix(R);
    const VECTOR3 any = _V(0.3, -1.7, 2.9);
    station.iface->GlobalRot(any, g);
    const VECTOR3 turned = mul(R, any);
    EXPECT_EQ(std::memcmp(&turned, &g, sizeof g), 0);

    // The Sun at J2000.0, about (0.181, 0, -0.983) from the Earth, seen in the station's
    // frame: (0, 0.181, -0.983).
    char sunName[] = "Sun";
    VECTOR3 sun, local;
    oapiGetGlobalPos(oapiGetObjectByName(sunName), &sun);
    station.iface->Global2Local(sun, local);
    ExpectNear(unit(local), _V(0, 0.181, -0.983), 0.002, "the Sun in the station's frame");

    // The tug's VROT 0 6 0: 60 degrees about its own y axis in 10 s, and so written back.
    for (int i = 0; i < 4; ++i) world().Frame(2.5);
    tug.iface->GlobalRot(_V(0, 0, 1), g);
    ExpectNear(g, _V(-std::sqrt(0.75), 0, 0.5), 1e-9, "the tug's +z");
    std::vector<std::string> lines = world().SavedLines(tug);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "  AROT 0.000 60.000 0.000");
    EXPECT_EQ(lines[4], "  VROT 0.0000 6.0000 0.0000");
}

TEST_F(Scenarios, TurningIsWrittenForEveryVesselAboveTheThreshold) {
    // VROT (deg/s, 4 decimals) for every vessel whose angular velocity's square is above
    // 1e-8 (rad/s)^2, held ones too, in their own frame; a vessel turning slower gets none.
    const Vessel& slow = world().CreateVessel("Slow", "CoreHolder");
    const Vessel& holder = world().CreateVessel("Holder", "CoreHolder");
    const Vessel& held = world().CreateVessel("Held", "CoreHolder");
    world().SetSpin(slow, _V(0, 1e-4, 0));  // square exactly 1e-8
    world().SetSpin(holder, _V(0, 0.01, 0));
    ASSERT_TRUE(world().Attach(holder, holder.childPoints[0], held, held.parentPoints[0]));
    auto vrot = [&](const Vessel& v) {
        for (const std::string& l : world().SavedLines(v))
            if (l.rfind("  VROT ", 0) == 0) return l;
        return std::string("none");
    };
    EXPECT_EQ(vrot(slow), "none");
    EXPECT_EQ(vrot(holder), "  VROT 0.0000 0.5730 0.0000");
    // Held at TOP (rotation vector +y) by BASE (+x): its x axis lies along the holder's y.
    EXPECT_EQ(vrot(held), "  VROT 0.5730 0.0000 0.0000");
    world().SetSpin(slow, _V(0, 1.0001e-4, 0));
    EXPECT_EQ(vrot(slow), "  VROT 0.0000 0.0057 0.0000");
}

TEST_F(Scenarios, AVesselBelowTheSurfaceIsLiftedOntoIt) {
    const std::string text = "BEGIN_SHIPS\n"
                             "Low:CoreBuoy\n  RPOS 1000 -2000 0\nEND\n"
                             "Centre:CoreBuoy\n  RPOS 0 0 0\nEND\n"
                             "High:CoreBuoy\n  RPOS 6371011 0 0\nEND\n"
                             "END_SHIPS\n";
    world().LoadScenario(Write("low.scn", text));
    const double radius = 6371010.0;
    ExpectNear(world().GetVessel("Low").pos, _V(1, -2, 0) * (radius / std::sqrt(5.0)), 1e-6, "straight up");
    ExpectNear(world().GetVessel("Centre").pos, _V(0, radius, 0), 0.0, "from the centre along +y");
    ExpectNear(world().GetVessel("High").pos, _V(6371011, 0, 0), 0.0, "above the surface: as read");
}

TEST_F(Scenarios, TheFocusIsFoundByItsExactNameElseTheFirstVessel) {
    struct Case {
        const char* ship;
        const char* focus;
    } cases[] = {{"Beta", "Beta"}, {"beta", "Alpha"}, {"Gamma", "Alpha"}};
    for (const Case& k : cases) {
        const std::string text = std::string("BEGIN_FOCUS\n  Ship ") + k.ship +
                                 "\nEND_FOCUS\nBEGIN_SHIPS\nAlpha:CoreBuoy\nEND\nBeta:CoreBuoy\nEND\nEND_SHIPS\n";
        world().LoadScenario(Write("focus.scn", text));
        EXPECT_EQ(world().Focus(), k.focus) << k.ship;
    }
}

TEST_F(Scenarios, FocusNameMayHoldBlanks) {
    const std::string text = "BEGIN_FOCUS\n  Ship My Buoy ; the rest of the line\nEND_FOCUS\n"
                             "BEGIN_SHIPS\nMy Buoy:CoreBuoy\nEND\nEND_SHIPS\n";
    world().LoadScenario(Write("focus.scn", text));
    EXPECT_EQ(world().Focus(), "My Buoy");
    std::string saved = dir_ + "/focus2.scn";
    world().SaveScenario(saved);
    world().LoadScenario(saved);
    EXPECT_EQ(world().Focus(), "My Buoy");
}

// One rule for every failed load, whatever failed (the file, a block, a line, a class, a
// module, a display): the error names the file (and the line where there is one) and the
// world is left as Clear leaves it, with its date and the Sun as before the load. Each
// case starts from a loaded world with a display open and time run.
TEST_F(Scenarios, EveryFailedLoadNamesFileAndLineAndLeavesTheWorldEmpty) {
    struct Case {
        const char* text;  // null: no file
        int line;          // 0: no line
        const char* message;
    } cases[] = {
        {"BEGIN_SHIPS\nA:NoSuchClass\nEND\nEND_SHIPS\n", 2, "unknown class NoSuchClass"},
        {"BEGIN_SHIPS\nA:CoreHolder\nEND\nB:CoreNoModule\nEND\nEND_SHIPS\n", 4, "unknown module CoreMissingModule"},
        {"BEGIN_SHIPS\nA:CoreHolder\n  RPOS 1 2 x\nEND\nEND_SHIPS\n", 3, "RPOS needs three numbers"},
        {"BEGIN_SHIPS\nA:TwinA\n  AROT 1 2\nEND\nEND_SHIPS\n", 3, "AROT needs three numbers"},
        {"BEGIN_SHIPS\nA:CoreHolder\n  ATTACHED 0:0,Nobody\nEND\nEND_SHIPS\n", 3, "unknown vessel Nobody"},
        {"BEGIN_SHIPS\nA:CoreHolder\nEND\nB:CoreHolder\n  ATTACHED 0:7,A\nEND\nEND_SHIPS\n", 5, "no child point 7"},
        {"BEGIN_SHIPS\nA:CoreHolder\n  ATTACHED -1:0,A\nEND\nEND_SHIPS\n", 3, "ATTACHED needs ci:pi,parent"},
        {"BEGIN_SHIPS\nA:CoreHolder\n  ATTACHED 0:0,A\nEND\nEND_SHIPS\n", 3, "cannot be attached"},
        {"BEGIN_SHIPS\nA:CoreHolder\nEND\nA:CoreHolder\nEND\nEND_SHIPS\n", 4, "exists already"},
        {"BEGIN_SHIPS\nA:CoreHolder\n", 1, "without END_SHIPS"},
        {"BEGIN_DESC\nno end\n", 1, "BEGIN_DESC without END_DESC"},
        {"BEGIN_SHIPS\nA:CoreHolder\n  RPOS 0 0 0\nEND_SHIPS\n", 2, "has no END"},
        {"BEGIN_ENVIRONMENT\n  Date MJD soon\nEND_ENVIRONMENT\n", 2, "Date needs MJD"},
        {"BEGIN_ENVIRONMENT\n  Date MJD 70000\nEND_ENVIRONMENT\nBEGIN_SHIPS\nA:CoreHolder\n  RVEL 0 3e8 0\nEND\nEND_SHIPS\n",
         6, "above the speed of light"},
        {"BEGIN_SHIPS\nA:CoreHolder\nEND\nEND_SHIPS\nBEGIN_MFD Left\n  TYPE User\n  MODE NoSuchMode\nEND_MFD\n", 5,
         "unknown module NoSuchMode"},
        {nullptr, 0, "cannot open or read the scenario"},
    };
    const std::string good = Write("good.scn",
                                   "BEGIN_DESC\nbefore\nEND_DESC\nBEGIN_ENVIRONMENT\n  Date MJD 60000.5\nEND_ENVIRONMENT\n"
                                   "BEGIN_FOCUS\n  Ship A\nEND_FOCUS\nBEGIN_MFD Left\n  TYPE User\n  MODE TestMFD\nEND_MFD\n"
                                   "BEGIN_SHIPS\nA:CoreHolder\nEND\nB:TwinA\nEND\nEND_SHIPS\n");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text ? k.text : "no file");
        world().LoadScenario(good);
        world().Frame(10.0);
        ASSERT_EQ(world().DisplayCount(), 1u);
        const double mjd = world().Mjd();
        const VECTOR3 sun = world().Sun().pos;
        const std::string path = k.text ? Write("bad.scn", k.text) : dir_ + "/missing.scn";
        ExpectError([&] { world().LoadScenario(path); }, path + (k.line ? ":" + std::to_string(k.line) : "") + ": ",
                    k.message);
        EXPECT_EQ(world().VesselCount(), 0u);
        EXPECT_EQ(world().DisplayCount(), 0u);
        EXPECT_EQ(world().SimTime(), 0.0);
        EXPECT_EQ(world().Focus(), "");
        EXPECT_EQ(world().Mjd(), mjd) << "the date as before the load";
        ExpectNear(world().Sun().pos, sun, 0.0, "the Sun as before the load");
        const std::string empty = dir_ + "/empty.scn";
        world().SaveScenario(empty);
        EXPECT_NE(Read(empty).find("BEGIN_DESC\nEND_DESC\n"), std::string::npos) << "no description is kept";
        std::remove(empty.c_str());
    }
    ExpectError([&] { world().LoadScenario(dir_); }, dir_ + ": ", "cannot open or read the scenario");
}

// A line that holds a NUL byte ends there for the host (its lines are C strings): a
// description line, a focus line, a vessel's line. So what is saved is what was read, and
// save, load, save gives the same file.
TEST_F(Scenarios, ANulByteEndsItsLineAndSaveLoadSaveIsStable) {
    using namespace std::string_literals;
    const std::string text = "BEGIN_DESC\nfirst\0 hidden\nEND_DESC\0x\nsecond\nEND_DESC\n"s +
                             "BEGIN_FOCUS\n  Ship B\0ogus\nEND_FOCUS\n"s +
                             "BEGIN_SHIPS\nA:CoreBuoy\0junk\n  RPOS 7e6 0 0\0 9 9\n  MOTION Pinned\nEND\n"s +
                             "B:CoreBuoy\nEND\nEND_SHIPS\n";
    world().LoadScenario(Write("nul.scn", text));
    EXPECT_EQ(world().Focus(), "B");
    ASSERT_EQ(world().VesselCount(), 2u);
    EXPECT_EQ(world().VesselAt(0).className, "CoreBuoy");
    ExpectNear(world().VesselAt(0).pos, _V(7e6, 0, 0), 0.0);
    const std::string first = dir_ + "/first.scn", second = dir_ + "/second.scn";
    world().SaveScenario(first);
    EXPECT_EQ(Read(first).find('\0'), std::string::npos);
    EXPECT_EQ(Read(first).rfind("BEGIN_DESC\nfirst\nEND_DESC\n", 0), 0u) << Read(first);
    world().LoadScenario(first);
    world().SaveScenario(second);
    EXPECT_EQ(Read(second), Read(first));
}

TEST_F(Scenarios, AFailedSaveLeavesNoFile) {
    world().CreateVessel("A", "CoreHolder");
    EXPECT_THROW(world().SaveScenario(dir_ + "/no/such/folder/x.scn"), hostsim::Error);
    std::string target = dir_ + "/x.scn";
    mkdir(target.c_str(), 0755);  // a folder where the file should go: rename fails
    EXPECT_THROW(world().SaveScenario(target), hostsim::Error);
    rmdir(target.c_str());
    EXPECT_TRUE(Files().empty());
}

TEST_F(Scenarios, VesselLinesAreHandedOutTrimmedAndEndAtEnd) {
    const Vessel& v = world().CreateVessel("Lines", "CoreHolder");
    world().LoadVesselLines(v, {"   RPOS 1 2 3   ", "RVEL 0 0 1 ; comment", "END", "RPOS 9 9 9"});
    ExpectNear(v.pos, _V(1, 2, 3), 0.0);
    ExpectNear(v.vel, _V(0, 0, 1), 0.0);
    EXPECT_THROW(world().LoadVesselLines(v, {"RVEL 1 2"}), hostsim::Error);
    world().LoadVesselLines(v, {"UNKNOWN 1 2 3", "POSITION 4"});
    ExpectNear(v.pos, _V(1, 2, 3), 0.0, "unknown lines are ignored");
}

}  // namespace
