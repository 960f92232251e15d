// scenario_lookup_test.cpp - the one lookup of a scenario's name that "load" and
// --scenario share: the working folder, the root, its Scenarios/, the output folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {
namespace {

namespace fs = std::filesystem;

/// A working folder, a root and an output folder of their own, each with some scenarios;
/// the test runs in the working folder.
class ScenarioLookup : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("scenario-lookup-" + std::to_string(getpid()));
        fs::create_directories(base / "work");
        fs::create_directories(base / "root" / "Scenarios");
        fs::create_directories(base / "out");
        for (const char* f : {"work/own.scn", "work/both.scn", "root/both.scn", "root/Scenarios/shipped.scn",
                              "root/Scenarios/both.scn", "out/saved.scn", "root/plain"})
            std::ofstream(base / f) << "BEGIN_SHIPS\nEND_SHIPS\n";
        before = fs::current_path();
        fs::current_path(base / "work");
    }
    void TearDown() override {
        fs::current_path(before);
        fs::remove_all(base);
    }
    std::string Find(const std::string& name) {
        return FindScenario(name, (base / "root").string(), (base / "out").string());
    }
    fs::path base, before;
};

TEST_F(ScenarioLookup, TheWorkingFolderThenTheRootItsScenariosAndTheOutputFolder) {
    const std::string root = (base / "root").string(), out = (base / "out").string();
    EXPECT_EQ(Find("own.scn"), "./own.scn");
    EXPECT_EQ(Find("own"), "./own.scn");
    EXPECT_EQ(Find("both"), "./both.scn");  // the working folder comes first
    EXPECT_EQ(Find("shipped"), root + "/Scenarios/shipped.scn");
    EXPECT_EQ(Find("saved"), out + "/saved.scn");
    EXPECT_EQ(Find("plain"), root + "/plain");  // the name as given before the one with .scn
    EXPECT_EQ(Find((base / "out" / "saved.scn").string()), (base / "out" / "saved.scn").string());
    EXPECT_EQ(Find((base / "out" / "saved").string()), (base / "out" / "saved.scn").string());
    EXPECT_EQ(Find("nosuch"), "");
    EXPECT_EQ(Find("Scenarios"), "");  // a folder is no scenario
}

}  // namespace
}  // namespace run
}  // namespace hostsim
