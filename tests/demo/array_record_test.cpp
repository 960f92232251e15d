// array_record_test.cpp - the array recorder on the real segment plug-ins: the joint
// angles and tracking errors it records against known geometry, the energy per orbit and
// eclipse fraction against hand computations and a real orbit, and its plots' lines.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/host/text.h"
#include "hostsim/host/world.h"
#include "hostsim/tools/record.h"

namespace {

using hostsim::TheWorld;
using hostsim::Vessel;
using hostsim::World;
using hostsim::tools::ArrayRecorder;
using hostsim::tools::ArraySample;

constexpr double kSunDistance = 1.496e11;  // m
const std::vector<std::string> kOpen = {"DEPLOY 2", "MOTORS 1 1", "SOLPAB 1 1 1", "SOLPCD 1 1 1", "RAD 1 1"};

/// The fields of a CSV line.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

/// A world with the Earth at the origin and the real segment plug-ins.
class ArrayRecord : public ::testing::Test {
protected:
    void SetUp() override {
        World& w = TheWorld();
        w.Clear();
        w.SetFolders({TEST_DATA_DIR, TRUSS_MODULE_DIR, {TRUSS_CLASS_DIR}});
        w.SetTimeAcceleration(1.0);
        w.PlaceEarth(_V(0, 0, 0));
        w.PlaceSun(_V(kSunDistance, 0, 0));
    }
    void TearDown() override {
        recorder_.Stop();
        TheWorld().Clear();
    }
    /// An open segment of a class at pos and attitude rot, with further state lines.
    const Vessel& Segment(const std::string& name, const std::string& cls, const VECTOR3& pos, const MATRIX3& rot,
                          std::vector<std::string> lines) {
        World& w = TheWorld();
        const Vessel& v = w.CreateVessel(name, cls);
        lines.insert(lines.begin(), kOpen.begin(), kOpen.end());
        w.LoadVesselLines(v, lines);
        w.PlaceVessel(v, pos, rot);
        v.callbacks()->clbkPostCreation();
        return v;
    }
    /// The CSV's value of a column (NAME_suffix) in its last row.
    static std::string LastValue(const std::string& csv, const std::string& column) {
        std::stringstream in(csv);
        std::string header, row, last;
        std::getline(in, header);
        while (std::getline(in, row)) last = row;
        const std::vector<std::string> names = Fields(header), values = Fields(last);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == column) return i < values.size() ? values[i] : "(no field)";
        return "(no column)";
    }
    static double LastNumber(const std::string& csv, const std::string& column) {
        return std::stod(LastValue(csv, column));
    }
    ArrayRecorder recorder_;
};

const MATRIX3 kIdentity = _M(1, 0, 0, 0, 1, 0, 0, 0, 1);
/// Turns the vessel's +x onto the global +y (a quarter turn about z).
const MATRIX3 kXToY = _M(0, -1, 0, 1, 0, 0, 0, 0, 1);

TEST_F(ArrayRecord, ParkedWingsErrorIsTheAngleBetweenTheirNormalAndTheSun) {
    // Normal n = (cos s sin b, sin s sin b, cos b) in the vessel frame; the Sun along +x
    // of the vessel frame (global +x, or global +y for the turned vessel).
    struct Case {
        const char* name;
        const char* cls;
        const char* sarj;     // P4ROT line, or nothing
        const char* solprot;  // SOLPROT line
        MATRIX3 rot;
        VECTOR3 sun;
        double sarjDeg, abDeg, cdDeg;  // joint angles, empty SARJ field when below 0
        double abError, cdError;       // deg
    } cases[] = {
        // s = 45, b = 90: n = (0.707, 0.707, 0), 45 deg from +x; b = 180: n = -z, 90 deg.
        {"P3/P4 SARJ 45 deg", "kvt_trs34", "P4ROT 0 0.1250", "SOLPROT 0 0.2500 0 0.5000", kIdentity,
         _V(kSunDistance, 0, 0), 45.0, 90.0, 180.0, 45.0, 90.0},
        // s = 0, b = 45: n = (0.707, 0, 0.707), 45 deg; b = 270: n = -x, the Sun on the rear face.
        {"P3/P4 gimbals 45 and 270 deg", "kvt_trs34", "P4ROT 0 0.0000", "SOLPROT 0 0.1250 0 0.7500", kIdentity,
         _V(kSunDistance, 0, 0), 0.0, 45.0, 270.0, 45.0, 180.0},
        // The vessel's +x on the global +y, the Sun there: b = 90 faces it.
        {"P3/P4 turned", "kvt_trs34", "P4ROT 0 0.0000", "SOLPROT 0 0.2500 0 0.0000", kXToY,
         _V(0, kSunDistance, 0), 0.0, 90.0, 0.0, 0.0, 90.0},
        {"P6 (no SARJ)", "kvt_trs6", nullptr, "SOLPROT 0 0.2500 0 0.5000", kIdentity, _V(kSunDistance, 0, 0), -1.0,
         90.0, 180.0, 0.0, 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World& w = TheWorld();
        w.Clear();
        w.PlaceSun(c.sun);
        std::vector<std::string> lines = {c.solprot};
        if (c.sarj) lines.push_back(c.sarj);
        Segment("S", c.cls, _V(0, 0, 7e6), c.rot, lines);
        recorder_.Start(w, 10.0);
        w.Frame(1.0);
        const std::string csv = recorder_.Csv();
        recorder_.Stop();
        if (c.sarjDeg < 0)
            EXPECT_EQ(LastValue(csv, "S_sarj_deg"), "");
        else
            EXPECT_NEAR(LastNumber(csv, "S_sarj_deg"), c.sarjDeg, 1e-9);
        EXPECT_NEAR(LastNumber(csv, "S_ab_bga_deg"), c.abDeg, 1e-9);
        EXPECT_NEAR(LastNumber(csv, "S_cd_bga_deg"), c.cdDeg, 1e-9);
        // The Sun is seen from 7000 km beside the Earth: its direction differs from the
        // axis by 7e6 / 1.5e11 rad, 0.003 deg.
        EXPECT_NEAR(LastNumber(csv, "S_ab_error_deg"), c.abError, 0.005);
        EXPECT_NEAR(LastNumber(csv, "S_cd_error_deg"), c.cdError, 0.005);
    }
}

TEST_F(ArrayRecord, TrackingWingsFaceTheSunAsFarAsTheirJointsAllow) {
    World& w = TheWorld();
    // At time acceleration 10000 the SARJ and AB gimbal are set onto their targets at
    // once, the CD gimbal once it has come within 5 rad (at most 1.3 rad, in 11 frames).
    w.SetTimeAcceleration(10000.0);
    // The Sun 30 deg above the vessels' x-z plane (toward +y), in an oblique direction.
    const double up = 30.0 * PI / 180.0;
    w.PlaceSun(_V(kSunDistance * std::cos(up) * 0.6, kSunDistance * std::sin(up), kSunDistance * std::cos(up) * 0.8));
    Segment("P34", "kvt_trs34", _V(0, 0, -7e6), kIdentity, {"AUTOSUN 1"});
    Segment("P6", "kvt_trs6", _V(0, 0, -7e6), kIdentity, {"AUTOSUN 1"});
    for (int i = 0; i < 20; ++i) w.Frame(10.0);
    recorder_.Start(w, 1.0);
    w.Frame(10.0);
    const std::string csv = recorder_.Csv();
    // P3/P4 points both wings at the Sun (the saved states' four decimals leave a few
    // hundredths of a degree); P6 turns in its x-z plane only, 30 deg short of the Sun.
    EXPECT_LT(LastNumber(csv, "P34_ab_error_deg"), 0.05);
    EXPECT_LT(LastNumber(csv, "P34_cd_error_deg"), 0.05);
    EXPECT_NEAR(LastNumber(csv, "P6_ab_error_deg"), 30.0, 0.05);
    EXPECT_NEAR(LastNumber(csv, "P6_cd_error_deg"), 30.0, 0.05);
}

/// Samples every 10 s over `count` samples with the power value and sunlit fraction of f(t).
template <class F>
void Samples(int count, std::vector<double>& times, std::vector<ArraySample>& samples, F f) {
    for (int i = 0; i < count; ++i) {
        ArraySample s;
        s.present = true;
        f(10.0 * i, s);
        times.push_back(10.0 * i);
        samples.push_back(s);
    }
}

TEST(WholeOrbits, EnergyAndEclipseOverTheWholeOrbitsOnly) {
    // An orbit of 100 s sampled every 10 s: full Sun (sunlit 1, 1000 W) at 0 to 60 s and
    // again at 100 s, dark (0, 0 W) at 70, 80 and 90 s; between samples the values run on
    // straight lines. Per orbit: 1000 W x 60 s + 2 x 1000 W x 10 s / 2 = 70000 J
    // (0.0194444 kWh); in shadow 10 s / 2 + 20 s + 10 s / 2 = 30 s of 100 s.
    auto orbit = [](double t, ArraySample& s) {
        s.sunlit = std::fmod(t, 100.0) <= 60.0 ? 1.0 : 0.0;
        s.powerW = static_cast<int>(1000.0 * s.sunlit);
    };
    struct Case {
        const char* name;
        int samples;
        double period;
        int orbits;
        double kwh, eclipse;
    } cases[] = {
        {"two orbits", 21, 100.0, 2, 70000.0 / 3.6e6, 0.30},
        // 250 s recorded: the half orbit after the second is left out.
        {"two orbits and a half", 26, 100.0, 2, 70000.0 / 3.6e6, 0.30},
        // An orbit of 95 s over the same samples: the last interval cut at 95 s, where
        // the line from 90 s to 100 s gives 500 W and sunlit 0.5. Energy 60000 J + 5000 J
        // + 5 s x 500 W / 2 = 66250 J; in shadow 5 s + 20 s + 5 s x (1 + 0.5) / 2 =
        // 28.75 s of 95 s.
        {"an orbit of 95 s", 12, 95.0, 1, 66250.0 / 3.6e6, 28.75 / 95.0},
        {"less than an orbit", 10, 100.0, 0, 0.0, 0.0},
        {"no orbit", 21, 0.0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<double> times;
        std::vector<ArraySample> samples;
        Samples(c.samples, times, samples, orbit);
        const hostsim::tools::OrbitTotals totals = hostsim::tools::WholeOrbits(times, samples, c.period);
        EXPECT_EQ(totals.orbits, c.orbits) << c.name;
        EXPECT_NEAR(totals.energyKwh, c.kwh, 1e-12) << c.name;
        EXPECT_NEAR(totals.eclipse, c.eclipse, 1e-12) << c.name;
    }
    // A segment gone for a sample within the orbits has no totals.
    std::vector<double> times;
    std::vector<ArraySample> samples;
    Samples(21, times, samples, orbit);
    samples[7].present = false;
    EXPECT_EQ(hostsim::tools::WholeOrbits(times, samples, 100.0).orbits, 0);
}

TEST_F(ArrayRecord, OneOrbitWithTheSunInItsPlaneIsInShadowForTheEarthsAngularRadius) {
    World& w = TheWorld();
    const Vessel& v = Segment("P6", "kvt_trs6", _V(0, 0, 0), kIdentity, {"AUTOSUN 1"});
    w.SetCircularOrbit(v, 400e3, 30.0);
    // The Sun in the orbit's plane: along the starting position.
    w.PlaceSun(v.pos * (kSunDistance / length(v.pos)));
    const double r = length(v.pos), mu = w.Earth().mu;
    const double period = 2 * PI * std::sqrt(r * r * r / mu);
    EXPECT_NEAR(hostsim::tools::OrbitalPeriod(w, v), period, 1e-6 * period);
    recorder_.Start(w, 10.0);
    while (w.SimTime() < period + 20.0) w.Frame(5.0);
    // In shadow while the angle from the anti-Sun direction is below the Earth's apparent
    // radius: for 2 asin(R / r) of the 2 pi of a turn.
    const double eclipse = std::asin(w.Earth().radius / r) / PI;
    const std::vector<std::string> table = recorder_.Summary(w).Lines();
    ASSERT_EQ(table.size(), 2u);
    std::stringstream row(table[1]);
    std::vector<std::string> words;
    for (std::string word; row >> word;) words.push_back(word);
    ASSERT_GE(words.size(), 2u);
    EXPECT_NEAR(std::stod(words.back()), eclipse, 0.002) << table[1];
    // The energy: near the mean power value of the samples within the orbit times its period.
    const std::vector<ArraySample>& s = recorder_.Tracks().front().samples;
    const hostsim::tools::OrbitTotals totals = hostsim::tools::WholeOrbits(recorder_.Times(), s, period);
    double watts = 0.0;
    int n = 0;
    for (std::size_t i = 0; i < s.size() && recorder_.Times()[i] < period; ++i, ++n) watts += s[i].powerW;
    EXPECT_EQ(totals.orbits, 1);
    EXPECT_GT(totals.energyKwh, 0.0);
    EXPECT_NEAR(totals.energyKwh, watts / n * period / 3.6e6, 0.01 * totals.energyKwh);
    EXPECT_EQ(words[words.size() - 2], hostsim::text::Format("%.2f", totals.energyKwh));
}

TEST_F(ArrayRecord, ATableOfLessThanAnOrbitHasNoEnergyPerOrbit) {
    World& w = TheWorld();
    w.SetCircularOrbit(Segment("P34", "kvt_trs34", _V(0, 0, 0), kIdentity, {}), 400e3, 51.6);
    recorder_.Start(w, 10.0);
    for (int i = 0; i < 5; ++i) w.Frame(10.0);
    const std::vector<std::string> table = recorder_.Summary(w).Lines();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_NE(table[0].find("kWh/orbit  eclipse"), std::string::npos) << table[0];
    EXPECT_EQ(table[1].substr(table[1].size() - 18), "        -        -") << table[1];
    // Every row as long as the headings: the columns line up.
    EXPECT_EQ(table[0].size(), table[1].size());
}

/// The polylines of an SVG plot, each as its whole element.
std::vector<std::string> Polylines(const std::string& svg) {
    std::vector<std::string> out;
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
        out.push_back(svg.substr(at, svg.find("/>", at) - at));
    return out;
}

/// The style of a polyline: everything before its points.
std::string Style(const std::string& polyline) { return polyline.substr(0, polyline.find(" points=")); }

TEST_F(ArrayRecord, PlotLinesOnTopOfEachOtherStayApart) {
    World& w = TheWorld();
    // Two segments in the same place and state: the same power, the same angles.
    Segment("P34", "kvt_trs34", _V(0, 0, -7e6), kIdentity, {"SOLPROT 0 0.2500 0 0.2500"});
    Segment("P6", "kvt_trs6", _V(0, 0, -7e6), kIdentity, {"SOLPROT 0 0.2500 0 0.2500"});
    recorder_.Start(w, 10.0);
    for (int i = 0; i < 3; ++i) w.Frame(10.0);
    const std::vector<std::string> power = Polylines(recorder_.PlotSvg("power"));
    // A line and a legend sample per segment, the two lines of different styles.
    ASSERT_EQ(power.size(), 4u);
    EXPECT_NE(Style(power[0]), Style(power[2]));
    const std::string angles = recorder_.AnglesSvg("angles");
    for (const char* text : {"P34 joint angles (deg)", "P6 joint angles (deg)", "tracking error (deg)", "P34 SARJ",
                             "P34 AB BGA", "P6 CD BGA", "P6 AB wing", "P34 CD wing"})
        EXPECT_NE(angles.find(text), std::string::npos) << text;
    EXPECT_EQ(angles.find("P6 SARJ"), std::string::npos) << "P6 has no SARJ";
}

TEST_F(ArrayRecord, AnAngleThatWrapsBreaksItsLineInsteadOfCrossingThePanel) {
    World& w = TheWorld();
    // The AB gimbal turning Minus from 0: through 1 to 0.998 and on down.
    Segment("P6", "kvt_trs6", _V(0, 0, -7e6), kIdentity, {"SOLPROT 2 0.0000 0 0.0000"});
    recorder_.Start(w, 1.0);
    for (int i = 0; i < 4; ++i) w.Frame(1.0);
    const std::vector<ArraySample>& s = recorder_.Tracks().front().samples;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].abBgaDeg, 0.0);
    EXPECT_GT(s[1].abBgaDeg, 350.0);
    // The AB gimbal's line (the first of P6's panel) in two pieces: the first sample alone
    // (one point), then the rest; the CD gimbal's in one.
    const std::vector<std::string> lines = Polylines(recorder_.AnglesSvg("angles"));
    std::vector<std::size_t> points;
    for (const std::string& l : lines) {
        const std::string p = l.substr(l.find("points=\"") + 8);
        std::size_t n = 0;
        for (char c : p) n += c == ',' ? 1 : 0;
        points.push_back(n);
    }
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points[0], 1u);
    EXPECT_EQ(points[1], 4u);
}

}  // namespace
