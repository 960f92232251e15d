// classfile.cpp - fuzz target: hostsim's class-file reader (ReadClassFile) on a file of
// the input's bytes. Invariants: an error names the file and its line; a class read has
// finite size and mass and points the host can place a vessel at (finite, within the
// motion bounds), each with an id of at most 8 characters and no blank.
#include <cctype>
#include <cmath>

#include "FuzzKit.h"

namespace {

/// What is wrong with a class that was read, or empty.
std::string BadClass(const hostsim::VesselClass& c) {
    if (!std::isfinite(c.size) || !std::isfinite(c.mass)) return "a size or mass that is not finite";
    for (const hostsim::ClassPoint& p : c.points) {
        for (double x : {p.pos.x, p.pos.y, p.pos.z, p.dir.x, p.dir.y, p.dir.z, p.rot.x, p.rot.y, p.rot.z})
            if (!std::isfinite(x)) return "a point that is not finite";
        if (!(dotp(p.pos, p.pos) <= hostsim::MotionBounds::kDistance * hostsim::MotionBounds::kDistance))
            return "a point beyond the motion bounds";
        if (p.id.size() > 8) return "a point id of more than 8 characters: " + p.id;
        for (char ch : p.id)
            if (std::isspace(static_cast<unsigned char>(ch))) return "a point id with a blank";
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchPath(".cfg");
    if (!fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    try {
        fuzz::Require(BadClass(hostsim::ReadClassFile(path)));
    } catch (const hostsim::Error& e) {
        fuzz::Require(fuzz::UnnamedError(e.what(), path, true));
    }
    return 0;
}
