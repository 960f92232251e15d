// DiscoveryTest.cpp - the array list and its power, the selected array's answers, the
// selection by name through the input box, and the commands.
#include <cstring>

#include "DisplayTestKit.h"

using namespace hostsim;
using namespace displaytest;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

// Reads the array list back from a drawing by position. The helpers compute pixel positions from
// the display's own cell size and cut them to whole pixels, so they work at different display
// sizes but depend on the column and row numbers of the page's layout.
class ArrayDiscoveryTest : public DisplayTest {
protected:
    /// The texts drawn in the list column (x = 20 cw) on rows 0 to 9, in row order.
    std::vector<std::string> RowNames(const Display& d, const Drawing& dr) {
        std::vector<std::string> names;
        // The list starts on text row 4, so its ten rows are text rows 4 to 13.
        for (int k = 0; k < 10; ++k) {
            std::string t = TextAt(dr, static_cast<int>(20 * d.cw), static_cast<int>((4 + k) * d.ch));
            // Rows without text are left out, so an index into the result is not a row number, and
            // a gap between two names would not show.
            if (!t.empty()) names.push_back(t);
        }
        return names;
    }
    // The text of the total, which stands in the same column as the names but on text row 19,
    // below the last list row.
    std::string Total(const Display& d, const Drawing& dr) {
        return TextAt(dr, static_cast<int>(20 * d.cw), static_cast<int>(19 * d.ch));
    }
};

// Adds up 1000 + 2000 + 4000 W, then takes Beta away between two drawings of the same open
// display. The second drawing has to scan the vessels afresh to come to 5.000 kW.
TEST_F(ArrayDiscoveryTest, AnArrayThatLeavesIsNoLongerListedOrSummed) {
    Array("Alpha", 1000);
    const Vessel& beta = Array("Beta", 2000);
    Array("Gamma", 4000);
    const Display& d = Open();
    SetPage(d, 0);
    Drawing before = DrawDisplay(d);
    EXPECT_EQ(RowNames(d, before), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Total(d, before), "7.000 kW");
    // The reference beta must not be used after this.
    TheWorld().DeleteVessel(beta);
    Drawing after = DrawDisplay(d);
    EXPECT_EQ(RowNames(d, after), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(Total(d, after), "5.000 kW");
    // The new total reads 5.000 kW, so a text of 2.000 kW could only be a leftover of Beta's own
    // row.
    EXPECT_TRUE(TextsOf(after, "2.000 kW").empty());
}

// At 384 pixels nine characters still end a cell before a power of eight.
TEST_F(ArrayDiscoveryTest, RowsShowNineCharactersAndSkipOneCharacterNames) {
    Array("TwelveChars!", 1000);
    Array("X", 2000);
    const Display& d = OpenSquare(384);
    SetPage(d, 0);
    Drawing dr = DrawDisplay(d);
    EXPECT_EQ(RowNames(d, dr), (std::vector<std::string>{"TwelveCha"}));
    // X has no name in the list, yet its 2000 W are part of the sum.
    EXPECT_EQ(Total(d, dr), "3.000 kW");
}

// At the host's cell a display is 36.6 to 38.5 cells wide: a row's name is shortened to
// end a cell before its power, which ends at the right edge.
TEST_F(ArrayDiscoveryTest, ARowNameEndsACellBeforeItsPower) {
    // The names start at cell 20. At 256 pixels the display is 36.6 cells wide and "12.345 kW"
    // takes 9, so the power starts at 27.6, the name must end by 26.6, and 6 of its characters
    // fit: "NineCh". One more digit of power costs the name one more character.
    struct Case {
        DWORD size;
        const char* name;
        int power;          ///< W
        const char* shown;  ///< the name as drawn
    } cases[] = {
        {256, "NineChars", 12345, "NineCh"},   // 9 characters of power from 27.6 cells
        {256, "TenCharsAb", 123456, "TenCh"},  // 10 from 26.6
        {256, "P6", 65559, "P6"},
        {384, "NineChars", 12345, "NineChar"},
        {385, "NineChars", 1000, "NineChars"},
        {512, "NineChars", 12345, "NineCh"},
        {1024, "NineChars", 12345, "NineCh"},
    };
    // Each case creates one vessel and one display and removes both at its end, so the list holds
    // a single row and the next case can open display 3 at another size.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.size));
        const Vessel& v = Array(c.name, c.power);
        const Display& d = OpenSquare(c.size, 3);
        SetPage(d, 0);
        const Drawing dr = DrawDisplay(d);
        ASSERT_EQ(RowNames(d, dr), (std::vector<std::string>{c.shown}));
        const DrawItem name = TextsOf(dr, c.shown).at(0);
        // If no power text is found this stays at -1 and the comparison below fails, instead of
        // passing unnoticed.
        int powerX = -1;  // the power text on the name's row
        for (const DrawItem& item : dr.items)
            if (item.kind == DrawItem::Kind::Text && item.y == name.y && item.x > name.x) powerX = item.x;
        // At least one whole cell, in pixels, must stay free between the end of the name and the
        // start of the power.
        EXPECT_LE(name.x + static_cast<int>(std::strlen(c.shown) * d.cw), powerX - static_cast<int>(d.cw));
        CloseDisplay(3);
        TheWorld().DeleteVessel(v);
    }
}

TEST_F(ArrayDiscoveryTest, PowerIsRightAlignedInCells) {
    Array("Alpha", 12345);
    const Display& d = Open();
    SetPage(d, 0);
    Drawing dr = DrawDisplay(d);
    // "12.345 kW" has nine characters, so it starts nine cells left of the display's right edge.
    // Its row is text row 4, the first of the list.
    EXPECT_TRUE(HasText(dr, "12.345 kW", static_cast<int>(kWidth - 9 * d.cw), static_cast<int>(4 * d.ch), kYellow));
}

TEST_F(ArrayDiscoveryTest, OnlyTenArraysAreListedButTheEleventhCanBeSelected) {
    // The names run from Arr0 to Arr11, so the one selected below is the twelfth, two past the end
    // of the list.
    for (int i = 0; i < 12; ++i) Array("Arr" + std::to_string(i), 1000);
    const Display& d = Open();
    SetPage(d, 0);
    ASSERT_TRUE(SelectByNameOn(d, "Arr11"));
    Drawing dr = DrawDisplay(d);
    EXPECT_EQ(RowNames(d, dr).size(), 10u);
    EXPECT_EQ(RowNames(d, dr).back(), "Arr9");
    // Twelve arrays of 1000 W each would give 12.000 kW: the total covers the ten listed rows
    // only.
    EXPECT_EQ(Total(d, dr), "10.000 kW");
    // The scan still refreshes the answers of a selected array beyond the tenth row.
    SetAnswers(*TheWorld().FindVessel("Arr11"), {{2301, 5}});
    EXPECT_FALSE(TextsOf(DrawDisplay(d), "Opening Paused").empty());
}

TEST_F(ArrayDiscoveryTest, TheScanMatchesTheSelectedNameIgnoringCase) {
    Array("First");
    const Vessel& mixed = Array("MixedCase");
    const Display& d = Open();
    // No vessel has this exact spelling, so the answer set below can reach the drawing only if the
    // scan ignores case.
    ReadDisplayStatus(d, {"ARRAY mixedcase"});
    SetAnswers(mixed, {{2301, 4}});
    EXPECT_FALSE(TextsOf(DrawDisplay(d), "Closing").empty());
}

TEST_F(ArrayDiscoveryTest, TheScanQueriesOnlyWhatItNeeds) {
    const Vessel& other = Array("Other");
    const Vessel& chosen = Array("Chosen");
    const Display& d = Open();
    ReadDisplayStatus(d, {"ARRAY Chosen"});
    // Drops the calls recorded while the display was opened and its status read, so that the lists
    // below hold one drawing's queries alone.
    ClearCalls(other);
    ClearCalls(chosen);
    DrawDisplay(d);
    EXPECT_EQ(Calls(other), (std::vector<Call>{{2301, false, 0}, {2300, false, 0}}));
    // The selected array first gets the same two queries as the others and then six for its own
    // answers, so 2301 is asked twice. The comparison is exact: a query added, dropped or moved in
    // the scan changes this list.
    EXPECT_EQ(Calls(chosen), (std::vector<Call>{{2301, false, 0},
                                                 {2300, false, 0},
                                                 {2301, false, 0},
                                                 {2302, false, 0},
                                                 {2306, false, 0},
                                                 {2303, false, 0},
                                                 {2304, false, 0},
                                                 {2305, false, 0}}));
}

// The display hands every query the same key-state buffer: one that a segment wrote
// into is cleared again before the next query, the same segment's or another's.
TEST_F(ArrayDiscoveryTest, AQueryThatPressesKeysInTheKeyStateLeavesNoneHeldForTheNext) {
    const Vessel& scribbler = Array("Scribbler");
    const Vessel& next = Array("Next");
    const Display& d = Open();
    // Loaded only once the display is open, so the writing into the key state starts with the
    // drawings below.
    TheWorld().LoadVesselLines(scribbler, {"SCRIBBLE"});
    ClearCalls(scribbler);
    ClearCalls(next);
    // Two drawings are needed: the first has queries that follow the Scribbler's own, and the
    // second starts with whatever the last query of the first left in the buffer.
    DrawDisplay(d);
    DrawDisplay(d);
    for (const Vessel* v : {&scribbler, &next}) {
        const std::vector<Call> calls = Calls(*v);
        // Without a recorded call the loop below would check nothing and still pass.
        ASSERT_FALSE(calls.empty());
        for (const Call& c : calls) EXPECT_EQ(c.held, 0) << v->name << " query " << c.code;
    }
}

// A name of 40 characters: taken whole at creation, refreshed by the scan, commanded.
TEST_F(ArrayDiscoveryTest, ALongNameIsSelectedRefreshedAndCommandedWhole) {
    const std::string longName = "Starboard-Truss-Solar-Array-Segment-No-4";
    ASSERT_EQ(longName.size(), 40u);
    const Vessel& v = Array(longName, 3000);
    const Display& d = Open();
    SetPage(d, 0);
    EXPECT_EQ(Status(d, "ARRAY"), longName);
    SetAnswers(v, {{2301, 2}});
    Drawing dr = DrawDisplay(d);
    EXPECT_FALSE(TextsOf(dr, "Opening").empty());
    // At 256 pixels seven characters end a cell before "3.000 kW".
    EXPECT_EQ(RowNames(d, dr), (std::vector<std::string>{longName.substr(0, 7)}));
    // Drops the scan's queries, so that the last call can only come from the key press.
    ClearCalls(v);
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_G));
    EXPECT_EQ(LastCall(v), (Call{OAPI_KEY_G, true, 0}));
}

TEST_F(ArrayDiscoveryTest, NamesThatShareTheirFirstTwentyCharactersAreTold) {
    // The stem is exactly 20 characters long and the names first differ at character 22, so a
    // comparison cut off at 20 would take one array for the other.
    const std::string stem = "Twenty-Characters-Ab";
    const Vessel& first = Array(stem + "-One");
    const Vessel& second = Array(stem + "-Two");
    const Display& d = Open();
    ReadDisplayStatus(d, {"ARRAY " + stem + "-One"});
    // The two answers are drawn as different words, 3 as "Open" and 4 as "Closing", which tells
    // whose answer the display took.
    SetAnswers(first, {{2301, 3}});
    SetAnswers(second, {{2301, 4}});
    Drawing dr = DrawDisplay(d);
    EXPECT_FALSE(TextsOf(dr, "Open").empty());
    EXPECT_TRUE(TextsOf(dr, "Closing").empty());
}

TEST_F(ArrayDiscoveryTest, TheInputBoxAsksForAnArrayName) {
    Array("Alpha");
    const Display& d = Open();
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_B));
    const InputBox& box = TheInputBox();
    EXPECT_TRUE(box.open);
    EXPECT_EQ(box.title, "Enter Array Name");
    // The box starts empty although Alpha is already selected.
    EXPECT_EQ(box.initial, "");
    EXPECT_EQ(box.vislen, 30);
}

// One answer to the input box: the text typed, whether it is accepted, and the name selected
// afterwards. A refused text leaves Alpha, which the display selected when it was created.
struct SelectCase {
    const char* text;
    bool taken;
    const char* selected;
};

class ArraySelectByNameTest : public DisplayTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(ArraySelectByNameTest, SelectsOnlyArraySegments) {
    Array("Alpha");
    Array("Beta");
    Fake("NotAnArray");
    TheWorld().CreateVessel("Plain2", "PlainVessel");
    const Display& d = Open();
    // Counted from here, so redraws asked for while opening do not matter.
    const int redrawsBefore = d.invalidateDisplayCount;
    EXPECT_EQ(SelectByNameOn(d, GetParam().text), GetParam().taken) << GetParam().text;
    EXPECT_EQ(Status(d, "ARRAY"), GetParam().selected) << GetParam().text;
    // Compares two truth values: an accepted name must ask for a redraw, and a refused one must
    // not.
    EXPECT_EQ(d.invalidateDisplayCount > redrawsBefore, GetParam().taken) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Names, ArraySelectByNameTest,
                         ::testing::Values(SelectCase{"Beta", true, "Beta"}, SelectCase{"Nobody", false, "Alpha"},
                                           SelectCase{"NotAnArray", false, "Alpha"},
                                           SelectCase{"Plain2", false, "Alpha"}, SelectCase{"", false, "Alpha"}),
                         [](const ::testing::TestParamInfo<SelectCase>& info) {
                             // The empty text gets words in its place, as a test's name needs
                             // something readable to show for it.
                             const std::string text = info.param.text;
                             return CaseName(info.index, text.empty() ? "an empty name" : text);
                         });

TEST_F(ArrayDiscoveryTest, ASelectionStoresTheStatus) {
    Array("Alpha");
    Array("Beta");
    const Display& d = Open();
    ASSERT_TRUE(SelectByNameOn(d, "Beta"));
    // Puts Alpha into the live state only. The recall then brings Beta back, which shows that the
    // selection itself had stored its status.
    ReadDisplayStatus(d, {"ARRAY Alpha"});
    RecallDisplay(d);
    EXPECT_EQ(Status(d, "ARRAY"), "Beta");
}

// The box answers after its display has closed: the selection still happens, in the
// shared state and its stored copy, and nothing is called on the closed display.
TEST_F(ArrayDiscoveryTest, AnAnswerAfterTheDisplayClosedStillSelects) {
    Array("Alpha");
    Array("Beta");
    const Display& d = Open(0);
    ASSERT_TRUE(DisplayKey(d, OAPI_KEY_B));
    CloseDisplay(0);
    EXPECT_TRUE(AnswerInputBox("Beta"));
    const Display& again = Open(0, true);  // creation selects Alpha; the recall brings Beta back
    EXPECT_EQ(Status(again, "ARRAY"), "Beta");
}

TEST_F(ArrayDiscoveryTest, AnAnswerAfterTheDisplayClosedWithANonArrayChangesNothing) {
    Array("Alpha");
    const Display& d = Open(0);
    ASSERT_TRUE(DisplayKey(d, OAPI_KEY_B));
    CloseDisplay(0);
    EXPECT_FALSE(AnswerInputBox("Nobody"));
    const Display& again = Open(0, true);
    // Creation selects Alpha by itself, so what this proves is that "Nobody" did not get into the
    // stored copy that the recall reads.
    EXPECT_EQ(Status(again, "ARRAY"), "Alpha");
}

TEST_F(ArrayDiscoveryTest, AnAnswerGoesToTheDisplayThatAskedWhileOthersStayOpen) {
    Array("Alpha");
    Array("Beta");
    const Display& left = Open(0);
    const Display& right = Open(1);
    ASSERT_TRUE(DisplayKey(left, OAPI_KEY_B));
    // Both counts are taken after the key press, so only redraws caused by the answer are
    // compared.
    const int leftBefore = left.invalidateDisplayCount;
    const int rightBefore = right.invalidateDisplayCount;
    EXPECT_TRUE(AnswerInputBox("Beta"));
    EXPECT_GT(left.invalidateDisplayCount, leftBefore);
    EXPECT_EQ(right.invalidateDisplayCount, rightBefore);
}

// A key pressed on the display and the code that the selected segment must receive for it.
struct CommandCase {
    DWORD displayKey;
    DWORD sent;
};

class ArrayCommandTest : public DisplayTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ArrayCommandTest, EachCommandKeySendsItsCodeDownWithNoKeyHeld) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 0);
    ClearCalls(v);
    const int redrawsBefore = d.invalidateDisplayCount;
    EXPECT_TRUE(DisplayKey(d, GetParam().displayKey));
    // Exactly two calls: the query 2301, with down false, finds out whether the vessel is still an
    // array, and only then does the command follow, with down true.
    EXPECT_EQ(Calls(v), (std::vector<Call>{{2301, false, 0}, {GetParam().sent, true, 0}}));
    EXPECT_EQ(d.invalidateDisplayCount, redrawsBefore + 1);
}

// The letters are passed on under their own key codes, but the digits are translated: 1 to 3
// become 79 to 81, 4 to 6 become 75 to 77, and 7 to 9 become 71 to 73. The codes are written as
// plain numbers, so a changed translation fails here.
INSTANTIATE_TEST_SUITE_P(Keys, ArrayCommandTest,
                         ::testing::Values(CommandCase{OAPI_KEY_G, 34}, CommandCase{OAPI_KEY_K, 37},
                                           CommandCase{OAPI_KEY_N, 49}, CommandCase{OAPI_KEY_M, 50},
                                           CommandCase{OAPI_KEY_1, 79}, CommandCase{OAPI_KEY_2, 80},
                                           CommandCase{OAPI_KEY_3, 81}, CommandCase{OAPI_KEY_4, 75},
                                           CommandCase{OAPI_KEY_5, 76}, CommandCase{OAPI_KEY_6, 77},
                                           CommandCase{OAPI_KEY_7, 71}, CommandCase{OAPI_KEY_8, 72},
                                           CommandCase{OAPI_KEY_9, 73}),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             return CaseName(info.index, "key " + std::to_string(info.param.displayKey) + " sends " +
                                                             std::to_string(info.param.sent));
                         });

TEST_F(ArrayDiscoveryTest, CommandsToADeletedVesselDoNothingAndKeepTheAnswers) {
    Array("Alpha");
    const Vessel& beta = Fake("Beta", {{2301, 3}, {2302, 2}, {2306, 2}});
    const Display& d = Open();
    SetPage(d, 0);
    ASSERT_TRUE(SelectByNameOn(d, "Beta"));
    // This drawing fetches Beta's three answers while it still exists. Without it the display
    // would have nothing to keep for the checks at the end.
    DrawDisplay(d);
    TheWorld().DeleteVessel(beta);
    const int redrawsBefore = d.invalidateDisplayCount;
    for (DWORD key : {OAPI_KEY_G, OAPI_KEY_K, OAPI_KEY_N, OAPI_KEY_M, OAPI_KEY_1, OAPI_KEY_5, OAPI_KEY_9}) {
        // The display still takes the key as its own, even though there is no vessel to send a
        // command to.
        EXPECT_TRUE(DisplayKey(d, key));
    }
    EXPECT_EQ(d.invalidateDisplayCount, redrawsBefore);
    // This drawing scans again and finds no Beta, so the texts checked below come from the answers
    // fetched before the deletion.
    Drawing dr = DrawDisplay(d);
    EXPECT_FALSE(TextsOf(dr, "Open").empty());
    EXPECT_FALSE(TextsOf(dr, "On").empty());
    EXPECT_FALSE(TextsOf(dr, "Attached").empty());
}

// Reading a status takes over the name without checking the vessel, unlike the input box, so a
// vessel that is no array can end up selected. The check before each command has to stop it there.
TEST_F(ArrayDiscoveryTest, CommandsNeverReachANonArrayCarryingTheName) {
    Array("Alpha");
    const Vessel& fake = Fake("Decoy");
    const Display& d = Open();
    ReadDisplayStatus(d, {"ARRAY Decoy"});
    ClearCalls(fake);
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_G));
    // The query 2301 arrives, and as the vessel does not answer it like an array, no command
    // follows.
    EXPECT_EQ(Calls(fake), (std::vector<Call>{{2301, false, 0}}));
}

}  // namespace
