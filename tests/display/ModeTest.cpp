// ModeTest.cpp - the display mode: registration, the message callback, creation with
// its first-array selection, and the state kept in scenarios and across mode switches.
#include <cstring>

#include "DisplayTestKit.h"

using namespace hostsim;
using namespace displaytest;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

// The pointer leads into the world's own list of modes. Look the mode up again after anything that
// registers or unregisters one, as the first test does.
const World::MfdMode* FindMode() {
    for (const World::MfdMode& m : TheWorld().MfdModes()) {
        if (m.name == kMode) return &m;
    }
    return nullptr;
}

class DisplayModeTest : public DisplayTest {};

// The exit and init functions are called by hand, in that order, so the mode is registered again
// when the test ends.
TEST_F(DisplayModeTest, RegistersOnKeyVAndUnregistersAtExit) {
    const World::MfdMode* mode = FindMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->key, static_cast<DWORD>(OAPI_KEY_V));
    // SetUp has loaded the module already; this call is here to get at its Module record.
    const Module& m = TheWorld().LoadPlugin(kMode);
    ASSERT_NE(m.exitModule, nullptr);
    m.exitModule(m.instance());
    EXPECT_EQ(FindMode(), nullptr);
    m.initModule(m.instance());
    EXPECT_NE(FindMode(), nullptr);
}

// The callback is first called directly, with the closing message and with a number it does not
// know; both must give 0.
TEST_F(DisplayModeTest, MessageCallbackHandsBackTheWholeDisplayPointer) {
    const World::MfdMode* mode = FindMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->msgproc(OAPI_MSG_MFD_CLOSED, 0, 0, 0), 0);
    EXPECT_EQ(mode->msgproc(77, 0, 0, 0), 0);
    // Through the host: the display it gets back must be the object the module made,
    // pointer bits and all, or its operations would run on a cut pointer.
    const Display& d = Open();
    ASSERT_NE(d.mfd, nullptr);
    EXPECT_STREQ(d.mfd->ButtonLabel(0), "SEL");
    const MFDBUTTONMENU* menu = nullptr;
    // Six entries are page 0's menu, the page that SetUp leaves behind.
    EXPECT_EQ(d.mfd->ButtonMenu(&menu), 6);
}

// The limit counts open displays, not slot numbers. Slots 0 to 63 fill it and slot 64 is refused;
// once slot 3 is closed, the same slot 64 opens.
TEST_F(DisplayModeTest, MoreDisplaysThanTheModuleTracksAreRefused) {
    Array("Alpha");
    const int tracked = 64;
    for (int slot = 0; slot < tracked; ++slot) Open(slot);
    EXPECT_THROW(Open(tracked), Error);
    CloseDisplay(3);
    const Display& d = Open(tracked);
    EXPECT_STREQ(d.mfd->ButtonLabel(0), "SEL");
}

TEST_F(DisplayModeTest, OpeningTakesWidthAndHeightFromTheWordParameter) {
    // Width and height differ so that a swap shows: the dividing line must stand at x 150 and end
    // at y 200, where swapped sizes would give 100 and 300.
    const Display& d = OpenDisplay(0, kMode, *cockpit, 300, 200, false);
    SetPage(d, 0);
    Drawing dr = DrawDisplay(d);
    bool found = false;
    for (const DrawItem& item : dr.items) {
        if (item.kind == DrawItem::Kind::Line) {
            EXPECT_EQ(item.x0, 150);
            EXPECT_EQ(item.y0, 0);
            EXPECT_EQ(item.x, 150);
            EXPECT_EQ(item.y, 200);
            found = true;
        }
    }
    // Without this check a drawing that holds no line at all would pass.
    EXPECT_TRUE(found);
}

// The search asks each vessel for its deployment answer (2301) and stops at the first that is not
// 0. The calls show how far it went: one question to NotAnArray, six to First, none to Second.
TEST_F(DisplayModeTest, CreationSelectsTheFirstArrayAndReadsItsState) {
    const Vessel& plain = TheWorld().CreateVessel("Plain", "PlainVessel");
    (void)plain;
    const Vessel& none = Fake("NotAnArray");  // answers 0 to everything
    const Vessel& first = Fake("First", {{2301, 3}, {2302, 2}, {2306, 2}, {2303, 3}, {2304, 2}, {2305, 1}});
    const Vessel& second = Array("Second");
    const Display& d = Open();
    EXPECT_EQ(Status(d, "ARRAY"), "First");
    EXPECT_EQ(Calls(none), (std::vector<Call>{{2301, false, 0}}));
    // These calls are read before the drawing is made, because drawing asks the selected array for
    // its state again. The order of the six questions is part of what is checked.
    EXPECT_EQ(Calls(first), (std::vector<Call>{{2301, false, 0},
                                                {2302, false, 0},
                                                {2306, false, 0},
                                                {2303, false, 0},
                                                {2304, false, 0},
                                                {2305, false, 0}}));
    EXPECT_TRUE(Calls(second).empty());
    Drawing dr = DrawDisplay(d);
    // The texts follow from First's answers: 2301 gives 3 for "Open", 2302 gives 2 for "On" and
    // 2306 gives 2 for "Attached".
    EXPECT_FALSE(TextsOf(dr, "Open").empty());
    EXPECT_FALSE(TextsOf(dr, "On").empty());
    EXPECT_FALSE(TextsOf(dr, "Attached").empty());
}

// The segments are VESSEL3 vessels: an interface of version 2 is a VESSEL2 with callbacks,
// found, asked and commanded as any.
TEST_F(DisplayModeTest, ASegmentOfInterfaceVersionTwoIsAnArray) {
    const Vessel& p34 = TheWorld().CreateVessel("P34", "kvt_trs34");
    // If this vessel had another interface version, the rest of the test would prove nothing, so
    // it stops here.
    ASSERT_EQ(p34.iface->Version(), 2);
    const Display& d = Open();
    SetPage(d, 0);
    EXPECT_EQ(Status(d, "ARRAY"), "P34");
    EXPECT_FALSE(TextsOf(DrawDisplay(d), "Closed").empty());
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_G));
    char kstate[256] = {};
    // The vessel is asked directly as well, so the test sees that the command reached it and not
    // only that the display changed its text.
    EXPECT_EQ(p34.callbacks()->clbkConsumeBufferedKey(2301, false, kstate), 2);  // Opening
    EXPECT_FALSE(TextsOf(DrawDisplay(d), "Opening").empty());
}

// Creation and a scenario read keep the deployment answer of a vessel that is no array
// (0: no deployment text), and leave the other answers as they were.
TEST_F(DisplayModeTest, ANonArrayAnswerAtCreationOrReadIsKept) {
    // Reads whatever stands at the place of the deployment text, half a cell in and eight cells
    // down; "" means that nothing is drawn there.
    const auto deployText = [](const Display& d) {
        return TextAt(DrawDisplay(d), static_cast<int>(d.cw / 2), static_cast<int>(8 * d.ch));
    };
    const Vessel& alpha = Array("Alpha");
    const Display& d = Open(0);
    SetPage(d, 0);
    ASSERT_EQ(deployText(d), "Closed");
    // Decoy is created after the display was opened, so Alpha is still the selected array at this
    // point.
    const Vessel& decoy = Fake("Decoy");  // answers 0 to everything
    ReadDisplayStatus(d, {"ARRAY Decoy"});
    EXPECT_EQ(deployText(d), "");
    ReadDisplayStatus(d, {"ARRAY Alpha"});
    ASSERT_EQ(deployText(d), "Closed");
    // With Alpha gone no array is left, and the next opening finds only Decoy to ask.
    TheWorld().DeleteVessel(alpha);
    ClearCalls(decoy);
    Open(1);
    // The 0 ends the questions to Decoy: its sun, attachment and motor answers are not asked for.
    EXPECT_EQ(Calls(decoy), (std::vector<Call>{{2301, false, 0}}));
    EXPECT_EQ(deployText(d), "");
    // "Off" comes from Alpha's earlier sun answer of 1, which the failed search has not touched.
    EXPECT_FALSE(TextsOf(DrawDisplay(d), "Off").empty());
}

// The selection is shared and each creation starts it afresh, so opening the right display also
// takes Beta away from the left one.
TEST_F(DisplayModeTest, OpeningAnotherDisplaySelectsTheFirstArrayOnBoth) {
    Array("Alpha");
    Array("Beta");
    const Display& left = Open(0);
    ASSERT_TRUE(SelectByNameOn(left, "Beta"));
    const Display& right = Open(1);
    EXPECT_EQ(Status(left, "ARRAY"), "Alpha");
    EXPECT_EQ(Status(right, "ARRAY"), "Alpha");
}

TEST_F(DisplayModeTest, TwoDisplaysSharePageAndSelection) {
    Array("Alpha");
    Array("Beta");
    const Display& left = Open(0);
    const Display& right = Open(1);
    SetPage(left, 0);
    ASSERT_TRUE(SelectByNameOn(right, "Beta"));
    EXPECT_EQ(Status(left, "ARRAY"), "Beta");
    // Button 5 is PG on both pages, so the same press leads there and back.
    EXPECT_TRUE(DisplayButton(left, 5, PANEL_MOUSE_LBDOWN));
    EXPECT_EQ(DisplayLabel(right, 0), "SJ+");
    EXPECT_EQ(Status(right, "TRSPG"), "1");
    EXPECT_FALSE(TextsOf(DrawDisplay(right), "Rotate SARJ +").empty());
}

// Creation has selected Alpha before the block is read, and a block without an ARRAY line leaves
// that selection alone.
TEST_F(DisplayModeTest, AScenarioBlockWithOnlyThePageOpensThatPageWithTheFirstArray) {
    Array("Alpha");
    const Display& d = Open();
    ReadDisplayStatus(d, {"TRSPG 1"});
    EXPECT_EQ(Status(d, "TRSPG"), "1");
    EXPECT_EQ(Status(d, "ARRAY"), "Alpha");
    EXPECT_EQ(DisplayLabel(d, 0), "SJ+");
}

// A name with a space is written with a caret, read back with the space, and kept
// with its space in memory.
TEST_F(DisplayModeTest, SpacesAreWrittenAsCaretsAndReadBack) {
    Array("Alpha");
    const Display& d = Open();
    // No vessel has this name. The reader keeps it all the same, so the test needs none.
    ReadDisplayStatus(d, {"ARRAY My^Array", "TRSPG 0"});
    const std::vector<std::string> lines = WriteDisplayStatus(d);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "  ARRAY My^Array");
    EXPECT_EQ(lines[1], "  TRSPG 0");
    Drawing dr = DrawDisplay(d);
    EXPECT_TRUE(HasText(dr, "My Array", static_cast<int>(d.cw / 2), static_cast<int>(4 * d.ch), kYellow));
}

// The written form cannot tell a caret from a space. "A^B" is written as it is, read back as "A B"
// and written as "A^B" again, so only the drawing shows that the name changed.
TEST_F(DisplayModeTest, ACaretInAVesselNameComesBackAsASpace) {
    Array("A^B");
    const Display& d = Open();
    SetPage(d, 0);
    EXPECT_EQ(Status(d, "ARRAY"), "A^B");
    ReadDisplayStatus(d, {"ARRAY A^B"});
    EXPECT_EQ(Status(d, "ARRAY"), "A^B");  // written encoded again
    Drawing dr = DrawDisplay(d);
    EXPECT_TRUE(HasText(dr, "A B", static_cast<int>(d.cw / 2), static_cast<int>(4 * d.ch), kYellow));
}

// One block of lines for the reader, with the ARRAY and TRSPG values the display must write
// afterwards.
struct StatusCase {
    const char* what;
    std::vector<std::string> lines;
    const char* array;
    const char* page;
};

class DisplayStatusReadTest : public DisplayTest, public ::testing::WithParamInterface<StatusCase> {};

// The display starts with First and page 0. A case that expects these two values therefore says
// that its lines changed nothing, or set them back.
TEST_P(DisplayStatusReadTest, ReadsKeysByTheirFirstFiveLetters) {
    Array("First");
    Array("Other");
    const Display& d = Open();
    SetPage(d, 0);
    ReadDisplayStatus(d, GetParam().lines);
    EXPECT_EQ(Status(d, "ARRAY"), GetParam().array) << GetParam().what;
    EXPECT_EQ(Status(d, "TRSPG"), GetParam().page) << GetParam().what;
}

// Keys match by five letters in any case, and the value starts right behind them: "ARRAYX Other"
// selects "X". A number that does not fit an int, such as 99999999999, leaves the page alone,
// while 7 fits and is kept. Lines after END_MFD must have no effect, even where they look like the
// display's own.
INSTANTIATE_TEST_SUITE_P(
    Lines, DisplayStatusReadTest,
    ::testing::Values(StatusCase{"lower case keys", {"array Other", "trspg 1"}, "Other", "1"},
                      StatusCase{"mixed case keys", {"ArRaY Other", "TrSpG 1"}, "Other", "1"},
                      StatusCase{"empty ARRAY value", {"ARRAY", "TRSPG 1"}, "First", "1"},
                      StatusCase{"longer key: the word right after five letters", {"ARRAYX Other"}, "X", "0"},
                      StatusCase{"later line wins", {"ARRAY Other", "ARRAY First", "TRSPG 1", "TRSPG 0"}, "First", "0"},
                      StatusCase{"unreadable page", {"TRSPG x"}, "First", "0"},
                      StatusCase{"page out of int range", {"TRSPG 99999999999"}, "First", "0"},
                      StatusCase{"page outside 0 and 1 kept", {"TRSPG 7"}, "First", "7"},
                      StatusCase{"other lines skipped", {"FOO 1", "AR", ""}, "First", "0"},
                      StatusCase{"unknown vessel stays selected", {"ARRAY Nobody"}, "Nobody", "0"},
                      // The host's reader runs on to a line END: the block's own END_MFD ends it.
                      StatusCase{"a reader that runs past END_MFD: the next display block and the ship list are not read",
                                 {"ARRAY Other", "END_MFD", "", "BEGIN_MFD Right", "TYPE User", "MODE TRSArrayMFD",
                                  "ARRAY First", "TRSPG 1", "END_MFD", "", "BEGIN_SHIPS", "Other:FakeArray",
                                  "TRSPG 1", "END"},
                                 "Other", "0"},
                      StatusCase{"END_MFD in any case", {"TRSPG 1", "end_Mfd", "TRSPG 0", "ARRAY Other"}, "First", "1"},
                      StatusCase{"a line that only begins with END_MFD is no end", {"END_MFDS", "TRSPG 1"}, "First", "1"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return CaseName(info.index, info.param.what); });

TEST_F(DisplayModeTest, ALongArrayWordIsCutAt255Characters) {
    Array("First");
    const Display& d = Open();
    // The last 145 of the 400 characters are dropped; the name is shortened, not refused.
    ReadDisplayStatus(d, {"ARRAY " + std::string(400, 'x')});
    EXPECT_EQ(Status(d, "ARRAY"), std::string(255, 'x'));
}

TEST_F(DisplayModeTest, StoreAndRecallKeepPageAndName) {
    Array("First");
    Array("Second");
    const Display& d = Open();
    ReadDisplayStatus(d, {"ARRAY Second", "TRSPG 1"});
    StoreDisplay(d);
    // Both values are changed after the store, so that only a recall can bring the expected ones
    // back.
    ReadDisplayStatus(d, {"ARRAY First", "TRSPG 0"});
    RecallDisplay(d);
    EXPECT_EQ(Status(d, "ARRAY"), "Second");
    EXPECT_EQ(Status(d, "TRSPG"), "1");
}

TEST_F(DisplayModeTest, AClosedAndReopenedDisplayRecallsTheStoredSelection) {
    Array("First");
    Array("Second");
    const Display& d = Open();
    ASSERT_TRUE(SelectByNameOn(d, "Second"));
    CloseDisplay(0);
    // Opening selects First, as every creation does; the recall that follows must put Second in
    // its place.
    const Display& again = Open(0, true);
    EXPECT_EQ(Status(again, "ARRAY"), "Second");
}

}  // namespace
