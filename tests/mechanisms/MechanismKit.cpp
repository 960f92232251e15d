// MechanismKit.cpp - the fixture of the mechanism tests.
#include "MechanismKit.h"

#include <cstdio>

#include "hostsim/testing/holders.h"

namespace mechtest {

// Gives each test an empty simulated world with the Earth at the origin and the Sun 1.496e11 m,
// about one astronomical unit, along x. Clear comes first, so that vessels left from before are
// gone when the folders and bodies are set. The helpers below then create vessels in that world,
// send them keys with a key state built for the call, and record HUD drawings as text lines.
void MechanismTest::SetUp() {
    hostsim::World& w = hostsim::TheWorld();
    w.Clear();
    w.SetFolders({MECH_TEST_ROOT, MECH_MODULE_DIR, {MECH_CLASS_DIR}});
    w.SetTimeAcceleration(1.0);
    w.PlaceEarth(_V(0, 0, 0));
    w.PlaceSun(_V(1.496e11, 0, 0));
}

void MechanismTest::TearDown() {
    hostsim::testing::ClearForcedHolders();
    hostsim::World& w = hostsim::TheWorld();
    w.NameBodies("Sun", "Earth");
    w.Clear();
}

const hostsim::Vessel& MechanismTest::Plain(const std::string& name, const VECTOR3& pos, const std::string& className) {
    const hostsim::Vessel& v = hostsim::TheWorld().CreateVessel(name, className);
    hostsim::TheWorld().PlaceVessel(v, pos);
    return v;
}

const hostsim::Vessel& MechanismTest::P34(const std::string& name, const VECTOR3& pos) {
    const hostsim::Vessel& v = hostsim::TheWorld().CreateVessel(name, "kvt_trs34");
    hostsim::TheWorld().PlaceVessel(v, pos);
    // Called by hand once the vessel is placed, so that the segment's post-creation code runs at
    // its final position.
    v.callbacks()->clbkPostCreation();
    return v;
}

int MechanismTest::Key(const hostsim::Vessel& v, DWORD key, bool down, int heldKey) {
    char kstate[256] = {};
    if (heldKey >= 0) kstate[heldKey] = static_cast<char>(0x80);
    return v.callbacks()->clbkConsumeBufferedKey(key, down, kstate);
}

std::vector<std::string> MechanismTest::HudTexts(const hostsim::Vessel& v, int height) {
    return hostsim::DrawHud(v, 1024, height).TextLines();
}

void RigTest::SetUp() {
    MechanismTest::SetUp();
    v = &Plain("rig");
    // Creates the animations on the rig itself, so that drive code given this state and vessel has
    // ids it can set.
    s.abBgaAnim = v->iface->CreateAnimation(0.0);
    s.cdBgaAnim = v->iface->CreateAnimation(0.0);
    s.sarjAnim = v->iface->CreateAnimation(0.0);
}

hostsim::Drawing ArrayHud(ArraySegment& seg, int height) {
    hostsim::Drawing d;
    HDC hdc = hostsim::BeginDrawing(d);
    hostsim::RecordingSketchpad skp(hdc);
    const HUDPAINTSPEC hps = hostsim::HudPaintSpec(1024, height);
    EXPECT_TRUE(seg.clbkDrawHUD(1, &hps, &skp));
    hostsim::EndDrawing(d);
    return d;
}

std::vector<std::string> ArrayHudTexts(ArraySegment& seg, int height) { return ArrayHud(seg, height).TextLines(); }

std::string LineAt(const std::vector<std::string>& lines, int y) {
    char prefix[32];
    // The closing space keeps a height from matching a longer one: 14 does not find a line at 148.
    std::snprintf(prefix, sizeof prefix, "10 %d ", y);
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return l;
    return "";
}

}  // namespace mechtest
