// ScenarioReaderTest.cpp - reading one scenario line: which key takes it, the scan
// that stops at the first field that does not parse, values stored unchecked, and
// numbers that do not fit or are not finite counting as fields that do not parse.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArrayScenario.h"

namespace {

/// Every saved field of the state, in the order of the lines, for comparison.
std::vector<double> Fields(const ArrayState& s) {
    return {double(s.autoSun),  double(s.deploy),  double(s.sarjMotor),  s.sarj,
            double(s.motorsStage), s.motors,       double(s.abStage),    s.abBlanket,
            s.abMast,           double(s.cdStage), s.cdBlanket,          s.cdMast,
            double(s.radStage), s.rad,             double(s.abBgaMotor), s.abBga,
            double(s.cdBgaMotor), s.cdBga};
}

/// A state whose every saved field is 7 (or 0.7), so that a change shows.
ArrayState Marked() {
    ArrayState s;
    s.autoSun = 7;
    s.deploy = static_cast<DeployState>(7);
    s.sarjMotor = s.abBgaMotor = s.cdBgaMotor = static_cast<MotorCommand>(7);
    s.motorsStage = s.abStage = s.cdStage = s.radStage = static_cast<StageState>(7);
    s.sarj = s.motors = s.abBlanket = s.abMast = s.cdBlanket = s.cdMast = s.rad = s.abBga = s.cdBga = 0.7;
    return s;
}

struct LineCase {
    const char* line;
    bool taken;
    void (*expect)(ArrayState&);  ///< applies the expected changes to a marked state
};

const LineCase kLines[] = {
    // Keys ignoring case, compared over their own length; whatever follows is scanned.
    {"AUTOSUN 1", true, [](ArrayState& s) { s.autoSun = 1; }},
    {"deploy 2", true, [](ArrayState& s) { s.deploy = Open; }},
    {"Motors 3 0.25", true, [](ArrayState& s) { s.motorsStage = Deploying; s.motors = 0.25; }},
    {"MOTORS3 0.5", true, [](ArrayState& s) { s.motorsStage = Deploying; s.motors = 0.5; }},
    {"P4ROT 2 0.125", true, [](ArrayState& s) { s.sarjMotor = Minus; s.sarj = 0.125; }},
    {"SOLPCD 1 1.0 0.5", true, [](ArrayState& s) { s.cdStage = Deployed; s.cdBlanket = 1.0; s.cdMast = 0.5; }},
    {"SOLPROT 1 0.25 2 0.75", true,
     [](ArrayState& s) { s.abBgaMotor = Plus; s.abBga = 0.25; s.cdBgaMotor = Minus; s.cdBga = 0.75; }},
    {"RADIATOR 3", true, [](ArrayState&) {}},   // RAD takes it; "IATOR" does not parse
    {"SOLPROTX 1 0.5", true, [](ArrayState&) {}},  // stops at the letter
    {"DEPLOYED 2", true, [](ArrayState&) {}},
    {"SOLPAB", true, [](ArrayState&) {}},  // a key followed by nothing
    // A partial line changes the fields that parse and keeps the rest.
    {"SOLPAB 3", true, [](ArrayState& s) { s.abStage = Deploying; }},
    {"SOLPAB 3 0.5 x 0.9", true, [](ArrayState& s) { s.abStage = Deploying; s.abBlanket = 0.5; }},
    {"SOLPROT 1 0.25x 2 0.75", true, [](ArrayState& s) { s.abBgaMotor = Plus; s.abBga = 0.25; }},
    {"MOTORS 0x3 0.5", true, [](ArrayState& s) { s.motorsStage = Stowed; }},  // decimal only
    {"MOTORS\t+2  \t -0.5e-1", true, [](ArrayState& s) { s.motorsStage = Stowing; s.motors = -0.05; }},
    // Finite values out of range are stored as read.
    {"DEPLOY -3", true, [](ArrayState& s) { s.deploy = static_cast<DeployState>(-3); }},
    {"RAD 9 1.5", true, [](ArrayState& s) { s.radStage = static_cast<StageState>(9); s.rad = 1.5; }},
    {"SOLPROT 5 -0.25 -1 3.5", true,
     [](ArrayState& s) {
         s.abBgaMotor = static_cast<MotorCommand>(5); s.abBga = -0.25;
         s.cdBgaMotor = static_cast<MotorCommand>(-1); s.cdBga = 3.5;
     }},
    {"DEPLOY 2147483647", true, [](ArrayState& s) { s.deploy = static_cast<DeployState>(2147483647); }},
    {"DEPLOY -2147483648", true, [](ArrayState& s) { s.deploy = static_cast<DeployState>(-2147483647 - 1); }},
    {"RAD 1 1e-320", true, [](ArrayState& s) { s.radStage = Deployed; s.rad = 1e-320; }},
    // Integers that do not fit 32 bits and numbers that are not finite do not parse.
    {"DEPLOY 2147483648", true, [](ArrayState&) {}},
    {"DEPLOY -2147483649", true, [](ArrayState&) {}},
    {"AUTOSUN 99999999999999999999999", true, [](ArrayState&) {}},
    {"SOLPAB 4294967297 0.5 0.5", true, [](ArrayState&) {}},
    {"MOTORS 3 nan", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"MOTORS 3 NaN(0x1) 0.5", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"MOTORS 3 -nan", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"MOTORS 3 inf", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"MOTORS 3 -INF", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"MOTORS 3 Infinity", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"MOTORS 3 1e999", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"MOTORS 3 0x1p2000", true, [](ArrayState& s) { s.motorsStage = Deploying; }},
    {"SOLPROT 1 nan 2 0.5", true, [](ArrayState& s) { s.abBgaMotor = Plus; }},
    // Lines of no key belong to the host.
    {"STATUS Orbiting Earth", false, [](ArrayState&) {}},
    {"AUTOSU 1", false, [](ArrayState&) {}},
    {"RA 1 1.0", false, [](ArrayState&) {}},
    {" DEPLOY 2", false, [](ArrayState&) {}},
    {"", false, [](ArrayState&) {}},
};

TEST(ScenarioReader, EachLineChangesExactlyWhatParses) {
    for (const LineCase& c : kLines) {
        ArrayState read = Marked(), expected = Marked();
        c.expect(expected);
        EXPECT_EQ(ReadStateLine(read, true, c.line), c.taken) << c.line;
        EXPECT_EQ(Fields(read), Fields(expected)) << c.line;
    }
}

TEST(ScenarioReader, WithoutTheSarjP4RotBelongsToTheHost) {
    ArrayState s = Marked();
    EXPECT_FALSE(ReadStateLine(s, false, "P4ROT 1 0.5"));
    EXPECT_EQ(Fields(s), Fields(Marked()));
    EXPECT_TRUE(ReadStateLine(s, false, "SOLPROT 1 0.5"));
    EXPECT_EQ(s.abBga, 0.5);
}

TEST(ScenarioReader, TheScannerStopsForGoodAtTheFirstFailure) {
    FieldScanner scan("  12 x 3.5");
    std::int32_t i = 0;
    double d = -1.0;
    EXPECT_TRUE(scan.Int(i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(scan.Real(d));
    EXPECT_FALSE(scan.Int(i));
    EXPECT_FALSE(scan.Real(d));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(d, -1.0);
}

}  // namespace
