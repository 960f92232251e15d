// SegmentWorld.h - the fixture of the segment tests: a host world that finds the
// segment modules and class files, plain vessels to run the mechanisms on, and the
// geometry the rig tests compare the host's group transforms with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/host/world.h"

namespace segmenttest {

/// A cleared world with the project's class files and plug-ins.
class SegmentWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A P3/P4 segment as the host creates it (class caps and post-creation).
    const hostsim::Vessel& P34(const std::string& name, int flightModel = 1);
    /// A vessel without a module: its VESSEL interface for the free operations.
    const hostsim::Vessel& Plain(const std::string& name);
    /// The lines a vessel saves after the host's own, from the first of ours on.
    std::vector<std::string> StateLines(const hostsim::Vessel& v);
    /// Sets an animation's state through the vessel's interface.
    void SetAnim(const hostsim::Vessel& v, UINT anim, double state);
};

/// A rotation by an angle in degrees about a unit axis through a point, as a group
/// transform (p' = rot * p + shift), right-handed.
hostsim::GroupTransform Rotation(double angleDeg, const VECTOR3& axis, const VECTOR3& at);
/// A translation by a shift, m.
hostsim::GroupTransform Translation(const VECTOR3& shift);
/// The transform that applies inner first, then outer.
hostsim::GroupTransform Then(const hostsim::GroupTransform& inner, const hostsim::GroupTransform& outer);

/// Expects two transforms to move the test points alike, within 1e-6 m.
void ExpectSameMotion(const hostsim::GroupTransform& actual, const hostsim::GroupTransform& expected,
                      const std::string& what);

}  // namespace segmenttest
