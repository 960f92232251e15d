// ArrayPages.cpp - the two pages of the array control display: the key table, one
// button table per page (labels, menu entries, key codes), the page change and the
// drawing of both pages.
#include <array>
#include <cstdio>
#include <cstring>

#include "ArrayControlMFD.h"

namespace {

/// What a display key does.
enum class KeyAction { Command, PageChange, InputBox };

/// One display key: its host key code, its action and, for a command, the key code sent.
struct DisplayKey {
    DWORD key;
    KeyAction action;
    DWORD command;
};

constexpr DisplayKey kDisplayKeys[] = {
    {OAPI_KEY_1, KeyAction::Command, kCommandSarjPlus},
    {OAPI_KEY_2, KeyAction::Command, kCommandSarjStop},
    {OAPI_KEY_3, KeyAction::Command, kCommandSarjMinus},
    {OAPI_KEY_4, KeyAction::Command, kCommandAbBgaPlus},
    {OAPI_KEY_5, KeyAction::Command, kCommandAbBgaStop},
    {OAPI_KEY_6, KeyAction::Command, kCommandAbBgaMinus},
    {OAPI_KEY_7, KeyAction::Command, kCommandCdBgaPlus},
    {OAPI_KEY_8, KeyAction::Command, kCommandCdBgaStop},
    {OAPI_KEY_9, KeyAction::Command, kCommandCdBgaMinus},
    {OAPI_KEY_P, KeyAction::PageChange, 0},
    {OAPI_KEY_G, KeyAction::Command, kCommandDeploy},
    {OAPI_KEY_K, KeyAction::Command, kCommandSunTracking},
    {OAPI_KEY_B, KeyAction::InputBox, 0},
    {OAPI_KEY_N, KeyAction::Command, kCommandGrapple},
    {OAPI_KEY_M, KeyAction::Command, kCommandRelease},
};

/// One button of a page: label (null: none), menu line, selection character and the
/// display key it presses (0: none).
struct PageButton {
    const char* label;
    const char* menuLine;
    char selchar;
    DWORD key;
};

constexpr PageButton kPage0Buttons[] = {
    {"SEL", "Select Array", 'B', OAPI_KEY_B},
    {"DEP", "Send Deploy/Pause/Stow Command", 'G', OAPI_KEY_G},
    {"SUN", "Toggle Auto Sun Tracking On/Off", 'K', OAPI_KEY_K},
    {"GRP", "Grapple Attach Point", 'N', OAPI_KEY_N},
    {"RLS", "Release Attach Point", 'M', OAPI_KEY_M},
    {"PG", "Next Page", 'P', OAPI_KEY_P},
};

constexpr PageButton kPage1Buttons[] = {
    {"SJ+", "Rot SARJ +", '1', OAPI_KEY_1},
    {"SJo", "Rot SARJ Stop", '2', OAPI_KEY_2},
    {"SJ-", "Rot SARJ -", '3', OAPI_KEY_3},
    {nullptr, nullptr, 0, 0},
    {nullptr, nullptr, 0, 0},
    {"PG", "Prev. Page", 'P', OAPI_KEY_P},
    {"AB+", "Rot AB BGA +", '4', OAPI_KEY_4},
    {"ABo", "Rot AB BGA Stop", '5', OAPI_KEY_5},
    {"AB-", "Rot AB BGA -", '6', OAPI_KEY_6},
    {"CD+", "Rot CD BGA +", '7', OAPI_KEY_7},
    {"CDo", "Rot CD BGA Stop", '8', OAPI_KEY_8},
    {"CD-", "Rot CD BGA -", '9', OAPI_KEY_9},
};

/// The host's menu entries of a page's buttons.
template <std::size_t N>
constexpr std::array<MFDBUTTONMENU, N> MenuOf(const PageButton (&buttons)[N]) {
    std::array<MFDBUTTONMENU, N> menu{};
    for (std::size_t i = 0; i < N; ++i) menu[i] = MFDBUTTONMENU{buttons[i].menuLine, nullptr, buttons[i].selchar};
    return menu;
}

constexpr auto kPage0Menu = MenuOf(kPage0Buttons);
constexpr auto kPage1Menu = MenuOf(kPage1Buttons);

constexpr std::size_t kLabelSize = 4;  ///< room for a label: three characters and the terminator

/// The labels of a page's buttons as texts of their own (empty for a button without one).
template <std::size_t N>
struct LabelTexts {
    char text[N][kLabelSize];
};

/// The labels of a page's buttons; a label too long for kLabelSize stops the build.
template <std::size_t N>
constexpr LabelTexts<N> LabelsOf(const PageButton (&buttons)[N]) {
    LabelTexts<N> labels{};
    for (std::size_t i = 0; i < N; ++i) {
        const char* label = buttons[i].label;
        std::size_t k = 0;
        for (; label && label[k] != '\0'; ++k) labels.text[i][k] = label[k];
        labels.text[i][k] = '\0';
    }
    return labels;
}

constexpr auto kPage0Labels = LabelsOf(kPage0Buttons);
constexpr auto kPage1Labels = LabelsOf(kPage1Buttons);
// The host's label call hands out writable text, which the host only reads: these are
// the module's own copies of the labels for it.
auto g_page0Labels = kPage0Labels;
auto g_page1Labels = kPage1Labels;

/// A page's buttons, menu and writable labels.
struct Page {
    const PageButton* buttons;
    const MFDBUTTONMENU* menu;
    int count;
    char (*labels)[kLabelSize];
};

constexpr Page kPages[] = {
    {kPage0Buttons, kPage0Menu.data(), static_cast<int>(kPage0Menu.size()), g_page0Labels.text},
    {kPage1Buttons, kPage1Menu.data(), static_cast<int>(kPage1Menu.size()), g_page1Labels.text},
};

/// The current page, or null for a page value other than 0 or 1.
const Page* CurrentPage() {
    const int page = g_arrayState.page;
    return (page == 0 || page == 1) ? &kPages[page] : nullptr;
}

/// The button of the current page, or null.
const PageButton* CurrentButton(int bt) {
    const Page* page = CurrentPage();
    return (page && bt >= 0 && bt < page->count) ? &page->buttons[bt] : nullptr;
}

// Colours
const COLORREF kGreen = RGB(51, 255, 51);
const COLORREF kGrey = RGB(153, 153, 153);
const COLORREF kYellow = RGB(255, 255, 51);
const COLORREF kDarkRed = RGB(153, 34, 34);

/// A place on the display, in tenths of a character cell: x in cell widths, y in cell
/// heights, from the top left corner.
struct CellPos {
    int x, y;
};

/// A text at its place.
struct PlacedText {
    const char* text;
    CellPos at;
};

/// A text drawn while one of the selected array's answers has a value.
struct AnswerText {
    int ArrayDisplayState::*answer;
    int value;
    const char* text;
    CellPos at;
};

constexpr int kHalfCell = 5;       ///< tenths of a cell: the left column of texts
constexpr int kSunOn = 2;          ///< sun-tracking answer while tracking
constexpr double kKwPerW = 0.001;  ///< kW per W

// Page 0: green headings, grey captions, then in yellow the selected name, the list, the
// total and the selected array's state.
constexpr PlacedText kPage0Headings[] = {
    {"Arrays", {200, 30}},
    {"Total Output", {200, 180}},
};
constexpr PlacedText kPage0Captions[] = {
    {"Select Array", {kHalfCell, 30}},       {"Deploy/Pause/Stow", {kHalfCell, 60}},
    {"Solar Panels", {kHalfCell, 70}},       {"Auto Sun Tracking", {kHalfCell, 95}},
    {"On/Off", {kHalfCell, 105}},            {"Grapple Attachment", {kHalfCell, 134}},
    {"Release Attachment", {kHalfCell, 166}}, {"Next Page", {kHalfCell, 200}},
};
constexpr CellPos kSelectedNameAt = {kHalfCell, 40};
constexpr CellPos kFirstRowAt = {200, 40};  ///< a row's name; its power ends at the right edge
constexpr int kRowStep = 10;                ///< tenths of a cell from one row to the next
constexpr std::size_t kRowNameShown = 9;    ///< most characters of a row's name that are drawn
constexpr CellPos kTotalAt = {200, 190};
constexpr CellPos kDeployAt = {kHalfCell, 80};
constexpr CellPos kSunAt = {kHalfCell, 115};
constexpr AnswerText kPage0StateTexts[] = {
    {&ArrayDisplayState::deployAnswer, 1, "Closed", kDeployAt},
    {&ArrayDisplayState::deployAnswer, 2, "Opening", kDeployAt},
    {&ArrayDisplayState::deployAnswer, 3, "Open", kDeployAt},
    {&ArrayDisplayState::deployAnswer, 4, "Closing", kDeployAt},
    {&ArrayDisplayState::deployAnswer, 5, "Opening Paused", kDeployAt},
    {&ArrayDisplayState::deployAnswer, 6, "Closing Paused", kDeployAt},
    {&ArrayDisplayState::sunAnswer, 1, "Off", kSunAt},
    {&ArrayDisplayState::sunAnswer, kSunOn, "On", kSunAt},
    {&ArrayDisplayState::attachAnswer, 1, "Released", {kHalfCell, 176}},  // under "Release Attachment"
    {&ArrayDisplayState::attachAnswer, 2, "Attached", {kHalfCell, 144}},  // under "Grapple Attachment"
};

// Page 1: the nine joint captions, each marked by one motor answer; "AUTO" while tracking.
constexpr PlacedText kPage1PrevPage = {"Prev.Page", {kHalfCell, 200}};
constexpr PlacedText kPage1Auto = {"AUTO", {170, 20}};
constexpr AnswerText kMotorCaptions[] = {
    {&ArrayDisplayState::sarjAnswer, 2, "Rotate SARJ +", {kHalfCell, 30}},
    {&ArrayDisplayState::sarjAnswer, 1, "Stop SARJ", {kHalfCell, 60}},
    {&ArrayDisplayState::sarjAnswer, 3, "Rotate SARJ -", {kHalfCell, 95}},
    {&ArrayDisplayState::abBgaAnswer, 2, "Rotate AB BGA +", {220, 30}},
    {&ArrayDisplayState::abBgaAnswer, 1, "Stop AB BGA", {260, 60}},
    {&ArrayDisplayState::abBgaAnswer, 3, "Rotate AB BGA -", {220, 95}},
    {&ArrayDisplayState::cdBgaAnswer, 2, "Rotate CD BGA +", {220, 134}},
    {&ArrayDisplayState::cdBgaAnswer, 1, "Stop CD BGA", {260, 166}},
    {&ArrayDisplayState::cdBgaAnswer, 3, "Rotate CD BGA -", {220, 200}},
};

/// Tenths of a cell as whole pixels, truncated.
int Tenths(int tenths, DWORD cell) { return static_cast<int>(static_cast<long>(tenths) * static_cast<long>(cell) / 10); }

/// The display's character cell and width, pixels.
struct Cell {
    DWORD w, h;
    DWORD displayWidth;
    int X(const CellPos& p) const { return Tenths(p.x, w); }
    int Y(const CellPos& p) const { return Tenths(p.y, h); }
    /// Width of n characters, pixels.
    long long Width(std::size_t n) const { return static_cast<long long>(n) * w; }
    /// x of a text of n characters that ends at the right edge (the power column's place).
    int RightAligned(std::size_t n) const { return static_cast<int>(static_cast<long long>(displayWidth) - Width(n)); }
    /// x of a text of n characters at a place, kept inside the right edge: at its place,
    /// or right-aligned to the edge when it would pass it there (the host's cell leaves
    /// some displays fewer cells across than the places assume).
    int XInside(const CellPos& p, std::size_t n) const {
        const int x = X(p);
        return x + Width(n) > static_cast<long long>(displayWidth) ? RightAligned(n) : x;
    }
};

/// Draws at most n characters of a text with its top left corner at a place.
void PutText(HDC hDC, const Cell& cell, const CellPos& at, const char* text, std::size_t n) {
    TextOutA(hDC, cell.X(at), cell.Y(at), text, static_cast<int>(n));
}

/// Draws a whole fixed text (a heading, caption or state, the total) at its place, kept
/// inside the right edge.
void PutInside(HDC hDC, const Cell& cell, const CellPos& at, const char* text) {
    const std::size_t n = std::strlen(text);
    TextOutA(hDC, cell.XInside(at, n), cell.Y(at), text, static_cast<int>(n));
}

/// Draws a placed text.
void PutInside(HDC hDC, const Cell& cell, const PlacedText& t) { PutInside(hDC, cell, t.at, t.text); }

/// The characters of a list row's name that are drawn: at most kRowNameShown, and no
/// more than end a cell before the row's power text, which starts at powerX.
std::size_t RowNameShown(const Cell& cell, std::size_t length, int powerX) {
    std::size_t n = length < kRowNameShown ? length : kRowNameShown;
    if (cell.w == 0) return n;
    const long long room = (static_cast<long long>(powerX) - cell.X(kFirstRowAt)) / cell.w - 1;
    if (room < 0) return 0;
    return static_cast<long long>(n) > room ? static_cast<std::size_t>(room) : n;
}

}  // namespace

bool ArrayControlMFD::ConsumeKeyBuffered(DWORD key) {
    for (const DisplayKey& k : kDisplayKeys) {
        if (k.key != key) continue;
        switch (k.action) {
        case KeyAction::Command: SendArrayCommand(k.command); break;
        case KeyAction::PageChange: ChangePage(); break;
        case KeyAction::InputBox: OpenInputBox(); break;
        }
        return true;
    }
    return false;
}

bool ArrayControlMFD::ConsumeButton(int bt, int event) {
    if (!(event & PANEL_MOUSE_LBDOWN)) return false;
    const PageButton* button = CurrentButton(bt);
    return button ? ConsumeKeyBuffered(button->key) : false;
}

char* ArrayControlMFD::ButtonLabel(int bt) {
    const PageButton* button = CurrentButton(bt);
    return button && button->label ? CurrentPage()->labels[bt] : nullptr;
}

int ArrayControlMFD::ButtonMenu(const MFDBUTTONMENU** menu) const {
    const Page* page = CurrentPage();
    if (!page) return 0;
    if (menu) *menu = page->menu;
    return page->count;
}

void ArrayControlMFD::ChangePage() {
    if (g_arrayState.page == 0 || g_arrayState.page == 1) g_arrayState.page = 1 - g_arrayState.page;
    RefreshAllDisplays();
    StoreStatus();
}

void ArrayControlMFD::RefreshButtonsAndDisplay() {
    InvalidateButtons();
    InvalidateDisplay();
}

void ArrayControlMFD::Update(HDC hDC) {
    RefreshArrayList();
    SelectDefaultFont(hDC, 0);
    Title(hDC, "TRSArrayMFD");
    if (g_arrayState.page == 0) {
        DrawPage0(hDC);
    } else if (g_arrayState.page == 1) {
        DrawPage1(hDC);
    }
}

void ArrayControlMFD::DrawPage0(HDC hDC) const {
    const ArrayDisplayState& s = g_arrayState;
    const Cell cell{cw, ch, W};

    SelectDefaultFont(hDC, 0);
    SetTextColor(hDC, kGreen);
    for (const PlacedText& t : kPage0Headings) PutInside(hDC, cell, t);

    HPEN pen = CreatePen(PS_SOLID, 1, kGreen);
    HGDIOBJ previous = SelectObject(hDC, pen);
    MoveToEx(hDC, static_cast<int>(W / 2), 0, nullptr);
    LineTo(hDC, static_cast<int>(W / 2), static_cast<int>(H));
    SelectObject(hDC, previous);
    DeleteObject(pen);

    SetTextColor(hDC, kGrey);
    for (const PlacedText& t : kPage0Captions) PutInside(hDC, cell, t);

    SetTextColor(hDC, kYellow);
    PutText(hDC, cell, kSelectedNameAt, s.selectedName, std::strlen(s.selectedName));

    char text[64];
    double total = 0.0;
    for (int k = 0; k < kArrayRows; ++k) {
        const ArrayRow& row = s.rows[k];
        total += row.power;
        const std::size_t length = std::strlen(row.name);
        if (length < 2) continue;
        const CellPos at = {kFirstRowAt.x, kFirstRowAt.y + kRowStep * k};
        const int n = std::snprintf(text, sizeof text, "%0.3f kW", row.power * kKwPerW);
        const std::size_t shown = n < static_cast<int>(sizeof text) ? static_cast<std::size_t>(n) : sizeof text - 1;
        const int powerX = cell.RightAligned(shown);
        PutText(hDC, cell, at, row.name, RowNameShown(cell, length, powerX));
        TextOutA(hDC, powerX, cell.Y(at), text, static_cast<int>(shown));
    }
    std::snprintf(text, sizeof text, "%0.3f kW", total * kKwPerW);
    PutInside(hDC, cell, kTotalAt, text);

    for (const AnswerText& t : kPage0StateTexts) {
        if (s.*t.answer == t.value) PutInside(hDC, cell, t.at, t.text);
    }
}

void ArrayControlMFD::DrawPage1(HDC hDC) const {
    const ArrayDisplayState& s = g_arrayState;
    const Cell cell{cw, ch, W};
    SelectDefaultFont(hDC, 0);
    SetTextColor(hDC, kGrey);
    PutInside(hDC, cell, kPage1PrevPage);

    const bool tracking = s.sunAnswer == kSunOn;
    if (tracking) SetTextColor(hDC, kDarkRed);
    for (const AnswerText& c : kMotorCaptions) {
        if (!tracking) SetTextColor(hDC, s.*c.answer == c.value ? kYellow : kGrey);
        PutInside(hDC, cell, c.at, c.text);
    }
    if (tracking) {
        SetTextColor(hDC, kYellow);
        PutInside(hDC, cell, kPage1Auto);
    }
}
