// run_view_test.cpp - the run viewer's writer: what the recorder keeps of every vessel at
// each sample (present or not), the rig as data, the meshes, and the page it assembles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "hostsim/host/world.h"
#include "hostsim/tools/record.h"
#include "hostsim/tools/run_view.h"

namespace {

using hostsim::TheWorld;
using hostsim::World;
using hostsim::tools::ArrayRecorder;
using nlohmann::json;

// The tag must match the viewer template to the character: DataOf and the page test both find the
// data by searching for it.
constexpr const char* kDataStart = "<script type=\"application/json\" id=\"run-data\">";

/// The run data of a page, parsed back.
json DataOf(const std::string& page) {
    // The data is taken to end at the first closing script tag after kDataStart, which holds only
    // because the writer leaves no such tag inside the JSON. EXPECT is used because gtest's fatal
    // ASSERT macros compile only in functions that return void.
    const std::size_t at = page.find(kDataStart);
    EXPECT_NE(at, std::string::npos);
    const std::size_t begin = at + std::string(kDataStart).size();
    return json::parse(page.substr(begin, page.find("</script>", begin) - begin));
}

/// A small mesh of two groups: one drawn with normals and texture coordinates on the
/// first of its three textures, one flagged not to be drawn.
const char kBox[] = "MSHX1\nGROUPS 2\nLABEL lid\nMATERIAL 1\nTEXTURE 1\nGEOM 3 1\n"
                    "0 0 0 0 0 -1 0.25 0.5\n1 0 0 0 0 -1 0.75 0.5\n0 1 0 0 0 -1 0.25 1\n0 1 2\n"
                    "MATERIAL 0\nTEXTURE 0\nFLAG 2\nGEOM 3 1\n0 0 1\n1 0 1\n0 1 1\n0 2 1\n"
                    "MATERIALS 1\nred\nMATERIAL red\n1 0 0 1\n0.5 0 0 1\n0 0 0 1 10\n0 0 0 1\n"
                    "TEXTURES 3\nRig/lid.dds\nRig/dot.dds\nRig/compressed.dds\n";

/// A world of one array segment (FakeArray) and a plain vessel whose rig the test builds.
class RunViewWriter : public ::testing::Test {
protected:
    // The world is shared by every test, so it is emptied before it is filled. The array is
    // created before the rig, and the tests count on that order: the array is vessel 0 of the
    // page's data and the rig vessel 1.
    void SetUp() override {
        World& w = TheWorld();
        w.Clear();
        w.SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}});
        w.PlaceEarth(_V(0, 0, 0));
        w.PlaceSun(_V(1.5e11, 0, 0));
        w.LoadVesselLines(w.CreateVessel("Array", "FakeArray"), {"ANSWER 2301 1", "ANSWER 2300 1500"});
        rig_ = &w.CreateVessel("Rig <1>", "PlainVessel");
        w.PlaceVessel(*rig_, _V(7e6, 0, 0));
        // The size leaves out the terminating null that the string literal adds to the array.
        mesh_ = hostsim::ParseMesh(kBox, sizeof kBox - 1, "box.msh");
    }
    // TheRecorder() is the shared recorder, not the fixture's recorder_. Stopping it and clearing
    // the world keep state from reaching the next test.
    void TearDown() override {
        hostsim::tools::TheRecorder().Stop();
        TheWorld().Clear();
    }
    /// The page's data for what the recorder holds, with "Rig/box" from kBox, its first
    /// texture of two texels, its second of one; its third cannot be read.
    json Written(std::vector<std::string>* missing = nullptr) {
        // Both lookups hand out pointers to fixture members, which outlive the call to the writer,
        // and answer nullptr for a name they do not know.
        auto source = [this](const std::string& name) { return name == "Rig/box" ? &mesh_ : nullptr; };
        // Four bytes a texel: 2 x 1 x 4 = 8 bytes here, and 4 for the single texel below.
        lid_ = {2, 1, {38, 58, 150, 255, 158, 171, 209, 255}};
        dot_ = {1, 1, {1, 2, 3, 250}};
        auto textures = [this](const std::string& name) {
            return name == "Rig/lid.dds" ? &lid_ : name == "Rig/dot.dds" ? &dot_ : nullptr;
        };
        // The title and the vessel's name hold angle brackets, so each page built here also shows
        // that such text survives the trip through the script element.
        hostsim::tools::RunView view = WriteRunView(recorder_, source, textures, "a <b> run", "rig <1>");
        if (missing) *missing = view.missing;
        return DataOf(view.page);
    }
    const hostsim::Vessel* rig_ = nullptr;
    hostsim::Mesh mesh_;
    hostsim::tools::TextureImage lid_, dot_;
    ArrayRecorder recorder_;
};

// Start takes a sample at time 0 and each 10 s frame adds one, so three frames give four samples.
// Vectors are stored flat, three numbers a sample, which the indices below rely on.
TEST_F(RunViewWriter, EachSampleHoldsEveryVesselsPoseAndStatesTheDateAndTheSun) {
    World& w = TheWorld();
    UINT a = rig_->iface->CreateAnimation(0.0);
    recorder_.Start(w, 10.0);
    // State and pose are set before the frame, so the sample at its end holds them: 0.25 at 10 s,
    // 0.5 at 20 s.
    for (double s : {0.25, 0.5}) {
        rig_->iface->SetAnimation(a, s);
        w.PlaceVessel(*rig_, rig_->pos + _V(0, 100, 0), hostsim::RotationFromEuler(_V(0, 0, 90)));
        w.Frame(10.0);
    }
    // JSON has no way to write a NaN, so this state must come out as null and still keep its place
    // in the list.
    rig_->iface->SetAnimation(a, std::nan(""));
    w.Frame(10.0);
    json d = Written();
    EXPECT_EQ(d["format"], "truss-run-view");
    EXPECT_EQ(d["title"], "a <b> run");
    EXPECT_EQ(d["times"], json({0.0, 10.0, 20.0, 30.0}));
    ASSERT_EQ(d["mjd"].size(), 4u);
    // Dates are in days, so the 30 s between the first and last samples are divided by 86400. The
    // tolerance of 1e-9 day is under 0.1 ms.
    EXPECT_NEAR(d["mjd"][3].get<double>() - d["mjd"][0].get<double>(), 30.0 / 86400.0, 1e-9);
    EXPECT_EQ(d["sun"].size(), 12u);
    // Index 9 is 3 x 3 + 0, the x of the fourth sample.
    EXPECT_EQ(d["sun"][9], 1.5e11);
    ASSERT_EQ(d["vessels"].size(), 2u);
    const json& v = d["vessels"][1];
    EXPECT_EQ(d["focus"], 1) << "the focus found by name, ignoring case";
    EXPECT_EQ(v["name"], "Rig <1>");
    EXPECT_EQ(v["animations"], 1);
    EXPECT_EQ(v["states"], json({0.0, 0.25, 0.5, nullptr})) << "not a number: null";
    // Index 4 is 3 x 1 + 1, the y of the second sample, after one move of 100. Index 10 is the y
    // of the fourth, still 200 because the last frame had no move before it.
    EXPECT_EQ(v["pos"][4], 100.0);
    EXPECT_EQ(v["pos"][10], 200.0);
    // The attitude row-major, vessel frame to global: AROT 0 0 90, the host's Mz(90), takes
    // the vessel's x to global -y.
    const json& rot = v["rot"];
    // Nine numbers a sample, so 9 starts the second sample's matrix. Its entries 0 and 3 are the
    // first column, the global x and y of the vessel's own x axis: 0 and -1.
    EXPECT_NEAR(rot[9 + 3].get<double>(), -1.0, 1e-12);
    EXPECT_NEAR(rot[9 + 0].get<double>(), 0.0, 1e-12);
    EXPECT_EQ(v["present"], json({true, true, true, true}));
    ASSERT_EQ(d["arrays"].size(), 1u);
    EXPECT_EQ(d["arrays"][0]["name"], "Array");
    EXPECT_EQ(d["arrays"][0]["kw"][0], 1.5);
    EXPECT_EQ(d["arrays"][0]["present"], json({true, true, true, true}));
}

// Start and four frames make five samples. A vessel keeps its entry after it is deleted, and a new
// one is appended, so the entries run array, rig, Late, LATE in the order they were first seen.
TEST_F(RunViewWriter, VesselsThatComeAndGoAreAbsentWhereTheyWereNot) {
    World& w = TheWorld();
    recorder_.Start(w, 10.0);
    w.Frame(10.0);
    w.DeleteVessel(*rig_);
    w.Frame(10.0);
    const hostsim::Vessel& late = w.CreateVessel("Late", "PlainVessel");
    w.Frame(10.0);
    w.DeleteVessel(late);
    w.CreateVessel("LATE", "TestVessel");  // the same name, another class: another vessel
    w.Frame(10.0);
    json d = Written();
    ASSERT_EQ(d["vessels"].size(), 4u);
    // The rig is deleted between the second and third samples, so it is present in samples 0 and 1
    // only.
    EXPECT_EQ(d["vessels"][1]["present"], json({true, true, false, false, false}));
    EXPECT_EQ(d["vessels"][2]["name"], "Late");
    EXPECT_EQ(d["vessels"][2]["present"], json({false, false, false, true, false}));
    EXPECT_EQ(d["vessels"][3]["name"], "LATE");
    EXPECT_EQ(d["vessels"][3]["present"], json({false, false, false, false, true}));
    EXPECT_EQ(d["vessels"][3]["animations"], 1);
    EXPECT_EQ(d["vessels"][3]["states"].size(), 5u) << "a state for every sample, present or not";
    // Five samples of three numbers, although the vessel exists in just one of them: the lists are
    // filled for absent samples too, so one sample index fits every vessel's lists.
    EXPECT_EQ(d["vessels"][3]["pos"].size(), 15u);
}

// Components are listed in the order they were added, across both animations, and a parent is
// given as an index into that list. So the slide, which belongs to b, is entry 1 with parent 0,
// and the local list, back on a, is entry 3 with parent 2.
TEST_F(RunViewWriter, TheRigAsTheModuleBuiltIt) {
    UINT turnGroups[] = {1, 4}, slideGroups[] = {0};
    VECTOR3 points[] = {_V(1, 2, 3)};
    MGROUP_ROTATE turn(0, turnGroups, 2, _V(1, 0, 0), _V(0, 1, 0), 0.3f);
    MGROUP_TRANSLATE slide(0, slideGroups, 1, _V(0, 0, 2));
    // What a null group list reaches is the host's decision, so the check below asks ReachOf
    // instead of fixing one answer.
    MGROUP_ROTATE empty(0, nullptr, 0, _V(0, 0, 0), _V(0, 0, 1), 1.0f);
    // With kLocalVertexList the group pointer carries points instead of group numbers, hence the
    // cast, and the count is the number of points. The mesh number comes out as 4294967295 when
    // read as unsigned.
    MGROUP_TRANSLATE local(hostsim::kLocalVertexList, reinterpret_cast<UINT*>(points), 1, _V(1, 0, 0));
    MGROUP_TRANSFORM other(0, slideGroups, 1);  // a kind this host does not move
    const VESSEL& iface = *rig_->iface;
    iface.AddMesh("Rig/box");
    iface.AddMesh("Rig/nofile");
    UINT a = iface.CreateAnimation(0.0), b = iface.CreateAnimation(1.0);
    ANIMATIONCOMPONENT_HANDLE hTurn = iface.AddAnimationComponent(a, 0.0, 0.5, &turn);
    iface.AddAnimationComponent(b, 0.5, 1.0, &slide, hTurn);
    ANIMATIONCOMPONENT_HANDLE hEmpty = iface.AddAnimationComponent(b, 0.0, 1.0, &empty, hTurn);
    iface.AddAnimationComponent(a, 0.0, 1.0, &local, hEmpty);
    iface.AddAnimationComponent(a, 0.0, 1.0, &other);
    recorder_.Start(TheWorld(), 5.0);
    std::vector<std::string> missing;
    json d = Written(&missing);
    const json& rig = d["vessels"][1]["rig"];
    ASSERT_EQ(rig.size(), 5u);
    // The angle is a float, and 0.3f widened to double is about 0.3000000119, so the expected text
    // is built from the same widened value; a plain 0.3 would not compare equal.
    EXPECT_EQ(rig[0], json::parse(R"({"anim":0,"s0":0.0,"s1":0.5,"kind":"rotate","mesh":0,"groups":[1,4],
                                      "ref":[1.0,0.0,0.0],"axis":[0.0,1.0,0.0],"parent":null,
                                      "angle":)" + json(static_cast<double>(0.3f)).dump() + "}"))
        << "the float angle exactly as the host turns by it";
    EXPECT_EQ(rig[1]["kind"], "translate");
    EXPECT_EQ(rig[1]["shift"], json({0.0, 0.0, 2.0}));
    EXPECT_EQ(rig[1]["parent"], 0);
    EXPECT_EQ(rig[2]["groups"], hostsim::ReachOf(empty) == hostsim::TransformReach::WholeMesh ? json(nullptr) : json::array())
        << "a null group list as this host animates it";
    EXPECT_EQ(rig[3]["groups"], json::array()) << "a local vertex list moves no mesh group";
    EXPECT_EQ(rig[3]["mesh"], 4294967295u);
    EXPECT_EQ(rig[3]["parent"], 2);
    EXPECT_EQ(rig[4]["kind"], "translate");
    EXPECT_EQ(rig[4]["shift"], json({0.0, 0.0, 0.0})) << "another kind moves nothing";
    // One sample of two animations, each still at the state it was created with.
    EXPECT_EQ(d["vessels"][1]["states"], json({0.0, 1.0}));

    // The meshes: each once, by name, in the vessel's slot order; one without a file is empty.
    EXPECT_EQ(d["vessels"][1]["meshes"], json({0, 1}));
    ASSERT_EQ(d["meshes"].size(), 2u);
    const json& box = d["meshes"][0];
    EXPECT_EQ(box["name"], "Rig/box");
    EXPECT_EQ(box["materials"][0]["diffuse"], json({1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(box["materials"][0]["power"], 10.0);
    EXPECT_EQ(box["groups"][0]["label"], "lid");
    // Material and texture numbers stay as in the mesh file, counted from 1 with 0 for none, while
    // the JSON arrays start at 0: material 1 is materials[0].
    EXPECT_EQ(box["groups"][0]["material"], 1);
    EXPECT_EQ(box["groups"][0]["vertices"], json({0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(box["groups"][0]["normals"].size(), 9u);
    EXPECT_EQ(box["groups"][0]["triangles"], json({0, 1, 2}));
    // The key is written only for a group that is not drawn, so a reader must take its absence as
    // drawn.
    EXPECT_FALSE(box["groups"][0].contains("hidden"));
    EXPECT_EQ(box["groups"][1]["hidden"], true);
    // The second group's vertex lines hold a position only, so normals and texture coordinates are
    // left out instead of being filled with zeros.
    EXPECT_FALSE(box["groups"][1].contains("normals"));
    // Texture coordinates and the texture of the group that has them; the texels as base64.
    EXPECT_EQ(box["groups"][0]["texture"], 1);
    EXPECT_EQ(box["groups"][0]["uvs"], json({0.25, 0.5, 0.75, 0.5, 0.25, 1.0}));
    EXPECT_FALSE(box["groups"][1].contains("texture")) << "TEXTURE 0: none";
    EXPECT_FALSE(box["groups"][1].contains("uvs"));
    // The null keeps the third slot, so texture numbers still count to the right entry.
    EXPECT_EQ(box["textures"], json::parse(R"([{"name":"Rig/lid.dds","width":2,"height":1,"rgba":"JjqW/56r0f8="},
                                                {"name":"Rig/dot.dds","width":1,"height":1,"rgba":"AQID+g=="},null])"))
        << "a texture that cannot be read is null";
    EXPECT_EQ(d["meshes"][1], json::parse(R"({"name":"Rig/nofile","materials":[],"groups":[]})"));
    // Only the mesh is reported here; the texture that could not be read shows up as the null
    // above and not in this list.
    EXPECT_EQ(missing, std::vector<std::string>{"Rig/nofile"});
}

// The title contains a closing script tag, which would end the data element early if it were
// written as it is.
TEST_F(RunViewWriter, ThePageIsTheTemplateWithTheDataInertInItsScriptElement) {
    recorder_.Start(TheWorld(), 5.0);
    auto none = [](const std::string&) -> const hostsim::Mesh* { return nullptr; };
    auto noTexture = [](const std::string&) -> const hostsim::tools::TextureImage* { return nullptr; };
    const std::string page = WriteRunView(recorder_, none, noTexture, "</script><script>alert(1)</script>", "").page;
    const std::string_view tmpl = hostsim::tools::ViewerTemplate();
    const std::size_t marker = tmpl.find("@@RUN_DATA@@");
    ASSERT_NE(marker, std::string_view::npos);
    EXPECT_EQ(page.compare(0, marker, tmpl.substr(0, marker)), 0) << "the template up to the marker";
    const std::size_t begin = page.find(kDataStart) + std::string(kDataStart).size();
    const std::size_t end = page.find("</script>", begin);
    // No '<' at all may stand in the data, so an HTML parser finds no tag there. The title still
    // parses back unchanged below, since JSON strings can carry the character as an escape.
    EXPECT_EQ(page.substr(begin, end - begin).find('<'), std::string::npos);
    // 12 is the length of the marker @@RUN_DATA@@.
    EXPECT_EQ(page.substr(end), tmpl.substr(marker + 12)) << "the rest of the template after the data";
    EXPECT_EQ(DataOf(page)["title"], "</script><script>alert(1)</script>");
    EXPECT_EQ(DataOf(page)["focus"], 0) << "no focus vessel: the first";

    // The marker must occur exactly once: a template with none and one with two are both refused.
    EXPECT_THROW(hostsim::tools::AssemblePage("<html></html>", "{}"), hostsim::Error);
    EXPECT_THROW(hostsim::tools::AssemblePage("@@RUN_DATA@@ @@RUN_DATA@@", "{}"), hostsim::Error);
    EXPECT_THROW(WriteRunView(ArrayRecorder(), none, noTexture, "", ""), hostsim::Error) << "nothing recorded";
}

TEST_F(RunViewWriter, MeshFilesAreTheWorldsReadOnceAndAFaultyOneNamesItsLine) {
    const std::string folder = testing::TempDir() + "run_view_meshes";
    std::filesystem::create_directories(folder + "/Rig");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(folder + "/Rig/box.msh") << kBox;
    // The x stands on the fourth line, where a number is expected; the error must name that line.
    std::ofstream(folder + "/Rig/bad.msh") << "MSHX1\nGROUPS 1\nGEOM 1 0\n0 0 x\n";
    World& w = TheWorld();
    // The first mesh folder does not exist, so the search has to pass over it and go on to the
    // second.
    w.SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}, {testing::TempDir() + "no such folder", folder}});
    hostsim::tools::MeshSource source = hostsim::tools::MeshFilesOf(w);
    const hostsim::Mesh* box = source("rig\\BOX");
    ASSERT_NE(box, nullptr) << "found as the host finds a vessel's mesh: every mesh folder, \\ as /, any case";
    EXPECT_EQ(box->groups.size(), 2u);
    // The same pointer for a different spelling shows that the mesh is kept by the file found, not
    // by the name asked for.
    EXPECT_EQ(source("Rig/box"), box) << "read once";
    EXPECT_EQ(w.MeshFile(w.FindMeshFile("Rig/box")).get(), box) << "the very mesh the world's vessels get";
    // A mesh that is not found gives nullptr, while one that is found but malformed throws, as the
    // next call shows.
    EXPECT_EQ(source("Rig/none"), nullptr);
    try {
        source("Rig/bad");
        ADD_FAILURE() << "a malformed mesh file was read";
    } catch (const hostsim::Error& e) {
        EXPECT_NE(std::string(e.what()).find("bad.msh:4:"), std::string::npos) << e.what();
    }
}

}  // namespace
