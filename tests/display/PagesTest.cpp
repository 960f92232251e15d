// PagesTest.cpp - the two pages: labels, menus, buttons and keys, the page change on
// every open display, and the drawing of both pages.
#include <cstring>

#include "DisplayTestKit.h"

using namespace hostsim;
using namespace displaytest;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

class DisplayPagesTest : public DisplayTest {};

// What one button must show. On page 1 an entry of nulls and a 0 stands for a button without a
// function, which still takes a place in the menu.
struct ButtonEntry {
    const char* label;  ///< null: none
    const char* line1;  ///< null: none
    char selchar;
};

// The position in the list is the button number, here and in kPage1. The last member is the key
// that does the same as the button.
const std::vector<ButtonEntry> kPage0 = {
    {"SEL", "Select Array", 'B'},
    {"DEP", "Send Deploy/Pause/Stow Command", 'G'},
    {"SUN", "Toggle Auto Sun Tracking On/Off", 'K'},
    {"GRP", "Grapple Attach Point", 'N'},
    {"RLS", "Release Attach Point", 'M'},
    {"PG", "Next Page", 'P'},
};

// The two empty entries keep PG at number 5, where page 0 has it too. They count in the menu's
// length, which is 12 here against 6 on page 0.
const std::vector<ButtonEntry> kPage1 = {
    {"SJ+", "Rot SARJ +", '1'},      {"SJo", "Rot SARJ Stop", '2'},   {"SJ-", "Rot SARJ -", '3'},
    {nullptr, nullptr, 0},           {nullptr, nullptr, 0},           {"PG", "Prev. Page", 'P'},
    {"AB+", "Rot AB BGA +", '4'},    {"ABo", "Rot AB BGA Stop", '5'}, {"AB-", "Rot AB BGA -", '6'},
    {"CD+", "Rot CD BGA +", '7'},    {"CDo", "Rot CD BGA Stop", '8'}, {"CD-", "Rot CD BGA -", '9'},
};

// Compares the labels and menu of the current page with a table. The failed assertions in here
// leave only this function; the calling test goes on.
void ExpectPage(const Display& d, const std::vector<ButtonEntry>& page) {
    const MFDBUTTONMENU* menu = nullptr;
    ASSERT_EQ(d.mfd->ButtonMenu(&menu), static_cast<int>(page.size()));
    // The loop below indexes the menu, so a null one must end the check first.
    ASSERT_NE(menu, nullptr);
    // A null argument asks for the number of entries alone, and the count must be the same.
    EXPECT_EQ(d.mfd->ButtonMenu(nullptr), static_cast<int>(page.size()));
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char* label = d.mfd->ButtonLabel(static_cast<int>(i));
        if (page[i].label) {
            EXPECT_STREQ(label, page[i].label) << "button " << i;
        } else {
            EXPECT_EQ(label, nullptr) << "button " << i;
        }
        // The entries are packed: their members are read by value, never bound to a reference.
        const char* line1 = menu[i].line1;
        const char* line2 = menu[i].line2;
        const char selchar = menu[i].selchar;
        if (page[i].line1) {
            EXPECT_STREQ(line1, page[i].line1) << "button " << i;
        } else {
            EXPECT_EQ(line1, nullptr) << "button " << i;
        }
        EXPECT_EQ(line2, nullptr) << "button " << i;
        EXPECT_EQ(selchar, page[i].selchar) << "button " << i;
    }
    // The first number past the page and a negative one must both give no label.
    EXPECT_EQ(d.mfd->ButtonLabel(static_cast<int>(page.size())), nullptr);
    EXPECT_EQ(d.mfd->ButtonLabel(-1), nullptr);
}

TEST_F(DisplayPagesTest, EveryLabelAndMenuEntryOfBothPages) {
    const Display& d = Open();
    SetPage(d, 0);
    ExpectPage(d, kPage0);
    SetPage(d, 1);
    ExpectPage(d, kPage1);
}

// One press of a button, with the key code the array must receive and whether the display takes
// the press.
struct ButtonCase {
    int page;
    int button;
    DWORD sent;  ///< 0: nothing is sent
    bool result;
};

class DisplayButtonTest : public DisplayTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(DisplayButtonTest, ALeftPressRunsTheButtonsKey) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, GetParam().page);
    // Opening the display has already put questions to the array, and those calls must not count
    // as the button's.
    ClearCalls(v);
    EXPECT_EQ(DisplayButton(d, GetParam().button, PANEL_MOUSE_LBDOWN), GetParam().result);
    std::vector<Call> calls = Calls(v);
    if (GetParam().sent) {
        ASSERT_FALSE(calls.empty());
        // Only the last call is compared, since state questions to the array may come before the
        // command. The command is a key press with no other key held, hence true and 0.
        EXPECT_EQ(calls.back(), (Call{GetParam().sent, true, 0}));
    } else {
        // A button without a function must not even ask the array for its state.
        EXPECT_TRUE(calls.empty());
    }
}

// Buttons 6 and 11 lie past the six of page 0, 3 and 4 are the gaps of page 1, and 12 and -1 lie
// outside both pages. SEL and PG are left out because they send the array no key; other tests
// press them.
INSTANTIATE_TEST_SUITE_P(
    Buttons, DisplayButtonTest,
    ::testing::Values(ButtonCase{0, 1, 34, true}, ButtonCase{0, 2, 37, true}, ButtonCase{0, 3, 49, true},
                      ButtonCase{0, 4, 50, true}, ButtonCase{0, 6, 0, false}, ButtonCase{0, 11, 0, false},
                      ButtonCase{1, 0, 79, true}, ButtonCase{1, 1, 80, true}, ButtonCase{1, 2, 81, true},
                      ButtonCase{1, 3, 0, false}, ButtonCase{1, 4, 0, false}, ButtonCase{1, 6, 75, true},
                      ButtonCase{1, 7, 76, true}, ButtonCase{1, 8, 77, true}, ButtonCase{1, 9, 71, true},
                      ButtonCase{1, 10, 72, true}, ButtonCase{1, 11, 73, true}, ButtonCase{1, 12, 0, false},
                      ButtonCase{1, -1, 0, false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) {
        const ButtonCase& c = info.param;
        // The first case is named "0_page_0_button_1_sends_34". In "button -1" the minus sign
        // becomes "_" too.
        return CaseName(info.index, "page " + std::to_string(c.page) + " button " + std::to_string(c.button) +
                                        (c.sent ? " sends " + std::to_string(c.sent) : std::string(" sends nothing")));
    });

// DEP shows that no command goes out and PG that the page stays; between them they cover both
// kinds of effect.
TEST_F(DisplayPagesTest, OnlyALeftPressActs) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 0);
    ClearCalls(v);
    for (int event : {PANEL_MOUSE_RBDOWN, PANEL_MOUSE_LBUP, PANEL_MOUSE_LBPRESSED, 0}) {
        EXPECT_FALSE(DisplayButton(d, 1, event)) << event;
    }
    EXPECT_TRUE(Calls(v).empty());
    EXPECT_EQ(Status(d, "TRSPG"), "0");
    EXPECT_FALSE(DisplayButton(d, 5, PANEL_MOUSE_RBDOWN));
    EXPECT_EQ(Status(d, "TRSPG"), "0");
}

// Keys are not bound to the page on show: 1 belongs to page 1's menu and works on page 0 as well.
TEST_F(DisplayPagesTest, Key1OnPage0StillTurnsTheSarj) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 0);
    ClearCalls(v);
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_1));
    EXPECT_EQ(LastCall(v), (Call{OAPI_KEY_NUMPAD1, true, 0}));
}

TEST_F(DisplayPagesTest, UnknownKeysAreNotTaken) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    ClearCalls(v);
    // 71 and 79 are codes the display itself sends to an array, for CD+ and SJ+, and 2300 is a
    // question code. None of them is a key of the display.
    for (DWORD key : {0u, 1u, 11u, 24u, 35u, 47u, 71u, 79u, 255u, 2300u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(DisplayKey(d, key)) << key;
    }
    EXPECT_TRUE(Calls(v).empty());
}

// A page change on one display makes every open display fetch labels and redraw.
TEST_F(DisplayPagesTest, APageChangeRefreshesEveryOpenDisplay) {
    const Display& left = Open(0);
    const Display& right = Open(1);
    SetPage(left, 0);
    // The counters are read after SetPage, so that whatever it adds is not taken for the effect of
    // the key.
    const int leftButtons = left.invalidateButtonsCount, rightButtons = right.invalidateButtonsCount;
    const int leftRedraws = left.invalidateDisplayCount, rightRedraws = right.invalidateDisplayCount;
    EXPECT_TRUE(DisplayKey(left, OAPI_KEY_P));
    // Exactly one more of each: a second refresh for the same page change would fail here.
    EXPECT_EQ(left.invalidateButtonsCount, leftButtons + 1);
    EXPECT_EQ(right.invalidateButtonsCount, rightButtons + 1);
    EXPECT_EQ(left.invalidateDisplayCount, leftRedraws + 1);
    EXPECT_EQ(right.invalidateDisplayCount, rightRedraws + 1);
    EXPECT_EQ(DisplayLabel(right, 1), "SJo");
    // The way back is pressed on the other display, so the change is seen to travel in both
    // directions.
    EXPECT_TRUE(DisplayButton(right, 5, PANEL_MOUSE_LBDOWN));
    EXPECT_EQ(DisplayLabel(left, 1), "DEP");
}

TEST_F(DisplayPagesTest, APageChangeStoresThePage) {
    const Display& d = Open();
    SetPage(d, 0);
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_P));
    // Page 0 is set without being stored. The recall then has to bring back the 1 that the key
    // press stored.
    SetPage(d, 0);
    RecallDisplay(d);
    EXPECT_EQ(Status(d, "TRSPG"), "1");
}

// PG's button has no entry on such a page and is refused, while its key is still taken. The key
// swaps only 0 and 1, so page 2 stays 2.
TEST_F(DisplayPagesTest, APageOutsideZeroAndOneShowsOnlyTheTitleButKeysAct) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 2);
    EXPECT_EQ(d.mfd->ButtonLabel(0), nullptr);
    const MFDBUTTONMENU* menu = nullptr;
    EXPECT_EQ(d.mfd->ButtonMenu(&menu), 0);
    EXPECT_EQ(menu, nullptr);
    EXPECT_FALSE(DisplayButton(d, 1, PANEL_MOUSE_LBDOWN));
    ClearCalls(v);
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_G));
    EXPECT_FALSE(Calls(v).empty());
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_P));
    EXPECT_EQ(Status(d, "TRSPG"), "2");
    Drawing dr = DrawDisplay(d);
    // Setting the default font draws nothing, so the title is all that may be seen.
    for (const DrawItem& item : dr.items) {
        EXPECT_TRUE(item.kind == DrawItem::Kind::Title || item.kind == DrawItem::Kind::DefaultFont)
            << static_cast<int>(item.kind);
    }
    bool title = false;
    for (const DrawItem& item : dr.items) title |= item.kind == DrawItem::Kind::Title && item.text == "TRSArrayMFD";
    EXPECT_TRUE(title);
}

// No array exists here. The headings and captions must be drawn even so, and the total must read
// "0.000 kW".
TEST_F(DisplayPagesTest, Page0DrawsHeadingsCaptionsAndTheOnePen) {
    const Display& d = Open();
    SetPage(d, 0);
    Drawing dr = DrawDisplay(d);
    // The half cell is cut to whole pixels: with the 7-pixel cell of a 256-pixel display it is 3.
    const int cw = static_cast<int>(d.cw), ch = static_cast<int>(d.ch), half = cw / 2;
    EXPECT_TRUE(HasText(dr, "Arrays", 20 * cw, 3 * ch, kGreen));
    EXPECT_TRUE(HasText(dr, "Total Output", 20 * cw, 18 * ch, kGreen));
    EXPECT_TRUE(HasText(dr, "0.000 kW", 20 * cw, 19 * ch, kYellow));
    struct {
        const char* text;
        double y;
    } captions[] = {{"Select Array", 3},        {"Deploy/Pause/Stow", 6},   {"Solar Panels", 7},
                    {"Auto Sun Tracking", 9.5}, {"On/Off", 10.5},           {"Grapple Attachment", 13.4},
                    {"Release Attachment", 16.6}, {"Next Page", 20}};
    for (const auto& c : captions) {
        // A product such as 13.4 * ch may come out a hair below a whole number, and the cast would
        // then lose a pixel. The small addend prevents that.
        EXPECT_TRUE(HasText(dr, c.text, half, static_cast<int>(c.y * ch + 1e-9), kGrey)) << c.text;
    }
    // The pen that is made must be deleted again within the same drawing, with none left over.
    EXPECT_EQ(dr.pensMade, 1);
    EXPECT_EQ(dr.pensDeleted, 1);
    EXPECT_TRUE(dr.leakedPens.empty());
    EXPECT_TRUE(dr.faults.empty());
    int lines = 0;
    for (const DrawItem& item : dr.items) {
        if (item.kind == DrawItem::Kind::PenCreate) {
            EXPECT_EQ(item.color, kGreen);
            EXPECT_EQ(item.width, 1);
            EXPECT_EQ(item.style, PS_SOLID);
        }
        if (item.kind == DrawItem::Kind::Line) {
            ++lines;
            EXPECT_EQ(item.color, kGreen);
            // The line divides the display in the middle, at x 128, and runs over its full height
            // of 256.
            EXPECT_EQ(item.x0, static_cast<int>(kWidth / 2));
            EXPECT_EQ(item.y0, 0);
            EXPECT_EQ(item.x, static_cast<int>(kWidth / 2));
            EXPECT_EQ(item.y, static_cast<int>(kHeight));
        }
    }
    // The checks in the loop say nothing when there is no line, so the number of lines is checked
    // too.
    EXPECT_EQ(lines, 1);
}

// One answer to one question code, and the text it must put on page 0.
struct StateTextCase {
    DWORD code;
    int answer;
    const char* text;  ///< null: nothing drawn
    double y;          ///< cells
};

class DisplayStateTextTest : public DisplayTest, public ::testing::WithParamInterface<StateTextCase> {};

TEST_P(DisplayStateTextTest, DrawsTheStateTextOfAnAnswer) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 0);
    // The sun and attachment answers are first set to 0, which draws no text. The case's own pair
    // comes last and overrides the 0 when it has the same code.
    SetAnswers(v, {{2302, 0}, {2306, 0}, {GetParam().code, GetParam().answer}});
    Drawing dr = DrawDisplay(d);
    const int half = static_cast<int>(d.cw / 2);
    const int y = static_cast<int>(GetParam().y * d.ch + 1e-9);
    if (GetParam().text) {
        EXPECT_TRUE(HasText(dr, GetParam().text, half, y, kYellow)) << GetParam().text;
    } else {
        // The cases without a text belong to codes 2302 and 2306, so these four words are all that
        // could wrongly appear.
        for (const char* t : {"Off", "On", "Released", "Attached"}) EXPECT_TRUE(TextsOf(dr, t).empty()) << t;
    }
}

// Each text stands one cell below its caption: the deployment text at 8 under "Solar Panels" at 7,
// "Attached" at 14.4 under the caption at 13.4. "Attached" and "Released" therefore have different
// rows although one answer chooses between them.
INSTANTIATE_TEST_SUITE_P(
    Answers, DisplayStateTextTest,
    ::testing::Values(StateTextCase{2301, 1, "Closed", 8}, StateTextCase{2301, 2, "Opening", 8},
                      StateTextCase{2301, 3, "Open", 8}, StateTextCase{2301, 4, "Closing", 8},
                      StateTextCase{2301, 5, "Opening Paused", 8}, StateTextCase{2301, 6, "Closing Paused", 8},
                      StateTextCase{2302, 1, "Off", 11.5}, StateTextCase{2302, 2, "On", 11.5},
                      StateTextCase{2302, 3, nullptr, 0}, StateTextCase{2306, 1, "Released", 17.6},
                      StateTextCase{2306, 2, "Attached", 14.4}, StateTextCase{2306, 3, nullptr, 0}),
    [](const ::testing::TestParamInfo<StateTextCase>& info) {
        const StateTextCase& c = info.param;
        return CaseName(info.index, "code " + std::to_string(c.code) + " answer " + std::to_string(c.answer) +
                                        " draws " + (c.text ? c.text : "nothing"));
    });

TEST_F(DisplayPagesTest, ADeploymentAnswerOutsideOneToSixDrawsNothing) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 0);
    // 7 is the first number past the known states; the case of 0 is tested with the display mode.
    SetAnswers(v, {{2301, 7}});
    Drawing dr = DrawDisplay(d);
    EXPECT_EQ(TextAt(dr, static_cast<int>(d.cw / 2), static_cast<int>(8 * d.ch)), "");
}

// The name has 40 characters and at 7 pixels each needs 280, more than the display's 256. It must
// still be handed to the drawing uncut.
TEST_F(DisplayPagesTest, Page0ShowsTheWholeSelectedName) {
    const std::string name = "A-Very-Long-Array-Vessel-Name-Of-Forty-C";
    Array(name);
    const Display& d = Open();
    SetPage(d, 0);
    Drawing dr = DrawDisplay(d);
    EXPECT_TRUE(HasText(dr, name, static_cast<int>(d.cw / 2), static_cast<int>(4 * d.ch), kYellow));
}

// A caption of page 1 and the motor answer that turns it yellow; code says which motor is asked.
struct MotorCaption {
    const char* text;
    int x10, y10;  ///< tenths of a cell
    DWORD code;
    int marked;
};

// For each motor 1 marks the stop caption, 2 the one with + and 3 the one with -. Places are in
// tenths to keep the sums in whole numbers: x 5 is half a cell and y 134 is 13.4 cells.
const MotorCaption kMotorCaptions[] = {
    {"Rotate SARJ +", 5, 30, 2303, 2},     {"Stop SARJ", 5, 60, 2303, 1},
    {"Rotate SARJ -", 5, 95, 2303, 3},     {"Rotate AB BGA +", 220, 30, 2304, 2},
    {"Stop AB BGA", 260, 60, 2304, 1},     {"Rotate AB BGA -", 220, 95, 2304, 3},
    {"Rotate CD BGA +", 220, 134, 2305, 2}, {"Stop CD BGA", 260, 166, 2305, 1},
    {"Rotate CD BGA -", 220, 200, 2305, 3},
};

/// Where a caption stands: at its place, or ending at the right edge when it would pass it there.
int CaptionX(const Display& d, const MotorCaption& c) {
    // With 7-pixel cells "Rotate AB BGA +" would start at 220 * 7 / 10 = 154 and, being 105 wide,
    // end at 259. That passes 256, so it starts at 151 instead. A caption that ends exactly at the
    // edge stays where it is.
    const int x = static_cast<int>(c.x10 * d.cw / 10);
    const int width = static_cast<int>(std::strlen(c.text) * d.cw);
    return x + width > static_cast<int>(d.w) ? static_cast<int>(d.w) - width : x;
}

/// Draws page 1 with the given motor answers and sun answer, and checks each caption's colour.
void ExpectCaptions(const Display& d, const Drawing& dr, int sarj, int ab, int cd, bool tracking) {
    for (const MotorCaption& c : kMotorCaptions) {
        // An answer outside 1 to 3 equals no mark, and all three captions of that motor are then
        // expected in grey.
        const int answer = c.code == 2303 ? sarj : c.code == 2304 ? ab : cd;
        // Sun tracking comes before the motor's answer: while it is on, the caption of a running
        // motor is dark red like the rest.
        const COLORREF colour = tracking ? kDarkRed : answer == c.marked ? kYellow : kGrey;
        EXPECT_TRUE(HasText(dr, c.text, CaptionX(d, c), static_cast<int>(c.y10 * d.ch / 10), colour))
            << c.text << " sarj " << sarj << " ab " << ab << " cd " << cd;
    }
}

// The host's cell leaves a 256-pixel display 36.6 cells wide: the gimbal captions at 22
// and 26 cells would pass its right edge and end at it instead; at 384 pixels (38.4
// cells) they stand at their places.
TEST_F(DisplayPagesTest, Page1CaptionsThatWouldPassTheRightEdgeEndAtIt) {
    Array("Alpha");
    struct Case {
        DWORD size;
        // At 256 pixels the two texts start at 151 and 179, at 512 at 302 and 358. In both sizes
        // they would otherwise end a few pixels past the edge.
        int plusX, stopX;  ///< x of "Rotate AB BGA +" and "Stop AB BGA", pixels
    } cases[] = {{256, 256 - 15 * 7, 256 - 11 * 7}, {384, 220, 260}, {512, 512 - 15 * 14, 512 - 11 * 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Display& d = OpenSquare(c.size, 3);
        SetPage(d, 1);
        const Drawing dr = DrawDisplay(d);
        // Array gives each motor the answer 1, so the stop caption is the yellow one and the
        // turning captions are grey.
        EXPECT_TRUE(HasText(dr, "Rotate AB BGA +", c.plusX, static_cast<int>(3 * d.ch), kGrey));
        EXPECT_TRUE(HasText(dr, "Stop AB BGA", c.stopX, static_cast<int>(6 * d.ch), kYellow));
        // The SARJ captions stand at the left and never reach the edge, so their place must not
        // move.
        EXPECT_TRUE(HasText(dr, "Rotate SARJ +", static_cast<int>(d.cw / 2), static_cast<int>(3 * d.ch), kGrey));
        // Slot 3 is used again for the next size, so the display is closed first.
        CloseDisplay(3);
    }
}

/// A text's box on the display: x0 <= x < x1, y0 <= y < y1, pixels (one cell high).
struct TextBox {
    std::string text;
    // The far edges are outside the box, so two texts that only touch do not count as overlapping.
    long long x0, y0, x1, y1;
};

/// The boxes of every text of a drawing in a display's cell.
std::vector<TextBox> TextBoxes(const Display& d, const Drawing& dr) {
    std::vector<TextBox> boxes;
    for (const DrawItem& i : dr.items) {
        if (i.kind != DrawItem::Kind::Text) continue;
        // Each character takes one full cell: a text of 11 characters is 77 pixels wide with
        // 7-pixel cells.
        boxes.push_back({i.text, i.x, i.y, i.x + static_cast<long long>(i.text.size()) * d.cw, i.y + static_cast<long long>(d.ch)});
    }
    return boxes;
}

/// The display sizes users have.
class DisplayLayoutTest : public DisplayTest, public ::testing::WithParamInterface<DWORD> {};

// At the host's cell every text stays whole inside the display and apart from every other,
// on both pages, in every state, with ten listed arrays whose names are too long and whose
// powers take nine and ten characters.
TEST_P(DisplayLayoutTest, NoTextPassesTheEdgeOrOverlapsAnother) {
    // The powers alternate between 65559 and 123456, which gives "65.559 kW" with nine characters
    // and "123.456 kW" with ten.
    for (int k = 0; k < 10; ++k) Array("SegmentNo" + std::to_string(k), k % 2 ? 123456 : 65559);
    // SegmentNo0 was created first, so opening the display selects it and its answers decide the
    // state texts.
    const Vessel& selected = *TheWorld().FindVessel("SegmentNo0");
    const Display& d = OpenSquare(GetParam());
    struct State {
        int page, deploy, sun, attach;
    } states[] = {{0, 6, 1, 2}, {0, 5, 2, 1}, {1, 3, 1, 1}, {1, 3, 2, 1}};
    for (const State& st : states) {
        SCOPED_TRACE("page " + std::to_string(st.page) + " deploy " + std::to_string(st.deploy) + " sun " +
                     std::to_string(st.sun));
        SetAnswers(selected, {{2301, st.deploy}, {2302, st.sun}, {2306, st.attach}, {2303, 2}, {2304, 1}, {2305, 3}});
        SetPage(d, st.page);
        const std::vector<TextBox> boxes = TextBoxes(d, DrawDisplay(d));
        // With few texts or none the checks below would pass without testing anything. On page 1
        // the ten are the nine motor captions and "Prev.Page".
        ASSERT_GE(boxes.size(), st.page == 0 ? 33u : 10u);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const TextBox& a = boxes[i];
            EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= d.w && a.y1 <= d.h)
                << "\"" << a.text << "\" at " << a.x0 << " " << a.y0 << " passes the edge";
            // Starting at i + 1 compares each pair once and no box with itself.
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const TextBox& b = boxes[j];
                // Two boxes overlap only when they share pixels both across and down; texts in the
                // same row or column are fine as long as they are apart.
                EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                    << "\"" << a.text << "\" overlaps \"" << b.text << "\"";
            }
        }
    }
}

// The sizes differ from one another, so the number alone serves as the name of the case.
INSTANTIATE_TEST_SUITE_P(Sizes, DisplayLayoutTest, ::testing::Values(256, 384, 385, 512, 1024),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return std::to_string(info.param); });

TEST_F(DisplayPagesTest, Page1MarksTheWayEachMotorRuns) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 1);
    // Each row holds the SARJ, AB and CD answers. The three motors get different values so that a
    // mix-up shows, and 0 and 4 must mark nothing: the last row leaves "Rotate CD BGA +" as the
    // only yellow motor caption.
    const int cases[][3] = {{1, 1, 1}, {2, 3, 1}, {3, 2, 2}, {0, 3, 3}, {4, 0, 2}};
    for (const auto& c : cases) {
        SetAnswers(v, {{2302, 1}, {2303, c[0]}, {2304, c[1]}, {2305, c[2]}});
        Drawing dr = DrawDisplay(d);
        ExpectCaptions(d, dr, c[0], c[1], c[2], false);
        EXPECT_TRUE(TextsOf(dr, "AUTO").empty());
        EXPECT_TRUE(HasText(dr, "Prev.Page", static_cast<int>(d.cw / 2), static_cast<int>(20 * d.ch), kGrey));
        // The dividing line belongs to page 0, so page 1 needs no pen.
        EXPECT_EQ(dr.pensMade, 0);
    }
}

TEST_F(DisplayPagesTest, Page1IsDarkRedWithAutoWhileTracking) {
    const Vessel& v = Array("Alpha");
    const Display& d = Open();
    SetPage(d, 1);
    // Each motor gets an answer that would mark one of its captions in yellow if tracking were
    // off.
    SetAnswers(v, {{2302, 2}, {2303, 2}, {2304, 3}, {2305, 1}});
    Drawing dr = DrawDisplay(d);
    ExpectCaptions(d, dr, 2, 3, 1, true);
    EXPECT_TRUE(HasText(dr, "AUTO", static_cast<int>(17 * d.cw), static_cast<int>(2 * d.ch), kYellow));
    // The joint keys still send their commands.
    ClearCalls(v);
    EXPECT_TRUE(DisplayButton(d, 6, PANEL_MOUSE_LBDOWN));
    // Button 6 is AB+. The dark red is a matter of colour only and does not lock the button.
    EXPECT_EQ(LastCall(v), (Call{OAPI_KEY_NUMPAD4, true, 0}));
}

TEST_F(DisplayPagesTest, ASelectedP6HasNoSarjMark) {
    const Vessel& p6 = Fake("P6", {{2301, 3}, {2302, 1}, {2306, 1}, {2304, 1}, {2305, 2}});  // 2303 unanswered
    const Display& d = Open();
    SetPage(d, 1);
    Drawing dr = DrawDisplay(d);
    // The missing answer counts as 0, so none of the three SARJ captions is yellow while the other
    // two motors keep their marks.
    ExpectCaptions(d, dr, 0, 1, 2, false);
    ClearCalls(p6);
    // The command goes out even to an array that gives no SARJ answer; the display does not hold
    // it back.
    EXPECT_TRUE(DisplayKey(d, OAPI_KEY_1));
    EXPECT_EQ(LastCall(p6), (Call{OAPI_KEY_NUMPAD1, true, 0}));
}

}  // namespace
