// TrackingTest.cpp - sun tracking: the targets, the dead bands at time acceleration 1
// and 10000, the error of exactly pi, the short way through the seam, the P3/P4
// segment's own pi, no Sun.
#include <cmath>

#include "MechanismKit.h"

namespace mechtest {
namespace {

constexpr double kSunDistance = 1.496e11;  // m
const double kTwoPi = 2.0 * PI;

class TrackingTest : public RigTest {
protected:
    /// The Sun where a wing normal at SARJ angle theta and gimbal angle phi points.
    static void SunAt(double theta, double phi) {
        hostsim::TheWorld().PlaceSun(
            _V(std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)) * kSunDistance);
    }
};

TEST_F(TrackingTest, JointsOnTargetPointBothWingsAtTheSun) {
    const double theta = 1.0, phi = 4.0;  // rad
    SunAt(theta, phi);
    s.sarj = theta / kTwoPi + 0.0001;
    s.abBga = s.cdBga = phi / kTwoPi - 0.00005;
    s.sarjMotor = s.abBgaMotor = s.cdBgaMotor = Plus;
    TrackSun(s, kP34Traits, *v->iface);
    EXPECT_NEAR(s.sarj, theta / kTwoPi, 1e-12);
    EXPECT_NEAR(s.abBga, phi / kTwoPi, 1e-12);
    EXPECT_NEAR(s.cdBga, phi / kTwoPi, 1e-12);
    EXPECT_EQ(s.sarjMotor, Stop);
    EXPECT_EQ(s.abBgaMotor, Stop);
    EXPECT_EQ(s.cdBgaMotor, Stop);
    EXPECT_EQ(v->animations[s.sarjAnim].state, s.sarj);
    EXPECT_EQ(v->animations[s.cdBgaAnim].state, s.cdBga);
}

/// One joint's error (rad) against its target at a time acceleration.
struct BandCase {
    double accel;
    double sarjError, abError, cdError;
    MotorCommand sarj, ab, cd;  // Stop: snapped onto the target
};

TEST_F(TrackingTest, DeadBandsGrowWithTimeAcceleration) {
    const double theta = 2.0, phi = 5.5;  // rad
    SunAt(theta, phi);
    const BandCase cases[] = {
        {1, 0.0009, -0.0009, 0.0004, Stop, Stop, Stop},
        {1, 0.0011, -0.0011, 0.0006, Minus, Plus, Minus},
        {1, -0.0011, 0.0011, -0.0006, Plus, Minus, Plus},
        {10000, 4.0, -4.5, -4.9, Stop, Stop, Stop},
        {10000, -1.9, 0.6, -5.1, Stop, Stop, Minus},  // CD: -5.1 rad, beyond -pi: the short way is Minus
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.accel);
        SCOPED_TRACE(c.cdError);
        hostsim::TheWorld().SetTimeAcceleration(c.accel);
        s.sarj = (theta + c.sarjError) / kTwoPi;
        s.abBga = (phi + c.abError) / kTwoPi;
        s.cdBga = (phi + c.cdError) / kTwoPi;
        s.sarjMotor = s.abBgaMotor = s.cdBgaMotor = static_cast<MotorCommand>(9);
        TrackSun(s, kP34Traits, *v->iface);
        EXPECT_EQ(s.sarjMotor, c.sarj);
        EXPECT_EQ(s.abBgaMotor, c.ab);
        EXPECT_EQ(s.cdBgaMotor, c.cd);
        if (c.sarj == Stop) {
            EXPECT_NEAR(s.sarj, theta / kTwoPi, 1e-12);
        }
        if (c.cd == Stop) {
            EXPECT_NEAR(s.cdBga, phi / kTwoPi, 1e-12);
        }
    }
}

TEST_F(TrackingTest, AnErrorOfExactlyPiLeavesTheMotorAsItWas) {
    // P3/P4: the Sun along -x puts the SARJ target at 0; a SARJ at 0.5 is exactly pi off.
    hostsim::TheWorld().PlaceSun(_V(-kSunDistance, 0, -kSunDistance));
    for (MotorCommand before : {Stop, Plus, Minus}) {
        s.sarj = 0.5;
        s.sarjMotor = before;
        TrackSun(s, kP34Traits, *v->iface);
        EXPECT_EQ(s.sarjMotor, before);
        EXPECT_EQ(s.sarj, 0.5);
    }
    // P6: the Sun along -z puts both gimbal targets at pi; gimbals at 0 are exactly -pi off.
    hostsim::TheWorld().PlaceSun(_V(0, 0, -kSunDistance));
    for (MotorCommand before : {Stop, Plus, Minus}) {
        s.abBga = s.cdBga = 0.0;
        s.abBgaMotor = s.cdBgaMotor = before;
        TrackSun(s, kP6Traits, *v->iface);
        EXPECT_EQ(s.abBgaMotor, before);
        EXPECT_EQ(s.cdBgaMotor, before);
    }
}

TEST_F(TrackingTest, SarjTakesTheShortWayThroughOne) {
    const double theta = 0.05 * kTwoPi, phi = 4.0;
    SunAt(theta, phi);
    s.sarj = 0.95;
    s.abBga = s.cdBga = phi / kTwoPi;
    TrackSun(s, kP34Traits, *v->iface);
    EXPECT_EQ(s.sarjMotor, Plus);
    bool wrapped = false;
    int frames = 0;
    while (s.sarjMotor != Stop && frames < 1000) {
        DriveJoints(s, kP34Traits, *v->iface, 1.0);
        wrapped = wrapped || s.sarj < 0.5;
        TrackSun(s, kP34Traits, *v->iface);
        ++frames;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_NEAR(frames, 50, 1);  // a tenth of a turn at 0.002 turn/s
    EXPECT_NEAR(s.sarj, 0.05, 1e-12);
}

TEST_F(TrackingTest, P6GimbalsAimInTheirPlane) {
    hostsim::TheWorld().PlaceSun(_V(-3.0, 7.0, -4.0) * 1e10);
    const double psi = std::atan2(-3.0, -4.0) + kTwoPi;  // about 3.79 rad
    TrackSun(s, kP6Traits, *v->iface);
    EXPECT_EQ(s.abBgaMotor, Minus);  // 3.79 rad ahead of 0: the short way is down through 1
    EXPECT_EQ(s.cdBgaMotor, Minus);
    s.abBga = s.cdBga = psi / kTwoPi + 0.0001;
    TrackSun(s, kP6Traits, *v->iface);
    EXPECT_EQ(s.abBgaMotor, Stop);
    EXPECT_NEAR(s.abBga, psi / kTwoPi, 1e-15);
    EXPECT_EQ(s.cdBgaMotor, Minus);  // 0.00063 rad off: outside the CD gimbal's narrower band
}

// The P3/P4 segment brings its targets into 0 to 2 pi with pi as 3.14159265358979 and
// turns them into turn fractions by multiplying by 0.1591549430918955.
TEST_F(TrackingTest, P34SnapsWithItsOwnPiAndInverse) {
    const double pi = 3.14159265358979;
    auto normalised = [pi](double angle) {
        if (angle < 0.0) angle += 2.0 * pi;
        if (angle > 2.0 * pi) angle -= 2.0 * pi;
        return angle;
    };
    hostsim::TheWorld().SetTimeAcceleration(10000.0);  // the SARJ and the AB BGA snap in every frame
    const VECTOR3 sunDirections[] = {{1, 0, 0}, {1, 3, 1}, {0, -2, -1}, {-1, 0.5, -2}, {0.3, 0.1, -1}, {2, -1, 0.5}};
    bool fullPiDiffers = false;
    for (const VECTOR3& dir : sunDirections) {
        SCOPED_TRACE(::testing::Message() << "Sun along " << dir.x << " " << dir.y << " " << dir.z);
        const VECTOR3 l = dir * kSunDistance;  // the rig stands unturned at the origin
        hostsim::TheWorld().PlaceSun(l);
        TrackSun(s, kP34Traits, *v->iface);
        const double theta = normalised(std::atan2(-l.y, -l.x));
        const double phi = normalised(std::atan2(std::cos(theta) * l.x + std::sin(theta) * l.y, l.z));
        EXPECT_EQ(s.sarj, theta * 0.1591549430918955);
        EXPECT_EQ(s.abBga, phi * 0.1591549430918955);
        double full = std::atan2(-l.y, -l.x);
        if (full < 0.0) full += kTwoPi;
        if (full / kTwoPi != s.sarj) fullPiDiffers = true;
    }
    EXPECT_TRUE(fullPiDiffers) << "no case tells the segment's own pi and inverse from the full ones";
}

TEST_F(TrackingTest, WithoutASunNothingIsTracked) {
    hostsim::TheWorld().NameBodies("Sol", "Earth");
    s.sarj = 0.3;
    s.abBgaMotor = Plus;
    TrackSun(s, kP34Traits, *v->iface);
    EXPECT_EQ(s.sarj, 0.3);
    EXPECT_EQ(s.abBgaMotor, Plus);
    EXPECT_EQ(s.sarjMotor, Stop);
}

}  // namespace
}  // namespace mechtest
