// segment_lines.cpp - fuzz target: an array segment's scenario lines, read in this
// process by the plug-in's own clbkLoadStateEx (the P3/P4 module for an input of an even
// length, the P6 module for an odd one), the host's lines among them. Invariants: what
// the segment then saves holds no number that is not finite, also after frames (a long
// one at the highest time acceleration among them) have run on what it read; every
// animation state and attachment point stays finite; what is saved loads back, and from
// then on save and load are stable.
#include <cmath>

#include "FuzzKit.h"

namespace {

/// What is wrong with a vessel's animation states and attachment points, or empty: a
/// value that is not finite.
std::string NonFiniteRig(const hostsim::Vessel& v) {
    for (const hostsim::Animation& a : v.animations)
        if (!std::isfinite(a.state)) return v.name + ": an animation state that is not finite";
    for (const hostsim::AttachPoint& p : v.points)
        for (double x : {p.pos.x, p.pos.y, p.pos.z, p.dir.x, p.dir.y, p.dir.z, p.rot.x, p.rot.y, p.rot.z})
            if (!std::isfinite(x)) return v.name + ": attachment point " + p.id + " is not finite";
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = fuzz::SplitLines(std::string(reinterpret_cast<const char*>(data), size));
    const char* cls = size % 2 ? "kvt_trs6" : "kvt_trs34";
    hostsim::World& w = hostsim::TheWorld();
    try {
        fuzz::SegmentWorld(cls, lines);
    } catch (const hostsim::Error&) {
        return 0;  // a line the host refuses (a standard line, an attachment): nothing to check
    }
    fuzz::Require(fuzz::NonFiniteNumbers(w.SavedLines(w.VesselAt(0))));
    try {
        w.Frame(0.5);
        w.SetTimeAcceleration(1e5);
        w.Frame(1500.0);  // 1e5 times a frame of 15 ms
    } catch (const hostsim::Error&) {
        // a frame the host refuses (one that would leave the motion bounds): nothing moved
    }
    fuzz::Require(NonFiniteRig(w.VesselAt(0)));
    fuzz::Require(fuzz::NonFiniteNumbers(w.SavedLines(w.VesselAt(0))));
    fuzz::Require(fuzz::UnstableSaveLoad(fuzz::SegmentAlone(cls)));
    return 0;
}
