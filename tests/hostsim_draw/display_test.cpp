// display_test.cpp - displays opened through a mode's message callback (the TestMFD
// plug-in): the open and close order, keys, buttons, labels, menu, drawing, status,
// scenario blocks and the input box.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hostsim/host/display.h"

namespace hostsim {
namespace {

// Opens displays for a plug-in's display mode, drives them as the host would, and compares two
// records: what the host functions return and a text log the plug-in keeps of the calls it gets.
// The fixture finds the plug-in's test hooks by symbol name and makes one vessel for the displays
// to look from. Reading the log empties it, so each expected log covers just the calls since the
// previous read, and a bare Events() discards setup noise. The helpers near the end pull text
// positions out of an SVG picture so that a label can be matched with its caption by place.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        World& w = TheWorld();
        w.Clear();
        w.SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}});
        const Module& m = w.LoadPlugin("TestMFD");
        take_ = reinterpret_cast<const char* (*)()>(dlsym(m.handle, "testmfdTakeEvents"));
        auto reset = reinterpret_cast<void (*)()>(dlsym(m.handle, "testmfdReset"));
        answerOpenEx_ = reinterpret_cast<void (*)(bool)>(dlsym(m.handle, "testmfdAnswerOpenEx"));
        // dlsym gives null for a missing symbol. The fatal assertion ends SetUp before reset is
        // called through such a pointer, and gtest then skips the test body.
        ASSERT_TRUE(take_ && reset && answerOpenEx_);
        // The log and the open-answer switch live in the loaded plug-in, not in the fixture, so
        // they outlast a test. One test below turns the switch on and never turns it off.
        reset();
        deck_ = &w.CreateVessel("Deck", "PlainVessel");
    }
    void TearDown() override {
        // Displays are closed while the vessel they point to still exists. The vessel belongs to
        // the world, and the fixture keeps just its address.
        CloseAllDisplays(false);
        TheWorld().Clear();
    }
    /// The calls the display mode logged since the last look.
    std::string Events() { return take_(); }

    const Vessel* deck_ = nullptr;
    const char* (*take_)() = nullptr;
    void (*answerOpenEx_)(bool) = nullptr;  ///< whether the mode makes its displays on OAPI_MSG_MFD_OPENEDEX
};

TEST_F(DisplayTest, OpenAndCloseInTheHostsOrder) {
    // The mode is found whatever the case of its name, but the display reports the registered
    // spelling. The slot name "left" is slot 0.
    const Display& d = OpenDisplay(ParseSlot("left"), "testmfd", *deck_, 380, 240);
    EXPECT_EQ(d.mode, "TestMFD");
    EXPECT_EQ(d.cw, 6u);
    EXPECT_EQ(d.ch, 10u);
    // The extended message goes first. Left unanswered, it is followed by the plain open message,
    // and recall comes once the display has been made.
    EXPECT_EQ(Events(), "openex 0 380x240 TestMFD key 50 Deck\nopen 0 380x240 Deck\nmade 380x240 cell 6x10\nrecall\n");
    CloseDisplay(0);
    // The state is stored while the display still exists, then the mode hears of the closing, then
    // the display is destroyed.
    EXPECT_EQ(Events(), "store\nclosed 0\ndestroyed\n");
    EXPECT_THROW(GetDisplay(0), Error);

    // The last argument turns off the recall, so this log ends at "made".
    OpenDisplay(3, "TestMFD", *deck_, 256, 256, false);
    EXPECT_EQ(Events(), "openex 3 256x256 TestMFD key 50 Deck\nopen 3 256x256 Deck\nmade 256x256 cell 7x11\n");
}

// The host's default display font: ch = floor(9 H / 200), cw = round(ch x 1229 / 2048),
// whatever the width; at least one pixel each.
TEST_F(DisplayTest, TheFontCellIsTheHostsForTheHeight) {
    // Height 420 gives 18.9, cut to 18, then 10.8, rounded to 11. Heights 384 and 385 both cut to
    // 17. Height 10 gives 0.45, cut to 0, which the minimum raises to 1.
    struct Case {
        DWORD h, cw, ch;
    } cases[] = {
        {256, 7, 11},  {384, 10, 17}, {385, 10, 17},  {512, 14, 23},        {1024, 28, 46},
        {420, 11, 18}, {240, 6, 10},  {24, 1, 1},     {65535, 1770, 2949},  {10, 1, 1},
    };
    for (const Case& c : cases) {
        DWORD cw = 0, ch = 0;
        DisplayFontCell(c.h, cw, ch);
        EXPECT_EQ(cw, c.cw) << "height " << c.h;
        EXPECT_EQ(ch, c.ch) << "height " << c.h;
    }
    // 38 is the narrowest width accepted and 65535 fills 16 bits. The slot is closed in each round
    // because a slot in use refuses another opening.
    for (DWORD w : {38u, 512u, 65535u}) {
        const Display& d = OpenDisplay(5, "TestMFD", *deck_, w, 512);
        EXPECT_EQ(d.cw, 14u) << "width " << w;
        EXPECT_EQ(d.ch, 23u) << "width " << w;
        CloseDisplay(5);
    }
}

TEST_F(DisplayTest, AModeThatAnswersTheExtendedOpenGetsNoSecondMessage) {
    // With the switch on, the mode makes its display on the extended message, so the log goes from
    // "openex" straight to "made" with no "open" between.
    answerOpenEx_(true);
    const Display& d = OpenDisplay(1, "TestMFD", *deck_, 300, 200);
    EXPECT_EQ(Events(), "openex 1 300x200 TestMFD key 50 Deck\nmade 300x200 cell 5x9\nrecall\n");
    EXPECT_EQ(DisplayLabel(d, 0), "CNT");
}

TEST_F(DisplayTest, RefusedOpeningsLeaveNothingOpen) {
    // Slot 1 is taken on purpose for the "slot in use" case. The other cases name a free slot or
    // an impossible one, so each is refused for its own reason.
    OpenDisplay(1, "TestMFD", *deck_);
    Events();
    struct Case {
        int slot;
        const char* mode;
        DWORD w, h;
    } cases[] = {
        {0, "NoSuchMode", 256, 256},  // unknown mode
        {1, "TestMFD", 256, 256},     // slot in use
        {0, "TestMFD", 37, 256},      // narrower than 38 pixels
        {0, "TestMFD", 256, 70000},   // does not fit the open message
        {-1, "TestMFD", 256, 256},    // no such slot
    };
    for (const Case& c : cases) {
        EXPECT_THROW(OpenDisplay(c.slot, c.mode, *deck_, c.w, c.h), Error) << c.mode << " " << c.w;
    }
    EXPECT_EQ(TheWorld().DisplayCount(), 1u);
    // An empty log shows that a refusal comes before the mode is sent a message, so the plug-in
    // has nothing to undo.
    EXPECT_EQ(Events(), "");
    // A slot is a known name in either case or a plain number. A sign, trailing characters, an
    // empty text and 100 are refused.
    for (const char* bad : {"Middle", "-1", "100", "1x", ""}) EXPECT_THROW(ParseSlot(bad), Error) << bad;
    EXPECT_EQ(ParseSlot("RIGHT"), 1);
    EXPECT_EQ(ParseSlot("7"), 7);
    EXPECT_EQ(SlotName(7), "7");
}

TEST_F(DisplayTest, ButtonsLabelsMenuAndKeys) {
    const Display& d = OpenDisplay(0, "TestMFD", *deck_);
    bool none = false;
    EXPECT_EQ(DisplayLabel(d, 0), "CNT");
    EXPECT_EQ(DisplayLabel(d, 1, &none), "SEL");
    EXPECT_FALSE(none);
    // The text alone can't tell a missing label from an empty one, so the optional flag reports
    // it.
    EXPECT_EQ(DisplayLabel(d, 2, &none), "");
    EXPECT_TRUE(none);
    std::vector<MFDBUTTONMENU> menu = DisplayMenu(d);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_STREQ(menu[1].line1, "Select name");
    EXPECT_EQ(menu[1].selchar, 'B');

    // The mode takes the left press and not the right one, so a single press is counted: COUNT is
    // 1 below, and each invalidation counter stands at 1.
    EXPECT_FALSE(DisplayButton(d, 0, PANEL_MOUSE_RBDOWN));
    EXPECT_TRUE(DisplayButton(d, 0, PANEL_MOUSE_LBDOWN));
    EXPECT_FALSE(DisplayKey(d, OAPI_KEY_G));
    EXPECT_EQ(d.invalidateButtonsCount, 1);
    EXPECT_EQ(d.invalidateDisplayCount, 1);
    EXPECT_EQ(WriteDisplayStatus(d), (std::vector<std::string>{"  NAME none", "  COUNT 1"}));
}

TEST_F(DisplayTest, DrawingRecordsTextLineAndALeakedPen) {
    const Display& d = OpenDisplay(0, "TestMFD", *deck_, 380, 240);
    Drawing dr = DrawDisplay(d);
    EXPECT_EQ(dr.surface, Drawing::Surface::Display);
    EXPECT_EQ(dr.cw, 6);
    ASSERT_GE(dr.items.size(), 2u);
    EXPECT_EQ(dr.items[0].kind, DrawItem::Kind::DefaultFont);
    EXPECT_EQ(dr.items[1].kind, DrawItem::Kind::Title);
    EXPECT_EQ(dr.items[1].text, "TestMFD");
    // A text line reads x, y, colour, text. With a 6x10 cell, 6 20 is one cell across and two
    // down. The line drawn below runs down the middle, 380 / 2 = 190.
    EXPECT_EQ(dr.TextLines(), std::vector<std::string>{"6 20 #ffff33 none 0"});
    EXPECT_EQ(dr.LineLines(), std::vector<std::string>{"190 0 190 240 #33ff33"});
    EXPECT_TRUE(dr.leakedPens.empty());
    EXPECT_TRUE(dr.faults.empty());

    // This key makes the mode's next drawing leave a pen undeleted. Pens are numbered from 1
    // within a drawing, so the leaked one is the second of the two made.
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_K));
    Drawing leaky = DrawDisplay(d);
    EXPECT_EQ(leaky.pensMade, 2);
    EXPECT_EQ(leaky.leakedPens, std::vector<int>{2});
    EXPECT_NE(leaky.ToSvg().find(">TestMFD</text>"), std::string::npos);
}

TEST_F(DisplayTest, StatusRoundTripAndStoreRecall) {
    const Display& d = OpenDisplay(0, "TestMFD", *deck_);
    // Blanks around a status line are gone by the time the mode logs it. Writing puts two spaces
    // in front, whatever the indent was on reading.
    ReadDisplayStatus(d, {"  NAME Beta  ", "COUNT 5"});
    EXPECT_EQ(WriteDisplayStatus(d), (std::vector<std::string>{"  NAME Beta", "  COUNT 5"}));
    StoreDisplay(d);
    // Overwrites the state after the store, so that getting Beta and 5 back can come only from the
    // recall.
    ReadDisplayStatus(d, {"NAME Gamma", "COUNT 7"});
    RecallDisplay(d);
    EXPECT_EQ(WriteDisplayStatus(d), (std::vector<std::string>{"  NAME Beta", "  COUNT 5"}));
    EXPECT_EQ(Events(), "openex 0 256x256 TestMFD key 50 Deck\nopen 0 256x256 Deck\nmade 256x256 cell 7x11\nrecall\n"
                        "read NAME Beta\nread COUNT 5\n"
                        "store\nread NAME Gamma\nread COUNT 7\nrecall\n");
}

TEST_F(DisplayTest, InputBoxAnswer) {
    const Display& d = OpenDisplay(0, "TestMFD", *deck_);
    EXPECT_THROW(AnswerInputBox("early"), Error);
    ASSERT_TRUE(DisplayButton(d, 1, PANEL_MOUSE_LBDOWN));
    const InputBox& box = TheInputBox();
    ASSERT_TRUE(box.open);
    EXPECT_EQ(box.title, "Name:");
    EXPECT_EQ(box.initial, "none");
    EXPECT_EQ(box.vislen, 12);
    Events();
    // An empty answer still reaches the mode, which turns it down, yet the box closes. That is why
    // the next answer throws and the box has to be opened again.
    EXPECT_FALSE(AnswerInputBox(""));
    EXPECT_FALSE(TheInputBox().open);
    EXPECT_THROW(AnswerInputBox("again"), Error);
    // The key does the same as button 1, whose menu entry has the selection character B.
    DisplayKey(d, OAPI_KEY_B);
    EXPECT_TRUE(AnswerInputBox("Alpha Two"));
    EXPECT_EQ(Events(), "input  (own data)\nkey 48\ninput Alpha Two (own data)\n");
    EXPECT_EQ(WriteDisplayStatus(d)[0], "  NAME Alpha Two");
}

TEST_F(DisplayTest, ScenarioBlocksWrittenAndOpened) {
    const Display& left = OpenDisplay(0, "TestMFD", *deck_);
    OpenDisplay(5, "TestMFD", *deck_);
    ReadDisplayStatus(left, {"NAME Beta", "COUNT 2"});
    std::vector<std::string> out;
    WriteDisplayBlocks(out);
    const std::vector<std::string> block = {"BEGIN_MFD Left", "  TYPE User", "  MODE TestMFD", "  NAME Beta",
                                            "  COUNT 2",      "END_MFD",     ""};
    // Just the left display was given a status, yet slot 5 writes the same NAME and COUNT: the
    // mode's displays share one state. A block is seven lines with its closing blank, so index 7
    // is the second block's first line.
    std::vector<std::string> both = block;
    both.insert(both.end(), block.begin(), block.end());
    both[7] = "BEGIN_MFD 5";
    EXPECT_EQ(out, both);

    Events();
    CloseAllDisplays(true);
    EXPECT_EQ(Events(), "store\nclosed 0\ndestroyed\nstore\nclosed 5\ndestroyed\n");
    OpenDisplayBlocks({{1, "testmfd", {"NAME Delta", "COUNT 4"}, 12}}, deck_);
    EXPECT_EQ(Events(),
              "openex 1 256x256 TestMFD key 50 Deck\nopen 1 256x256 Deck\nmade 256x256 cell 7x11\nread NAME Delta\nread COUNT 4\n");
    try {
        OpenDisplayBlocks({{2, "Nothing", {}, 40}}, deck_);
        FAIL() << "an unknown mode opened";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("line 40: ", 0), 0u) << e.what();
    }
}

TEST_F(DisplayTest, ScenarioDisplayBlocksAreReadAsTheHostReadsThem) {
    // MODE on the very line after TYPE User; the mode's reader runs on past END_MFD up to a
    // line END (here the first vessel's), each line with its comment cut off and trimmed;
    // the host's own display types are skipped; the displays open for the focus vessel.
    const std::string path = ::testing::TempDir() + "display_blocks.scn";
    auto load = [&](const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the world reads it.
        std::ofstream(path) << text;
        TheWorld().LoadScenario(path);
    };
    // Other stands before Deck in the ship list, so a display opened for the first vessel instead
    // of the focus vessel would show.
    load("BEGIN_FOCUS\n  Ship Deck\nEND_FOCUS\n\n"
         "BEGIN_MFD Left\n  TYPE User\n  MODE testmfd\n  NAME Alpha ; a comment\nEND_MFD\n\n"
         "BEGIN_MFD Right\n  TYPE Orbit\n  PROJ Ship\nEND_MFD\n\n"
         "BEGIN_SHIPS\nOther:PlainVessel\nEND\nDeck:PlainVessel\n  COUNT 3\nEND\nEND_SHIPS\n");
    EXPECT_EQ(TheWorld().DisplayCount(), 1u);
    EXPECT_EQ(Events(), "openex 0 256x256 TestMFD key 50 Deck\nopen 0 256x256 Deck\nmade 256x256 cell 7x11\n"
                        "read NAME Alpha\nread END_MFD\nread \nread BEGIN_MFD Right\nread TYPE Orbit\n"
                        "read PROJ Ship\nread END_MFD\nread \nread BEGIN_SHIPS\nread Other:PlainVessel\n");
    EXPECT_EQ(GetDisplay(0).vessel->name, "Deck");
    CloseAllDisplays(false);

    // Without a line END after it the reader runs to the file's end, a later block's
    // lines included; a TYPE User without its MODE line is refused.
    load("BEGIN_SHIPS\nDeck:PlainVessel\nEND\nEND_SHIPS\n"
         "BEGIN_MFD 2\n  TYPE User\n  MODE TestMFD\nEND_MFD\nBEGIN_HUD\n  COUNT 8\nEND_HUD\n");
    // COUNT 8 comes from the HUD block after END_MFD. NAME Alpha is left from the first load,
    // because this text has no NAME line and the mode's state outlives its displays.
    EXPECT_EQ(WriteDisplayStatus(GetDisplay(2)), (std::vector<std::string>{"  NAME Alpha", "  COUNT 8"}));
    CloseAllDisplays(false);
    try {
        load("BEGIN_SHIPS\nDeck:PlainVessel\nEND\nEND_SHIPS\nBEGIN_MFD Left\n  TYPE User\n\n  MODE TestMFD\nEND_MFD\n");
        FAIL() << "a MODE line after a blank line was taken";
    } catch (const Error& e) {
        // The error gives the line of TYPE User, the sixth of the file, not that of the blank line
        // or of the late MODE.
        EXPECT_EQ(std::string(e.what()), path + ":6: TYPE User needs MODE <name> on the very next line");
    }
    std::remove(path.c_str());
}

TEST_F(DisplayTest, UnregisteringAModeClosesItsDisplaysFirst) {
    OpenDisplay(1, "TestMFD", *deck_);
    // Opened in the order 1, 0 but expected to close as 0, 1: displays close by slot number, not
    // by age.
    OpenDisplay(0, "TestMFD", *deck_);
    Events();
    const int id = TheWorld().MfdModes().at(0).id;
    // An unknown id is refused and closes nothing, so the log checked below holds just the
    // closings of the next call.
    EXPECT_FALSE(oapiUnregisterMFDMode(id + 100));
    EXPECT_TRUE(oapiUnregisterMFDMode(id));
    EXPECT_TRUE(TheWorld().DisplayCount() == 0);
    EXPECT_EQ(Events(), "store\nclosed 0\ndestroyed\nstore\nclosed 1\ndestroyed\n");
    EXPECT_THROW(OpenDisplay(0, "TestMFD", *deck_), Error);
    EXPECT_FALSE(oapiUnregisterMFDMode(id));
    TheWorld().LoadPlugin("TestMFD").initModule(nullptr);  // the mode back for later tests
}

/// A text of an SVG picture: its anchor point, size and characters.
struct SvgTextItem {
    double x = 0, y = 0, size = 0;
    std::string text;
    // Texts of different sizes on one row have different baselines, so rows are compared by their
    // middles. A baseline of 108 at size 10 gives 108 - 8 + 5 = 105.
    double Middle() const { return y - 0.8 * size + size / 2; }  ///< y is the baseline, at 0.8 of the size
};

// Collects the text elements in document order. Each must carry x, y and font-size, since the
// search for an attribute doesn't stop at the end of its tag. Escaped characters stay escaped in
// the result.
std::vector<SvgTextItem> SvgTexts(const std::string& svg) {
    std::vector<SvgTextItem> out;
    for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        SvgTextItem t;
        auto number = [&](const char* name) {
            const std::size_t p = svg.find(name, at);
            return std::stod(svg.substr(p + std::strlen(name)));
        };
        t.x = number(" x=\"");
        t.y = number(" y=\"");
        t.size = number(" font-size=\"");
        const std::size_t open = svg.find('>', at) + 1;
        t.text = svg.substr(open, svg.find("</text>", open) - open);
        out.push_back(t);
    }
    return out;
}

/// The picture's text nearest in height to the text `of`, among those on the left of
/// the display (x below 0) or on its right (x beyond width) other than the numbers.
SvgTextItem Beside(const std::vector<SvgTextItem>& texts, const std::string& of, bool left, double width) {
    const SvgTextItem* caption = nullptr;
    for (const SvgTextItem& t : texts)
        if (t.text == of) caption = &t;
    // A fatal assertion can't be used in a function that returns a value, hence the check and the
    // separate early return.
    EXPECT_TRUE(caption) << of;
    if (!caption) return {};
    const SvgTextItem* best = nullptr;
    for (const SvgTextItem& t : texts) {
        // Skips texts on the wrong side or within the display, and those made of digits alone,
        // which would otherwise compete with the labels as button numbers.
        if ((left ? t.x >= 0 : t.x <= width) || t.text.find_first_not_of("0123456789") == std::string::npos) continue;
        if (!best || std::fabs(t.Middle() - caption->Middle()) < std::fabs(best->Middle() - caption->Middle()))
            best = &t;
    }
    return best ? *best : SvgTextItem{};
}

// The array control display draws each button's caption beside the button; its picture
// shows the button labels in the frame, the same way: each caption's nearest text on
// that side is its button's label, with the button's number further out.
TEST_F(DisplayTest, ButtonLabelsStandBesideTheCaptionsOfTheirButtons) {
    TheWorld().LoadPlugin("TRSArrayMFD");
    const Display& d = OpenDisplay(0, "TRSArrayMFD", *deck_, 420, 420);
    // Labels are asked for anew at each call because they change with the page. Their position in
    // the vector is the button number.
    auto picture = [&] {
        std::vector<std::string> labels;
        for (int bt = 0; bt < kDisplayButtons; ++bt) labels.push_back(DisplayLabel(d, bt));
        return SvgTexts(DrawDisplay(d).ToSvg("caption", labels));
    };
    struct Case {
        const char* caption;
        bool left;
        const char* label;
        const char* number;
    };
    const Case page0[] = {{"Select Array", true, "SEL", "0"},       {"Deploy/Pause/Stow", true, "DEP", "1"},
                          {"Auto Sun Tracking", true, "SUN", "2"},  {"Grapple Attachment", true, "GRP", "3"},
                          {"Release Attachment", true, "RLS", "4"}, {"Next Page", true, "PG", "5"}};
    const Case page1[] = {{"Rotate SARJ +", true, "SJ+", "0"},     {"Stop SARJ", true, "SJo", "1"},
                          {"Prev.Page", true, "PG", "5"},          {"Rotate AB BGA +", false, "AB+", "6"},
                          {"Stop CD BGA", false, "CDo", "10"},     {"Rotate CD BGA -", false, "CD-", "11"}};
    for (const auto& [page, cases] : {std::pair<int, const Case*>{0, page0}, {1, page1}}) {
        // Button 5 is "Next Page" on page 0, so one press leads to page 1 before its picture is
        // taken.
        if (page == 1) DisplayButton(d, 5, PANEL_MOUSE_LBDOWN);
        const std::vector<SvgTextItem> texts = picture();
        // The case tables arrive as bare pointers without their length, so both must hold exactly
        // six entries.
        for (int i = 0; i < 6; ++i) {
            const Case& c = cases[i];
            const SvgTextItem label = Beside(texts, c.caption, c.left, d.w);
            EXPECT_EQ(label.text, c.label) << "page " << page << ": " << c.caption;
            // The number on the same height, nearer the picture's outer edge.
            bool numbered = false;
            // Counts as the button's number if its middle is within 2 units of the label's and it
            // lies further out: smaller x on the left, larger x on the right.
            for (const SvgTextItem& t : texts)
                numbered |= t.text == c.number && std::fabs(t.Middle() - label.Middle()) < 2 &&
                            (c.left ? t.x < label.x : t.x > label.x);
            EXPECT_TRUE(numbered) << "page " << page << ": button " << c.number;
        }
    }
    // Without labels the picture is the display alone.
    EXPECT_NE(DrawDisplay(d).ToSvg().find("viewBox=\"0 0 420 420\""), std::string::npos);
}

}  // namespace
}  // namespace hostsim
