// DisplayTestKit.h - the fixture of the display tests: a world with the display module
// loaded, FakeArray vessels whose answers a test sets, and lookups in drawings.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/host/display.h"
#include "hostsim/host/draw.h"
#include "hostsim/host/world.h"

namespace displaytest {

constexpr const char* kMode = "TRSArrayMFD";
constexpr int kResetSlot = 98;                ///< display slot the fixture uses to reset the shared page
constexpr DWORD kWidth = 256, kHeight = 256;  ///< display size, pixels

const COLORREF kGreen = RGB(51, 255, 51);
const COLORREF kGrey = RGB(153, 153, 153);
const COLORREF kYellow = RGB(255, 255, 51);
const COLORREF kDarkRed = RGB(153, 34, 34);

/// A parametrised case's test name: its index, "_", then a description with each
/// character that is no letter or digit turned into "_" (gtest takes no other), so
/// that a case keeps its name from run to run.
std::string CaseName(std::size_t index, const std::string& description);

/// One recorded key call of a FakeArray vessel.
struct Call {
    DWORD code;
    bool down;
    int held;  ///< key-state bytes with bit 7 set
    bool operator==(const Call& o) const { return code == o.code && down == o.down && held == o.held; }
};

/// A world with the display module loaded, a plain cockpit vessel at index 0 and the
/// shared page at 0.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Creates a FakeArray vessel with answers {code, value}.
    const hostsim::Vessel& Fake(const std::string& name, std::initializer_list<std::pair<DWORD, int>> answers = {});
    /// An array segment with a deployment answer, sun answer 1 and attachment answer 1.
    const hostsim::Vessel& Array(const std::string& name, int power = 0, int deployAnswer = 1);
    /// Sets answers of a FakeArray vessel.
    void SetAnswers(const hostsim::Vessel& v, std::initializer_list<std::pair<DWORD, int>> answers);
    /// The calls a FakeArray vessel recorded; clear: forget them afterwards.
    std::vector<Call> Calls(const hostsim::Vessel& v, bool clear = true);
    /// The last call a FakeArray vessel recorded ({0, false, -1} when none); forgets them all.
    Call LastCall(const hostsim::Vessel& v);
    /// Forgets the recorded calls of a FakeArray vessel.
    void ClearCalls(const hostsim::Vessel& v);
    /// Opens a display of the mode in a slot (no recall unless asked).
    const hostsim::Display& Open(int slot = 0, bool recall = false);
    /// Opens a square display of the mode, size pixels each way, in a slot (no recall).
    const hostsim::Display& OpenSquare(DWORD size, int slot = 0);
    /// The value of the display's line with a key ("" when none).
    std::string Status(const hostsim::Display& d, const std::string& key);
    /// Presses SEL's key on a display and answers the input box with a name.
    bool SelectByNameOn(const hostsim::Display& d, const std::string& name);
    /// Sets the page through the display's status reader.
    void SetPage(const hostsim::Display& d, int page);

    const hostsim::Vessel* cockpit = nullptr;
};

/// The text items of a drawing with a text (all of them, in drawing order).
std::vector<hostsim::DrawItem> TextsOf(const hostsim::Drawing& d, const std::string& text);
/// True when the drawing holds the text at (x, y) in the colour.
bool HasText(const hostsim::Drawing& d, const std::string& text, int x, int y, COLORREF color);
/// The text drawn at (x, y), or "" (the last one when several).
std::string TextAt(const hostsim::Drawing& d, int x, int y);

}  // namespace displaytest
