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

constexpr DisplayKey DISPLAY_KEYS[] = {
    {OAPI_KEY_1, KeyAction::Command, OAPI_KEY_NUMPAD1},
    {OAPI_KEY_2, KeyAction::Command, OAPI_KEY_NUMPAD2},
    {OAPI_KEY_3, KeyAction::Command, OAPI_KEY_NUMPAD3},
    {OAPI_KEY_4, KeyAction::Command, OAPI_KEY_NUMPAD4},
    {OAPI_KEY_5, KeyAction::Command, OAPI_KEY_NUMPAD5},
    {OAPI_KEY_6, KeyAction::Command, OAPI_KEY_NUMPAD6},
    {OAPI_KEY_7, KeyAction::Command, OAPI_KEY_NUMPAD7},
    {OAPI_KEY_8, KeyAction::Command, OAPI_KEY_NUMPAD8},
    {OAPI_KEY_9, KeyAction::Command, OAPI_KEY_NUMPAD9},
    {OAPI_KEY_P, KeyAction::PageChange, 0},
    {OAPI_KEY_G, KeyAction::Command, OAPI_KEY_G},
    {OAPI_KEY_K, KeyAction::Command, OAPI_KEY_K},
    {OAPI_KEY_B, KeyAction::InputBox, 0},
    {OAPI_KEY_N, KeyAction::Command, OAPI_KEY_N},
    {OAPI_KEY_M, KeyAction::Command, OAPI_KEY_M},
};

/// One button of a page: label (null: none), menu line, selection character and the
/// display key it presses (0: none).
struct PageButton {
    const char* label;
    const char* menuLine;
    char selchar;
    DWORD key;
};

constexpr PageButton PAGE0_BUTTONS[] = {
    {"SEL", "Select Array", 'B', OAPI_KEY_B},
    {"DEP", "Send Deploy/Pause/Stow Command", 'G', OAPI_KEY_G},
    {"SUN", "Toggle Auto Sun Tracking On/Off", 'K', OAPI_KEY_K},
    {"GRP", "Grapple Attach Point", 'N', OAPI_KEY_N},
    {"RLS", "Release Attach Point", 'M', OAPI_KEY_M},
    {"PG", "Next Page", 'P', OAPI_KEY_P},
};

constexpr PageButton PAGE1_BUTTONS[] = {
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

constexpr auto PAGE0_MENU = MenuOf(PAGE0_BUTTONS);
constexpr auto PAGE1_MENU = MenuOf(PAGE1_BUTTONS);

constexpr std::size_t LABEL_SIZE = 4;  ///< room for a label: three characters and the terminator

/// The labels of a page's buttons as texts of their own (empty for a button without one).
template <std::size_t N>
struct LabelTexts {
    char text[N][LABEL_SIZE];
};

/// The labels of a page's buttons; a label too long for LABEL_SIZE stops the build.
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

constexpr auto PAGE0_LABELS = LabelsOf(PAGE0_BUTTONS);
constexpr auto PAGE1_LABELS = LabelsOf(PAGE1_BUTTONS);
// The host's label call hands out writable text, which the host only reads: these are
// the module's own copies of the labels for it.
auto g_page0Labels = PAGE0_LABELS;
auto g_page1Labels = PAGE1_LABELS;

/// A page's buttons, menu and writable labels.
struct Page {
    const PageButton* buttons;
    const MFDBUTTONMENU* menu;
    int count;
    char (*labels)[LABEL_SIZE];
};

constexpr Page PAGES[] = {
    {PAGE0_BUTTONS, PAGE0_MENU.data(), static_cast<int>(PAGE0_MENU.size()), g_page0Labels.text},
    {PAGE1_BUTTONS, PAGE1_MENU.data(), static_cast<int>(PAGE1_MENU.size()), g_page1Labels.text},
};

/// The current page, or null for a page value other than 0 or 1.
const Page* CurrentPage() {
    const int page = g_arrayState.page;
    return (page == 0 || page == 1) ? &PAGES[page] : nullptr;
}

/// The button of the current page, or null.
const PageButton* CurrentButton(int bt) {
    const Page* page = CurrentPage();
    return (page && bt >= 0 && bt < page->count) ? &page->buttons[bt] : nullptr;
}

// Colours
const COLORREF GREEN = RGB(51, 255, 51);
const COLORREF GREY = RGB(153, 153, 153);
const COLORREF YELLOW = RGB(255, 255, 51);
const COLORREF DARK_RED = RGB(153, 34, 34);

/// A position in tenths of a character cell, truncated to whole pixels.
int Tenths(int tenths, DWORD cell) { return static_cast<int>(static_cast<long>(tenths) * static_cast<long>(cell) / 10); }

/// Draws a whole text with its top left corner at (x, y), pixels.
void PutText(HDC hDC, int x, int y, const char* text) { TextOutA(hDC, x, y, text, static_cast<int>(std::strlen(text))); }

/// A grey caption of page 0 at half a cell from the left edge.
struct Caption {
    const char* text;
    int y;  ///< tenths of a cell
};

constexpr Caption PAGE0_CAPTIONS[] = {
    {"Select Array", 30},      {"Deploy/Pause/Stow", 60}, {"Solar Panels", 70},
    {"Auto Sun Tracking", 95}, {"On/Off", 105},           {"Grapple Attachment", 134},
    {"Release Attachment", 166}, {"Next Page", 200},
};

constexpr int HALF_CELL = 5;     ///< tenths of a cell
constexpr int LIST_X = 200;      ///< x of the list, its headings and the total, tenths of a cell
constexpr int LIST_Y = 40;       ///< y of the first row, tenths of a cell
constexpr int ROW_NAME_SHOWN = 9;  ///< characters of a row's name that are drawn
constexpr double KW_PER_W = 0.001;  ///< kW per W

/// Texts of the deployment answers 1 to 6.
constexpr const char* DEPLOY_TEXTS[] = {"Closed", "Opening", "Open", "Closing", "Opening Paused", "Closing Paused"};

/// One motor caption of page 1 and the motor answer that marks it.
struct MotorCaption {
    const char* text;
    int x, y;  ///< tenths of a cell
    int ArrayDisplayState::*answer;
    int marked;
};

constexpr MotorCaption MOTOR_CAPTIONS[] = {
    {"Rotate SARJ +", 5, 30, &ArrayDisplayState::sarjAnswer, 2},
    {"Stop SARJ", 5, 60, &ArrayDisplayState::sarjAnswer, 1},
    {"Rotate SARJ -", 5, 95, &ArrayDisplayState::sarjAnswer, 3},
    {"Rotate AB BGA +", 220, 30, &ArrayDisplayState::abBgaAnswer, 2},
    {"Stop AB BGA", 260, 60, &ArrayDisplayState::abBgaAnswer, 1},
    {"Rotate AB BGA -", 220, 95, &ArrayDisplayState::abBgaAnswer, 3},
    {"Rotate CD BGA +", 220, 134, &ArrayDisplayState::cdBgaAnswer, 2},
    {"Stop CD BGA", 260, 166, &ArrayDisplayState::cdBgaAnswer, 1},
    {"Rotate CD BGA -", 220, 200, &ArrayDisplayState::cdBgaAnswer, 3},
};

constexpr int SUN_ON = 2;  ///< sun-tracking answer while tracking

}  // namespace

bool ArrayControlMFD::ConsumeKeyBuffered(DWORD key) {
    for (const DisplayKey& k : DISPLAY_KEYS) {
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
    const int half = Tenths(HALF_CELL, cw);
    const int listX = Tenths(LIST_X, cw);

    SelectDefaultFont(hDC, 0);
    SetTextColor(hDC, GREEN);
    PutText(hDC, listX, Tenths(30, ch), "Arrays");
    PutText(hDC, listX, Tenths(180, ch), "Total Output");

    HPEN pen = CreatePen(PS_SOLID, 1, GREEN);
    HGDIOBJ previous = SelectObject(hDC, pen);
    MoveToEx(hDC, static_cast<int>(W / 2), 0, nullptr);
    LineTo(hDC, static_cast<int>(W / 2), static_cast<int>(H));
    SelectObject(hDC, previous);
    DeleteObject(pen);

    SetTextColor(hDC, GREY);
    for (const Caption& c : PAGE0_CAPTIONS) PutText(hDC, half, Tenths(c.y, ch), c.text);

    SetTextColor(hDC, YELLOW);
    PutText(hDC, half, Tenths(40, ch), s.selectedName);

    char text[64];
    double total = 0.0;
    for (int k = 0; k < ARRAY_ROWS; ++k) {
        const ArrayRow& row = s.rows[k];
        total += row.power;
        const std::size_t length = std::strlen(row.name);
        if (length < 2) continue;
        const int y = Tenths(LIST_Y + 10 * k, ch);
        TextOutA(hDC, listX, y, row.name, static_cast<int>(length < ROW_NAME_SHOWN ? length : ROW_NAME_SHOWN));
        const int n = std::snprintf(text, sizeof text, "%0.3f kW", row.power * KW_PER_W);
        const int shown = n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1;
        TextOutA(hDC, static_cast<int>(W) - shown * static_cast<int>(cw), y, text, shown);
    }
    std::snprintf(text, sizeof text, "%0.3f kW", total * KW_PER_W);
    PutText(hDC, listX, Tenths(190, ch), text);

    if (s.deployAnswer >= 1 && s.deployAnswer <= 6) PutText(hDC, half, Tenths(80, ch), DEPLOY_TEXTS[s.deployAnswer - 1]);
    if (s.sunAnswer == 1) PutText(hDC, half, Tenths(115, ch), "Off");
    if (s.sunAnswer == SUN_ON) PutText(hDC, half, Tenths(115, ch), "On");
    if (s.attachAnswer == 1) PutText(hDC, half, Tenths(176, ch), "Released");
    if (s.attachAnswer == 2) PutText(hDC, half, Tenths(144, ch), "Attached");
}

void ArrayControlMFD::DrawPage1(HDC hDC) const {
    const ArrayDisplayState& s = g_arrayState;
    SelectDefaultFont(hDC, 0);
    SetTextColor(hDC, GREY);
    PutText(hDC, Tenths(HALF_CELL, cw), Tenths(200, ch), "Prev.Page");

    const bool tracking = s.sunAnswer == SUN_ON;
    if (tracking) SetTextColor(hDC, DARK_RED);
    for (const MotorCaption& c : MOTOR_CAPTIONS) {
        if (!tracking) SetTextColor(hDC, s.*c.answer == c.marked ? YELLOW : GREY);
        PutText(hDC, Tenths(c.x, cw), Tenths(c.y, ch), c.text);
    }
    if (tracking) {
        SetTextColor(hDC, YELLOW);
        PutText(hDC, Tenths(170, cw), Tenths(20, ch), "AUTO");
    }
}
