// view_test.cpp - the picture command's words: what it refuses, each with a message that
// says why, before anything is drawn or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {
namespace {

TEST(ViewWords, BadWordsAreRefusedBeforeAnythingIsWritten) {
    World& w = TheWorld();
    w.Clear();
    w.SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}, {}});
    const std::string out = std::filesystem::temp_directory_path() / "hostsim-view-words";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"view pic.jpg", "picture file \"pic.jpg\" must end in .png or .svg"},
        {"view png", "must end in .png or .svg"},
        {"view pic.png side top", "one view: a named view or from X Y Z, not both"},
        {"view pic.png from 1 2 3 front", "one view: a named view or from X Y Z, not both"},
        {"view pic.png from 1 2", "missing camera position"},
        {"view pic.png to 1 2 3", "to needs from X Y Z before it"},
        {"view pic.png side to 1 2 3", "to needs from X Y Z before it"},
        {"view pic.png of", "missing vessel name after of"},
        {"view pic.png of side", "missing vessel name after of"},
        {"view pic.png of Nobody", "unknown vessel"},
        {"view pic.png fov 30", "fov is for a perspective view"},
        {"view pic.png perspective fov 0.5", "the field of view is 1 to 170 degrees"},
        {"view pic.png perspective fov nan", "bad number"},
        {"view pic.png size 15 100", "picture width"},
        {"view pic.png size 100 8193", "picture height"},
        {"view pic.png caption", "missing caption"},
        {"view pic.png sideways", "unexpected word \"sideways\""},
        {"view", "missing picture file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream o, e;
        RunOptions options;
        options.outDir = out;
        ScriptRunner runner(w, options, o, e);
        EXPECT_EQ(runner.RunText("v.hss", std::string("create T1 TestVessel\n") + c.line + "\n"), 1);
        // rfind from position 0 can match only at the start, so the file name and line number must
        // open the message.
        EXPECT_EQ(e.str().rfind("v.hss:2: ", 0), 0u) << e.str();
        EXPECT_NE(e.str().find(c.error), std::string::npos) << e.str();
        if (std::string(c.error) != "unknown vessel") {  // the world's refusal, as in every command
            EXPECT_NE(e.str().find("(usage: view FILE"), std::string::npos) << e.str();
        }
        // The folder is not emptied between cases, so a file written by one case also fails those
        // after it.
        EXPECT_TRUE(std::filesystem::is_empty(out));
        // Removes T1, since the next case creates a vessel of that name in the same world.
        w.Clear();
    }
    std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace run
}  // namespace hostsim
