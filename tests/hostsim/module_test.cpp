// module_test.cpp - plug-ins loaded side by side, entry points by name, and the record of
// definition calls a module makes in clbkSetClassCaps.
#include <dlfcn.h>

#include <regex>

#include "core_world.h"


namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

class Modules : public CoreWorld {};

// Both vessels exist before either is asked, so both modules are loaded together. If the dynamic
// linker bound the shared internal names to whichever module came first, both would answer with
// the same letter.
TEST_F(Modules, TwoModulesWithTheSameInternalNamesEachCallTheirOwnCode) {
    const Vessel& a = world().CreateVessel("A1", "TwinA");
    const Vessel& b = world().CreateVessel("B1", "TwinB");
    char kstate[256] = {};
    ASSERT_NE(a.callbacks(), nullptr);
    EXPECT_EQ(a.callbacks()->clbkConsumeBufferedKey(OAPI_KEY_1, true, kstate), 'A');
    EXPECT_EQ(b.callbacks()->clbkConsumeBufferedKey(OAPI_KEY_1, true, kstate), 'B');
    EXPECT_EQ(world().SavedLines(a).back(), "  TWIN A");
    EXPECT_EQ(world().SavedLines(b).back(), "  TWIN B");
    for (const char* name : {"TwinA", "TwinB"}) {
        void* h = world().LoadModule(name).handle;
        EXPECT_NE(dlsym(h, "ovcInit"), nullptr) << name;
        // This is the mangled name of TwinTag(). It must stay hidden while ovcInit is exported,
        // since an exported copy could be bound across modules.
        EXPECT_EQ(dlsym(h, "_Z7TwinTagv"), nullptr) << name << " exports its internal function";
    }
}

TEST_F(Modules, LoadErrorsAreClear) {
    struct Case {
        const char* name;
        // Chooses the loader: TwinA is a good vessel module, and fails here only because
        // LoadPlugin also wants InitModule.
        bool plugin;
        const char* message;
    } cases[] = {
        {"NoSuchModule", false, "unknown module NoSuchModule"},
        {"../Modules/TwinA", false, "bad module name"},
        {"", true, "bad module name"},
        {"TwinA", true, "has no entry point InitModule"},
    };
    for (const Case& k : cases) {
        // The casts to void give both branches of the conditional one type, as the two loaders'
        // results are not needed. The empty prefix matches any error text, so only the message is
        // checked.
        ExpectError([&] { k.plugin ? (void)world().LoadPlugin(k.name) : (void)world().LoadModule(k.name); }, "",
                    k.message);
    }
    EXPECT_THROW(world().CreateVessel("X", "CoreNoModule"), hostsim::Error);
    EXPECT_EQ(world().VesselCount(), 0u) << "a failed creation leaves no vessel";
}

TEST_F(Modules, AModuleMadeWithOrbiterModuleGivesItsBuildDate) {
    // The segment modules' entry-point files define ORBITER_MODULE; the twins are made without it.
    // Only this test loads kvt_trs5, so its loading is traced here.
    std::vector<std::string> traced;
    world().SetTrace([&traced](const std::string& line) { traced.push_back(line); });
    const std::string date = world().LoadModule("kvt_trs5").date;
    // The trace callback refers to the local vector, so it is taken off before the test ends.
    world().SetTrace(nullptr);
    // The shape the C++ standard gives __DATE__: a day below 10 is padded with a space, hence the
    // space in the first class of the day.
    EXPECT_TRUE(std::regex_match(date, std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}"))) << date;
    EXPECT_EQ(traced, std::vector<std::string>{"module kvt_trs5 loaded (built " + date + ")"});
    EXPECT_EQ(world().LoadModule("TwinA").date, "");
}

TEST_F(Modules, DefinitionCallsAreRecordedInOrderWithEveryValue) {
    // Queued before the creation because the module draws its number while its vessel is being
    // made; the first record below can then expect exactly 0.25.
    world().QueueRand({0.25});
    const Vessel& v = world().CreateVessel("Def", "TwinA", 0);
    struct Expected {
        const char* name;
        // Arguments are flattened in call order and a string goes to text instead.
        // CreateAttachment thus gives 11 values: the to-parent flag, three each for position,
        // direction and rotation, and a final 0, with MP kept apart.
        std::vector<double> values;
        const char* text;
        int components;
    } expected[] = {
        {"oapiRand", {0.25}, "", 0},
        {"SetCW", {0.3, 0.4, 0.6, 0.6}, "", 0},
        {"GetFlightModel", {0}, "", 0},
        {"AddMesh", {}, "Twin/missing_mesh", 1},
        {"SetMeshVisibilityMode", {0, 3}, "", 1},
        {"CreateAttachment", {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0}, "MP", 1},
        {"AddReentryStream", {0, 8, 20, 0, 0.1, 3, 2, 1, 1, 0, 1, 1, 2, 1e-6, 0.1, 0}, "", 1},
    };
    // Stops the test on a different count, as the loop indexes both lists by the same i.
    ASSERT_EQ(v.definition.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const hostsim::DefinitionCall& c = v.definition[i];
        EXPECT_EQ(c.name, expected[i].name);
        // Compared exactly, without a tolerance: the record must hold the very doubles that were
        // passed.
        EXPECT_EQ(c.values, expected[i].values) << c.name;
        EXPECT_EQ(c.text, expected[i].text) << c.name;
        EXPECT_EQ(c.components, expected[i].components) << c.name;
    }
    // The class file's size, mass and points come after the module's own.
    EXPECT_DOUBLE_EQ(v.size, 3.0);
    EXPECT_DOUBLE_EQ(v.mass, 500.0);
    ASSERT_EQ(v.points.size(), 2u);
    // The order matters to code that picks points by index: the module's own point keeps index 0
    // and the class file's is appended.
    EXPECT_EQ(v.points[0].id, "MP");
    EXPECT_FALSE(v.points[0].fromClassFile);
    EXPECT_EQ(v.points[1].id, "MMTWIN");
    EXPECT_TRUE(v.points[1].fromClassFile);
    ASSERT_EQ(v.meshes.size(), 1u);
    EXPECT_EQ(v.meshes[0].name, "Twin/missing_mesh");
    EXPECT_EQ(v.meshes[0].visibility, 3);  // its SetMeshVisibilityMode
    // CoreWorld sets no mesh folders, so the name is kept but no file is found, and the creation
    // still succeeds.
    EXPECT_EQ(v.meshes[0].file, nullptr);
    EXPECT_EQ(v.iface->Version(), 1);
    EXPECT_EQ(world().CreateVessel("Plain", "PlainVessel").iface->Version(), 0);
}

}  // namespace
