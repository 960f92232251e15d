// DisplayTestKit.cpp - the fixture of the display tests.
#include "DisplayTestKit.h"

#include <sstream>

using namespace hostsim;

namespace displaytest {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

// The index in front keeps names apart when two descriptions differ only in characters that become
// "_". CaseName(3, "page 0") gives "3_page_0".
std::string CaseName(std::size_t index, const std::string& description) {
    std::string name = std::to_string(index) + "_";
    for (char c : description) {
        // Plain ASCII ranges give the same answer in every locale.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name;
}

void DisplayTest::SetUp() {
    World& w = TheWorld();
    w.Clear();
    w.SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {TRUSS_CLASS_DIR}});
    w.LoadPlugin(kMode);
    // Open passes *cockpit on, so the vessel has to exist before the first display is opened.
    cockpit = &w.CreateVessel("Cockpit", "PlainVessel");
    // Every test starts on page 0, with page 0 stored, whatever an earlier test left.
    SetPage(Open(kResetSlot), 0);
    // The reset display must not stay open: one test fills all 64 places the module has for
    // displays.
    CloseDisplay(kResetSlot);
    CancelInputBox();
}

void DisplayTest::TearDown() { TheWorld().Clear(); }

const Vessel& DisplayTest::Fake(const std::string& name, std::initializer_list<std::pair<DWORD, int>> answers) {
    const Vessel& v = TheWorld().CreateVessel(name, "FakeArray");
    SetAnswers(v, answers);
    return v;
}

const Vessel& DisplayTest::Array(const std::string& name, int power, int deployAnswer) {
    return Fake(name, {{2300, power}, {2301, deployAnswer}, {2302, 1}, {2306, 1}, {2303, 1}, {2304, 1}, {2305, 1}});
}

// The answers go in as text lines such as "ANSWER 2301 3". Of two entries for one code the later
// one stands, which the state text tests rely on.
void DisplayTest::SetAnswers(const Vessel& v, std::initializer_list<std::pair<DWORD, int>> answers) {
    std::vector<std::string> lines;
    for (const auto& a : answers) lines.push_back("ANSWER " + std::to_string(a.first) + " " + std::to_string(a.second));
    TheWorld().LoadVesselLines(v, lines);
}

// A saved line "CALL 2301 0 0" becomes {2301, false, 0}. Lines with another key word, or with
// fewer than three readable numbers after it, are passed over.
std::vector<Call> DisplayTest::Calls(const Vessel& v, bool clear) {
    std::vector<Call> calls;
    for (const std::string& line : TheWorld().SavedLines(v)) {
        std::istringstream in(line);
        std::string key;
        Call c{};
        int down = 0;
        if (in >> key && key == "CALL" && in >> c.code >> down >> c.held) {
            c.down = down != 0;
            calls.push_back(c);
        }
    }
    if (clear) ClearCalls(v);
    return calls;
}

Call DisplayTest::LastCall(const Vessel& v) {
    const std::vector<Call> calls = Calls(v);
    return calls.empty() ? Call{0, false, -1} : calls.back();
}

void DisplayTest::ClearCalls(const Vessel& v) { TheWorld().LoadVesselLines(v, {"CLEAR"}); }

const Display& DisplayTest::Open(int slot, bool recall) { return OpenDisplay(slot, kMode, *cockpit, kWidth, kHeight, recall); }

const Display& DisplayTest::OpenSquare(DWORD size, int slot) {
    return OpenDisplay(slot, kMode, *cockpit, size, size, false);
}

std::string DisplayTest::Status(const Display& d, const std::string& key) {
    for (const std::string& line : WriteDisplayStatus(d)) {
        std::istringstream in(line);
        std::string k;
        if (in >> k && k == key) {
            std::string value;
            // The value runs to the end of the line, inner spaces included. A key without a value
            // gives "", the same as a missing key.
            std::getline(in >> std::ws, value);
            return value;
        }
    }
    return "";
}

bool DisplayTest::SelectByNameOn(const Display& d, const std::string& name) {
    if (!DisplayKey(d, OAPI_KEY_B)) return false;
    return AnswerInputBox(name);
}

// The reader takes any int, so a test can also set pages the PG key never reaches, such as 2 or 7.
// The stored page stays as it was.
void DisplayTest::SetPage(const Display& d, int page) { ReadDisplayStatus(d, {"TRSPG " + std::to_string(page)}); }

// The items are copies, so the result may outlive a drawing passed as a temporary.
std::vector<DrawItem> TextsOf(const Drawing& d, const std::string& text) {
    std::vector<DrawItem> found;
    for (const DrawItem& item : d.items) {
        if (item.kind == DrawItem::Kind::Text && item.text == text) found.push_back(item);
    }
    return found;
}

bool HasText(const Drawing& d, const std::string& text, int x, int y, COLORREF color) {
    for (const DrawItem& item : TextsOf(d, text)) {
        if (item.x == x && item.y == y && item.color == color) return true;
    }
    return false;
}

std::string TextAt(const Drawing& d, int x, int y) {
    std::string text;
    for (const DrawItem& item : d.items) {
        // The loop runs on after a match, so a later text at the same place replaces the earlier
        // one.
        if (item.kind == DrawItem::Kind::Text && item.x == x && item.y == y) text = item.text;
    }
    return text;
}

}  // namespace displaytest
