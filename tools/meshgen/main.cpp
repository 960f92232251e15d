// main.cpp - meshgen: writes the stand-in meshes and their texture, laid out from the rigs
// of the segment plug-ins as the host creates them.
//   meshgen --root DIR --modules DIR --out DIR
// root holds Config/ (the class files), modules the plug-ins; the files go below out
// (Meshes/KVT_TRS/..., Textures/KVT_TRS/...).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "RigParts.h"
#include "StandIns.h"

int main(int argc, char** argv) {
    std::string root, modules, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--root")) root = argv[i + 1];
        else if (!std::strcmp(argv[i], "--modules")) modules = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    }
    if (root.empty() || modules.empty() || out.empty() || argc != 7) {
        std::fprintf(stderr, "usage: meshgen --root DIR --modules DIR --out DIR\n");
        return 2;
    }
    try {
        for (const auto& [path, contents] : meshgen::MakeStandIns(hostsim::TheWorld(), root, modules)) {
            const std::filesystem::path file = std::filesystem::path(out) / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream f(file, std::ios::binary);
            f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
            if (!f) throw hostsim::Error("cannot write " + file.string());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
