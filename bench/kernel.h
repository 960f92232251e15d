// kernel.h - the bare kernel of an array segment's frame: what its pre-step and
// post-step compute, as one plain function of the host's values in hand (positions,
// attitude, time acceleration, step, the host's random numbers), with libm's
// trigonometry, no host call and no allocation. The frame benchmarks time the plug-ins
// against it, after holding it to them bit for bit (frame_bench.cpp).
#pragma once

#include <cstdint>

#include "ArrayState.h"

namespace kernel {

/// What the host hands a frame: global positions (m), the vessel's attitude (vessel
/// frame to global), the time acceleration and the frame's step (s).
struct HostValues {
    VECTOR3 sun, earth, vessel;
    MATRIX3 rot;
    double accel, step;
};

/// The host's random numbers (its C library's generator): the same sequence oapiRand
/// gives after World::Seed with the same seed.
struct Generator {
    std::uint32_t x;
    /// The next number, 0 to 1.
    double Next() {
        x = x * 214013u + 2531011u;
        return static_cast<double>((x >> 16) & 0x7FFFu) / 32767.0;
    }
};

/// What a frame hands the host besides the animation states: the P3/P4 segment's
/// parent attachment point (vessel frame).
struct PointParams {
    VECTOR3 pos{0, 0, 0}, rot{0, 1, 0};
};

/// One frame of an array segment without a held child: the pre-step (sun tracking,
/// the hand-over) and the post-step (stages, joints, the gimbal return, the parent point
/// on P3/P4, wing power, power factors, power value), on the segment's state record.
void Frame(const ArrayTraits& t, const HostValues& h, ArrayState& s, Generator& rand, PointParams& point);

}  // namespace kernel
