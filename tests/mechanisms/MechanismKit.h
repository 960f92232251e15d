// MechanismKit.h - the fixture of the mechanism tests: a fresh world with the Sun
// and the Earth placed by the test, plain vessels, array segments of either segment's
// traits bound to a plain vessel, and P3/P4 segments of the real module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArraySegment.h"
#include "P34.h"
#include "P6.h"
#include "hostsim/host/draw.h"
#include "hostsim/host/world.h"

namespace mechtest {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);

/// An array segment of either segment's traits (kP34Traits, kP6Traits) bound to a plain
/// hostsim vessel, its state and protected calls open to the test. Nothing is defined:
/// no rig, no parent attachment point.
class TestArray : public ArraySegment {
public:
    TestArray(const hostsim::Vessel& v, const ArrayTraits& t) : ArraySegment(v.iface->GetHandle(), 1, t) {}
    ArrayState& S() { return state; }
};

/// A world without vessels; Sun and Earth at the places a test gives.
class MechanismTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A plain vessel pinned at a global position, unturned.
    const hostsim::Vessel& Plain(const std::string& name, const VECTOR3& pos = _V(0, 0, 0),
                           const std::string& className = "PlainVessel");
    /// A P3/P4 segment of the real module (clbkPostCreation done), pinned at pos.
    const hostsim::Vessel& P34(const std::string& name, const VECTOR3& pos = _V(0, 0, 0));
    /// The answer of clbkConsumeBufferedKey.
    static int Key(const hostsim::Vessel& v, DWORD key, bool down = true, int heldKey = -1);
    /// The text lines of a HUD drawing ("x y #rrggbb text").
    static std::vector<std::string> HudTexts(const hostsim::Vessel& v, int height);
};

/// A plain vessel "rig" with the three joint animations of a state record.
class RigTest : public MechanismTest {
protected:
    void SetUp() override;
    /// The state of an animation of the rig.
    double Anim(UINT id) const { return v->animations.at(id).state; }

    const hostsim::Vessel* v = nullptr;
    ArrayState s;
};

/// The HUD drawing of an array segment bound to a plain vessel, 1024 pixels wide, as the
/// host draws it (through the Sketchpad callback); the callback must answer true.
hostsim::Drawing ArrayHud(ArraySegment& seg, int height);
/// The text lines of that drawing.
std::vector<std::string> ArrayHudTexts(ArraySegment& seg, int height);

/// The HUD line at height y, or "" (its "x y #rrggbb text" form).
std::string LineAt(const std::vector<std::string>& lines, int y);

}  // namespace mechtest
