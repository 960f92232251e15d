// classfile_test.cpp - reading vessel class files: keys, comments, the attachment
// section, and errors that name the file and line.
#include <cstdio>
#include <fstream>

#include "core_world.h"

namespace {

// Returns the path of a new file holding text; the caller removes it. mkstemp overwrites the X's
// with a unique suffix, which is why name is a writable array and not a pointer to a literal. The
// descriptor is closed at once because the text is written through a stream opened by name, and
// that temporary stream is flushed and closed at the end of its statement, before a caller can
// read the file.
std::string WriteTemp(const std::string& text) {
    char name[] = "/tmp/core_class_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    std::ofstream(name) << text;
    return name;
}

// One text mixes the tolerated forms: keys in any case, with or without spaces around the equals
// sign, an unknown key (Colour), a blank line inside the section and a lower-case p.
TEST(ClassFile, KeysAnyCaseCommentsAndPointsInFileOrder) {
    std::string path = WriteTemp(
        "; a test class\n"
        "classname = Holder ; the name\n"
        "MODULE = SomeModule\n"
        "MeshName = Some/Mesh\n"
        "size = 12.5\n"
        "Mass=3000\n"
        "Colour = blue\n"
        "BEGIN_ATTACHMENT\n"
        "C 0 0 1  0 0 1  0 1 0  MP ; holds the next one\n"
        "\n"
        "p 1 2 3  0 -1 0  1 0 0\n"
        "P 0 0 0  0 0 -1  0 1 0  GS12345X extra words\n"
        "END_ATTACHMENT\n"
        " BEGIN_ATTACHMENT\n"
        "C 9 9 9 0 0 1 0 1 0 LATE\n");
    hostsim::VesselClass c = hostsim::ReadClassFile(path);
    std::remove(path.c_str());
    EXPECT_EQ(c.name, "Holder");
    EXPECT_EQ(c.module, "SomeModule");
    EXPECT_EQ(c.meshName, "Some/Mesh");
    EXPECT_DOUBLE_EQ(c.size, 12.5);
    EXPECT_DOUBLE_EQ(c.mass, 3000);
    ASSERT_EQ(c.points.size(), 3u) << "an indented BEGIN_ATTACHMENT opens no section";
    EXPECT_FALSE(c.points[0].toparent);
    EXPECT_EQ(c.points[0].id, "MP");
    EXPECT_TRUE(c.points[1].toparent);
    // The id after the nine numbers is optional, so a point without one gets an empty id and is no
    // error.
    EXPECT_EQ(c.points[1].id, "");
    ExpectNear(c.points[1].pos, _V(1, 2, 3), 0.0);
    ExpectNear(c.points[1].rot, _V(1, 0, 0), 0.0);
    // Eight characters is the longest id accepted, and the words after it are dropped; the nine of
    // NINECHARS in the next test are refused.
    EXPECT_EQ(c.points[2].id, "GS12345X");
}

TEST(ClassFile, BadLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
        int line;
    } cases[] = {
        {"Size = big\n", "bad number 'big' for Size", 1},
        {"ClassName = X\nMass = 1e999\n", "bad number", 2},
        {"Size = 4 m\n", "bad number", 1},
        {"BEGIN_ATTACHMENT\nC 0 0 1 0 0 x 0 1 0 MP\nEND_ATTACHMENT\n", "bad number 'x'", 2},
        {"BEGIN_ATTACHMENT\nC 0 0 1 0 0 1\n", "needs 9 numbers", 2},
        {"BEGIN_ATTACHMENT\n\nX 0 0 1 0 0 1 0 1 0\n", "must begin with P or C", 3},
        {"BEGIN_ATTACHMENT\nP 0 0 1 0 0 1 0 1 0 NINECHARS\nEND_ATTACHMENT\n", "longer than 8", 2},
        {"BEGIN_ATTACHMENT\nC 0 0 1 0 0 1 0 1 0 MP\n", "BEGIN_ATTACHMENT without END_ATTACHMENT", 1},
        {"Size = 1\nBEGIN_ATTACHMENT\nEND_ATTACHMENT\n\nBEGIN_ATTACHMENT\n\nP 0 0 1 0 0 1 0 1 0\n",
         "BEGIN_ATTACHMENT without END_ATTACHMENT", 5},  // the second section's
        {"BEGIN_ATTACHMENT\nC 0 0 2e15 0 0 1 0 1 0 FAR\nEND_ATTACHMENT\n",
         "attachment point: 2e+15 m from the vessel's centre is beyond 1e+15 m", 2},
    };
    for (const Case& k : cases) {
        std::string path = WriteTemp(k.text);
        // Each case has its own temporary name, so the expected prefix is built from path.
        // ExpectError catches the hostsim::Error, which lets the removal below run.
        ExpectError([&] { hostsim::ReadClassFile(path); }, path + ":" + std::to_string(k.line) + ": ", k.message);
        std::remove(path.c_str());
    }
    // With no line to blame, a file that cannot be opened gives its path alone, without a number.
    ExpectError([] { hostsim::ReadClassFile("/nonexistent/none.cfg"); }, "/nonexistent/none.cfg: ", "cannot open");
}

// The host reads a class file's lines as C strings: a NUL byte ends its line.
TEST(ClassFile, ANulByteEndsItsLine) {
    using namespace std::string_literals;
    // The s suffix covers both joined literals and keeps their full length; as a plain C string
    // the text would end at the first NUL, right after Holder.
    std::string path = WriteTemp("ClassName = Holder\0 and more\nModule = Mod\0ule\nBEGIN_ATTACHMENT\0\n"
                                 "C 0 0 1 0 0 1 0 1 0 MP\0X\nEND_ATTACHMENT\n"s);
    hostsim::VesselClass c = hostsim::ReadClassFile(path);
    std::remove(path.c_str());
    EXPECT_EQ(c.name, "Holder");
    EXPECT_EQ(c.module, "Mod");
    // The opening line carries a NUL too, so finding the point shows that the marker is compared
    // after the cut.
    ASSERT_EQ(c.points.size(), 1u);
    EXPECT_EQ(c.points[0].id, "MP");
}

// A fixture of its own because these tests look classes up through the world's folders, while the
// ones above call ReadClassFile directly.
class ClassLookup : public CoreWorld {};

// A module that cannot be loaded is reported with the class file and the line that names it.
TEST_F(ClassLookup, AnUnknownModuleNamesTheClassFileAndItsLine) {
    ExpectError([&] { world().CreateVessel("A", "CoreNoModule"); },
                TEST_DATA_DIR "/Config/Vessels/CoreNoModule.cfg:3: ", "unknown module CoreMissingModule (");
    EXPECT_EQ(world().VesselCount(), 0u);
}

TEST_F(ClassLookup, RootFirstThenClassFoldersAndNoPaths) {
    EXPECT_EQ(world().Class("CoreHolder").points.size(), 3u);
    EXPECT_THROW(world().Class("NoSuchClass"), hostsim::Error);
    // CoreHolder is found by its plain name above, yet is refused with a path in front of it.
    EXPECT_THROW(world().Class("../Vessels/CoreHolder"), hostsim::Error);
    EXPECT_THROW(world().Class(""), hostsim::Error);
}

}  // namespace
