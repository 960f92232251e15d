// SegmentWorld.cpp - the fixture of the segment tests and its geometry helpers.
#include "SegmentWorld.h"

#include <cmath>

using namespace hostsim;

namespace segmenttest {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

// All tests share one world, so it is emptied before the folders are set, and no vessel from an
// earlier test can be seen.
void SegmentWorld::SetUp() {
    World& w = TheWorld();
    w.Clear();
    w.SetFolders({TRUSS_SOURCE_DIR, TEST_MODULE_DIR, {std::string(TEST_DATA_DIR) + "/Config/Vessels"}});
}

void SegmentWorld::TearDown() { TheWorld().Clear(); }

// Post-creation runs here, so a test starts with that step done. The world owns the vessel, and
// the reference is good until the vessel is deleted or the world cleared.
const Vessel& SegmentWorld::P34(const std::string& name, int flightModel) {
    const Vessel& v = TheWorld().CreateVessel(name, "kvt_trs34", flightModel);
    v.callbacks()->clbkPostCreation();
    return v;
}

const Vessel& SegmentWorld::Plain(const std::string& name) { return TheWorld().CreateVessel(name, "PlainVessel"); }

std::vector<std::string> SegmentWorld::StateLines(const Vessel& v) {
    std::vector<std::string> lines = TheWorld().SavedLines(v);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Everything before the first AUTOSUN line is dropped, so index 0 is always that line. The
        // result is empty if there is none.
        if (lines[i].find("AUTOSUN") != std::string::npos) return {lines.begin() + i, lines.end()};
    }
    return {};
}

void SegmentWorld::SetAnim(const Vessel& v, UINT anim, double state) { v.iface->SetAnimation(anim, state); }

// The axis must have unit length, since it is not normalised here.
GroupTransform Rotation(double angleDeg, const VECTOR3& axis, const VECTOR3& at) {
    const double a = angleDeg * PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    GroupTransform g;
    g.rot = _M(t * x * x + c, t * x * y - s * z, t * x * z + s * y,  //
               t * x * y + s * z, t * y * y + c, t * y * z - s * x,  //
               t * x * z - s * y, t * y * z + s * x, t * z * z + c);
    // This shift keeps the pivot in place. For 90 degrees about z at (1, 0, 0), the matrix sends
    // the pivot to (0, 1, 0) and the shift (1, -1, 0) brings it back.
    g.shift = at - mul(g.rot, at);
    return g;
}

GroupTransform Translation(const VECTOR3& shift) {
    GroupTransform g;
    g.shift = shift;
    return g;
}

GroupTransform Then(const GroupTransform& inner, const GroupTransform& outer) {
    GroupTransform g;
    g.rot = mul(outer.rot, inner.rot);
    // Expanding outer(inner(p)) turns the inner shift by the outer rotation. Swapping the
    // arguments generally gives a different motion.
    g.shift = mul(outer.rot, inner.shift) + outer.shift;
    return g;
}

void ExpectSameMotion(const GroupTransform& actual, const GroupTransform& expected, const std::string& what) {
    // The origin and the three unit points fix a rotation plus shift completely; the fifth point
    // lies further out, where a small angle error shows more.
    const VECTOR3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1.2, 1.6, 4.7}};
    for (const VECTOR3& p : points) {
        const VECTOR3 a = actual.apply(p), e = expected.apply(p);
        EXPECT_LT(dist(a, e), 1e-6) << what << ": point (" << p.x << ", " << p.y << ", " << p.z << ") goes to ("
                                    << a.x << ", " << a.y << ", " << a.z << "), expected (" << e.x << ", " << e.y
                                    << ", " << e.z << ")";
    }
}

}  // namespace segmenttest
