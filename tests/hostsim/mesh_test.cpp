// mesh_test.cpp - where the host finds a vessel's mesh files and what it does with them:
// the mesh folders in order, names as the host's own file system takes them, a malformed
// file that stops the creation, a mesh lacking groups its rig moves, files read once.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core_world.h"
#include "hostsim/host/mesh.h"

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names
namespace fs = std::filesystem;

/// A mesh of n groups, each one triangle.
std::string MeshText(int groups) {
    std::string text = "MSHX1\nGROUPS " + std::to_string(groups) + "\n";
    for (int g = 0; g < groups; ++g) text += "GEOM 3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n";
    return text + "MATERIALS 0\nTEXTURES 0\n";
}

/// The test world with two mesh folders of its own, emptied for each test; warnings kept.
class Meshes : public CoreWorld {
protected:
    void SetUp() override {
        CoreWorld::SetUp();
        root_ = fs::temp_directory_path() / ("hostsim-mesh-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* f : {"first", "second"}) fs::create_directories(root_ / f);
        world().SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}, {Folder("first"), Folder("second")}});
        world().SetWarnings([this](const std::string& line) { warnings_.push_back(line); });
    }
    void TearDown() override {
        world().SetWarnings(nullptr);
        CoreWorld::TearDown();
        fs::remove_all(root_);
    }
    std::string Folder(const char* name) const { return (root_ / name).string(); }
    /// Writes a file below the test folders.
    std::string Write(const std::string& relative, const std::string& text) const {
        const fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path root_;
    std::vector<std::string> warnings_;
};

// TestVessel names "TestVessel/box": the first folder that holds it gives the file.
TEST_F(Meshes, TheFirstMeshFolderThatHoldsTheNameGivesTheFile) {
    EXPECT_EQ(world().FindMeshFile("TestVessel/box"), "");
    const Vessel& none = world().CreateVessel("T0", "TestVessel");
    EXPECT_EQ(none.meshes.at(0).file, nullptr) << "no file: no mesh, and no error";

    const std::string second = Write("second/TestVessel/box.msh", MeshText(3));
    EXPECT_EQ(world().FindMeshFile("TestVessel/box"), second);
    const std::string first = Write("first/TestVessel/box.msh", MeshText(3));
    EXPECT_EQ(world().FindMeshFile("TestVessel/box"), first);
    EXPECT_EQ(world().FindMeshFile("TestVessel\\box"), first) << "a backslash separates folders too";
    const Vessel& t = world().CreateVessel("T1", "TestVessel");
    EXPECT_EQ(t.meshes.at(0).path, first);
    ASSERT_NE(t.meshes.at(0).file, nullptr);
    EXPECT_EQ(t.meshes.at(0).file->groups.size(), 3u);
    EXPECT_TRUE(warnings_.empty());

    world().SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}, {}});
    EXPECT_EQ(world().FindMeshFile("TestVessel/box"), "") << "no mesh folder: no file";
}

// The host's own file system ignores case; a name as written wins where both exist.
TEST_F(Meshes, NamesIgnoreCaseWhereNothingMatchesExactly) {
    const std::string upper = Write("second/KVT/Part.MSH", MeshText(1));
    EXPECT_EQ(world().FindMeshFile("kvt/part"), upper);
    const std::string exact = Write("second/kvt/part.msh", MeshText(1));
    EXPECT_EQ(world().FindMeshFile("kvt/part"), exact);
    EXPECT_EQ(world().FindMeshFile("KVT/Part"), upper);
    for (const char* none : {"", "kvt", "kvt/part/", "kvt/part.msh", "nosuch/part", "../second/kvt/nosuch"})
        EXPECT_EQ(world().FindMeshFile(none), "") << '"' << none << '"';
    EXPECT_EQ(world().FindMeshFile("../second/kvt/part"), fs::path(Folder("first")) / "../second/kvt/part.msh")
        << "a name is a path below the folder, as the host takes it";
}

// The creation fails with the file and line; the vessel is gone again (its module's
// ovcExit called), so its name is free; a scenario names its own line too.
TEST_F(Meshes, AMalformedMeshStopsTheCreationWithFileAndLine) {
    const std::string bad = Write("first/TestVessel/box.msh", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 9\n");
    ExpectError([&] { world().CreateVessel("T1", "TestVessel"); }, bad + ":7: ", "vertex index 9 out of range");
    EXPECT_EQ(world().VesselCount(), 0u);
    EXPECT_EQ(world().FindVessel("T1"), nullptr);

    const std::string scenario = Write("bad.scn", "BEGIN_SHIPS\nT1:TestVessel\nEND\nEND_SHIPS\n");
    ExpectError([&] { world().LoadScenario(scenario); }, scenario + ":2: " + bad + ":7: ", "out of range");
    EXPECT_EQ(world().VesselCount(), 0u);

    Write("first/TestVessel/box.msh", MeshText(3));
    world().Clear();  // forgets the files read
    EXPECT_EQ(world().CreateVessel("T1", "TestVessel").meshes.at(0).file->groups.size(), 3u);
}

// TestVessel's rig moves groups 1 and 2 of mesh 0: a mesh with fewer groups gets one
// warning line when the vessel is created; a whole mesh is enough.
TEST_F(Meshes, AMeshLackingAnimatedGroupsIsReportedOnce) {
    struct Case {
        int groups;
        const char* warning;  ///< the line's end; null: none
    } cases[] = {
        {1, "has 1 groups, but its animations move groups 1-2 too"},
        {2, "has 2 groups, but its animations move group 2 too"},
        {3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        warnings_.clear();
        world().Clear();
        const std::string path = Write("first/TestVessel/box.msh", MeshText(c.groups));
        world().CreateVessel("T1", "TestVessel");
        if (!c.warning) {
            EXPECT_TRUE(warnings_.empty());
            continue;
        }
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_EQ(warnings_[0], "T1: mesh 0 \"TestVessel/box\" (" + path + ") " + c.warning);
    }
}

// A mesh file is read once for every vessel that names it until the world is cleared.
TEST_F(Meshes, AFileIsReadOnceForAllItsVessels) {
    Write("second/TestVessel/box.msh", MeshText(3));
    const Vessel& a = world().CreateVessel("A", "TestVessel");
    Write("second/TestVessel/box.msh", MeshText(4));
    const Vessel& b = world().CreateVessel("B", "TestVessel");
    EXPECT_EQ(a.meshes.at(0).file, b.meshes.at(0).file);
    EXPECT_EQ(b.meshes.at(0).file->groups.size(), 3u);
    world().Clear();
    EXPECT_EQ(world().CreateVessel("C", "TestVessel").meshes.at(0).file->groups.size(), 4u);
}

// After its creation a vessel's AddMesh reads the file at once: a malformed one is a
// warning (a module call never fails) and leaves the mesh without a file; its offset and
// visibility are kept for the pictures.
TEST_F(Meshes, AMeshAddedLaterIsReadAtOnce) {
    Write("second/late/good.msh", MeshText(1));
    const std::string bad = Write("second/late/bad.msh", "MSHX1\nGROUPS x\n");
    const Vessel& v = world().CreateVessel("T1", "TestVessel");
    const VECTOR3 offset = _V(0, 1, 2);
    EXPECT_EQ(v.iface->AddMesh("late/good", &offset), 1u);
    EXPECT_EQ(v.iface->AddMesh("late/bad"), 2u);
    v.iface->SetMeshVisibilityMode(2, 0);
    ASSERT_EQ(v.meshes.size(), 3u);
    ASSERT_NE(v.meshes[1].file, nullptr);
    ExpectNear(v.meshes[1].offset, offset, 0.0);
    EXPECT_EQ(v.meshes[1].visibility, 1) << "the host's default: seen from outside";
    EXPECT_EQ(v.meshes[2].file, nullptr);
    EXPECT_EQ(v.meshes[2].visibility, 0);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0], "T1: " + bad + ":2: bad groups count 'x'");
}

// A plain vessel's MeshName is its mesh 0, read as a module's AddMesh is.
TEST_F(Meshes, APlainVesselsMeshNameIsRead) {
    world().SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}, {TEST_DATA_DIR "/Meshes"}});
    const Vessel& cube = world().CreateVessel("Cube", "MarkedCube");
    ASSERT_EQ(cube.meshes.size(), 1u);
    EXPECT_EQ(cube.meshes[0].name, "TestMeshes/cube");
    ASSERT_NE(cube.meshes[0].file, nullptr);
    EXPECT_EQ(cube.meshes[0].file->groups.size(), 2u);
    ExpectError([&] { world().CreateVessel("B", "MeshBroken"); }, TEST_DATA_DIR "/Meshes/TestMeshes/broken.msh:8: ",
                "vertex index 3 out of range");
}

}  // namespace
