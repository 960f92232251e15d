// mesh.cpp - fuzz target: hostsim's reader of the host's text mesh format (ParseMesh, on
// the input's bytes in memory). Invariants: an error names the file and its line; a mesh
// read is written (FormatMesh) as a text that reads back to the same text.
#include "FuzzKit.h"
#include "hostsim/host/mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* name = "fuzz.msh";
    hostsim::Mesh mesh;
    try {
        mesh = hostsim::ParseMesh(reinterpret_cast<const char*>(data), size, name);
    } catch (const hostsim::Error& e) {
        fuzz::Require(fuzz::UnnamedError(e.what(), name));
        return 0;
    }
    const std::string first = hostsim::FormatMesh(mesh);
    try {
        const std::string second = hostsim::FormatMesh(hostsim::ParseMesh(first.data(), first.size(), name));
        if (second != first) fuzz::Require("a mesh written does not read back to the same text");
    } catch (const hostsim::Error& e) {
        fuzz::Require(std::string("a mesh written does not read back: ") + e.what());
    }
    return 0;
}
