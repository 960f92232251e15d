// MeshFileTest.cpp - the host's text mesh format: what the reader takes and keeps, the
// writer's text read back unchanged, and a clear "file:line: message" for each kind of
// malformed file, however odd the bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>

#include "hostsim/host/mesh.h"

using namespace hostsim;

namespace {

/// Two groups (the second inherits the first's material), two materials, one texture.
const char* kSample =
    "MSHX1\n"
    "GROUPS 2\n"
    "LABEL plate\n"
    "MATERIAL 2\n"
    "TEXTURE 1\n"
    "TEXWRAP UV\n"
    "FLAG 0x2\n"
    "GEOM 3 1\n"
    "0 0 0 0 0 -1 0 0\n"
    "0 1 0 0 0 -1 0 1\n"
    "1 0 0 0 0 -1 1 0\n"
    "0 1 2\n"
    "NONORMAL\n"
    "GEOM 3 1\n"
    "0 0 1\n"
    "0 1 1\n"
    "1 0 1\n"
    "0 1 2\n"
    "MATERIALS 2\n"
    "grey\n"
    "red\n"
    "MATERIAL grey\n"
    "0.5 0.5 0.5 1\n"
    "0.5 0.5 0.5 1\n"
    "0 0 0 1\n"
    "0 0 0 1\n"
    "MATERIAL red\n"
    "1 0 0 1\n"
    "1 0 0 1\n"
    "0.9 0.9 0.9 1 20\n"
    "0 0 0 1\n"
    "TEXTURES 1\n"
    "KVT_TRS/plate.dds\n";

Mesh Parse(const std::string& text) { return ParseMesh(text.data(), text.size(), "test.msh"); }

/// The error a text raises, or "" when it reads.
std::string ErrorOf(const std::string& text) {
    try {
        Parse(text);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

/// kSample with one line (1-based) replaced, or removed when with is null.
std::string Edited(int line, const char* with) {
    std::string out, text = kSample;
    int n = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        ++n;
        std::string l = text.substr(at, end - at);
        if (n != line) out += l + "\n";
        else if (with) out += std::string(with) + "\n";
        at = end + 1;
    }
    return out;
}

TEST(MeshFile, ReadsEveryPartOfAGroupAndTheLists) {
    const Mesh m = Parse(kSample);
    ASSERT_EQ(m.groups.size(), 2u);
    const MeshGroup& a = m.groups[0];
    EXPECT_EQ(a.label, "plate");
    EXPECT_EQ(a.material, 2);
    EXPECT_EQ(a.texture, 1);
    EXPECT_EQ(a.texwrap, "UV");
    EXPECT_EQ(a.flags, 2u);
    EXPECT_TRUE(a.hasNormals && a.hasUv);
    EXPECT_DOUBLE_EQ(a.vertices[1].pos.y, 1.0);
    EXPECT_DOUBLE_EQ(a.vertices[1].v, 1.0);
    EXPECT_DOUBLE_EQ(a.vertices[2].normal.z, -1.0);
    const MeshGroup& b = m.groups[1];
    EXPECT_EQ(b.material, 2) << "a group without MATERIAL takes the previous group's";
    EXPECT_EQ(b.texture, 0);
    EXPECT_TRUE(b.nonormal);
    EXPECT_FALSE(b.hasNormals || b.hasUv);
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[1].name, "red");
    EXPECT_DOUBLE_EQ(m.materials[1].power, 20.0);
    EXPECT_DOUBLE_EQ(m.materials[1].specular[0], 0.9);
    EXPECT_EQ(m.textures, std::vector<std::string>{"KVT_TRS/plate.dds"});
}

// The writer states every group's material and texture; what it writes reads back to
// the same text, and Windows line ends and blank lines read alike.
TEST(MeshFile, WrittenTextReadsBackUnchanged) {
    const std::string once = FormatMesh(Parse(kSample));
    EXPECT_EQ(FormatMesh(Parse(once)), once);
    EXPECT_NE(once.find("NONORMAL\nGEOM 3 1"), std::string::npos);
    std::string crlf;
    for (char c : std::string(kSample)) crlf += c == '\n' ? std::string("\r\n\r\n") : std::string(1, c);
    EXPECT_EQ(FormatMesh(Parse(crlf)), once);
}

TEST(MeshFile, NumbersAreWrittenShortAndNeverAsMinusZero) {
    Mesh m;
    MeshGroup g;
    MeshVertex v;
    v.pos = _V(-0.0000001, 1.5, -2.25);
    g.vertices = {v, v, v};
    g.triangles = {{0, 1, 2}};
    m.groups = {g};
    const std::string text = FormatMesh(m);
    EXPECT_NE(text.find("\n0 1.5 -2.25\n"), std::string::npos) << text;
}

struct BadCase {
    int line;          ///< the line of kSample to replace (0: use text)
    const char* with;  ///< its replacement (null: removed)
    const char* text;  ///< a whole text when line is 0
    const char* error; ///< the expected error, after "test.msh:"
};

TEST(MeshFile, MalformedFilesNameFileAndLine) {
    const BadCase cases[] = {
        {1, "MSHX2", nullptr, "1: not a text mesh"},
        {2, "GROUPS two", nullptr, "2: bad groups count 'two'"},
        {2, "GROUPS 2000000000", nullptr, "2: 2000000000 groups declared, but the file has only"},
        {3, "LABLE plate", nullptr, "3: unknown group line 'LABLE'"},
        {6, "TEXWRAP W", nullptr, "6: TEXWRAP must be U, V or UV"},
        {7, "FLAG 0xZZ", nullptr, "7: bad FLAG value"},
        {8, "GEOM 3", nullptr, "8: GEOM needs a vertex count and a triangle count"},
        {8, "GEOM 300 1", nullptr, "8: 300 vertices declared, but the file has only"},
        {9, "0 0 0 0", nullptr, "9: vertex line needs 3, 5, 6 or 8 numbers (x y z [nx ny nz] [u v]), has 4"},
        {10, "0 1 0", nullptr, "10: vertex line has other fields than the group's first vertex"},
        {11, "1 0 nan 0 0 -1 1 0", nullptr, "11: bad number 'nan' in vertex line"},
        {12, "0 1 3", nullptr, "12: vertex index 3 out of range (the group has 3 vertices)"},
        {12, "0 1", nullptr, "12: triangle line needs 3 vertex indices, has 2"},
        {4, "MATERIAL 3", nullptr, "4: group 0 names material 3, but the mesh has 2"},
        {5, "TEXTURE 2", nullptr, "5: group 0 names texture 2, but the mesh has 1"},
        {19, "MATERIALS 9", nullptr, "19: 9 materials declared"},
        {22, "MATERIAL blue", nullptr, "22: material spec 'blue' where the list names 'grey'"},
        {28, "1 0 0", nullptr, "28: diffuse needs 4 numbers, has 3"},
        {30, "0.9 0.9 0.9 1 20 3", nullptr, "30: specular needs 4 numbers, has 6"},
        {32, "TEXTURE 1", nullptr, "32: expected 'TEXTURES n', found 'TEXTURE'"},
        {0, nullptr, "MSHX1\nGROUPS 1\nGEOM 1 0\n", "3: 1 vertices declared, but the file has only 0 more lines"},
        {0, nullptr, "MSHX1\nGROUPS 1\nGEOM 0 0\nMATERIALS 0\n", "4: the file ends where 'TEXTURES n' is expected"},
        {0, nullptr, "MSHX1\nGROUPS 0\nMATERIALS 0\nTEXTURES 0\nEND\n", "5: unexpected line after the texture list"},
        {0, nullptr, "", "1: the file ends where the header MSHX1 is expected"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string text = c.line ? Edited(c.line, c.with) : std::string(c.text);
        const std::string error = ErrorOf(text);
        EXPECT_EQ(error.rfind(std::string("test.msh:") + c.error, 0), 0u) << error;
    }
}

// Every byte changed, dropped or doubled somewhere in a good mesh either reads or raises
// the reader's error; nothing else happens (run under the sanitizers this finds UB).
TEST(MeshFile, DamagedTextReadsOrFailsCleanly) {
    const std::string good = kSample;
    std::mt19937 rng(15);
    int failed = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string t = good;
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits && !t.empty(); ++e) {
            const std::size_t at = rng() % t.size();
            switch (rng() % 3) {
                case 0: t[at] = static_cast<char>(rng() % 256); break;
                case 1: t.erase(at, 1 + rng() % 8); break;
                default: t.insert(at, t.substr(at, 1 + rng() % 40)); break;
            }
        }
        try {
            Parse(t);
        } catch (const Error& e) {
            ++failed;
            EXPECT_EQ(std::string(e.what()).rfind("test.msh:", 0), 0u) << e.what();
        }
    }
    EXPECT_GT(failed, 1000);
}

// The reader's corpus (tests/meshes/corpus: the seeds of a fuzz target for ParseMesh, and
// inputs that once went wrong) and the committed stand-ins: each good-* file and each
// stand-in reads, each bad-* file raises the reader's "name:LINE: " error, nothing else.
TEST(MeshFile, ReplaysTheCorpus) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* dir : {MESH_CORPUS_DIR, TRUSS_SOURCE_DIR "/Meshes/KVT_TRS"})
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) files.push_back(e.path());
    ASSERT_GT(files.size(), 10u);
    const std::regex located("^[^:]+:[0-9]+: .+");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = file.filename().string();
        const bool bad = name.rfind("bad-", 0) == 0;
        try {
            ParseMesh(data.data(), data.size(), name);
            EXPECT_FALSE(bad) << "read";
        } catch (const Error& e) {
            EXPECT_TRUE(bad) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(name + ":", 0), 0u) << e.what();
            EXPECT_TRUE(std::regex_match(std::string(e.what()), located)) << e.what();
        }
    }
}

TEST(MeshFile, AMissingFileIsNamed) {
    try {
        ReadMeshFile("/nonexistent/KVT_TRS/none.msh");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open mesh file /nonexistent/KVT_TRS/none.msh");
    }
}

}  // namespace
