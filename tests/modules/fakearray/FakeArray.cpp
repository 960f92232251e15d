// FakeArray.cpp - a test vessel (class FakeArray) that answers key codes with values a
// test sets and records every clbkConsumeBufferedKey call it gets.
//
// Scenario lines it reads: "ANSWER <code> <value>" sets the answer to a code (codes
// without one answer 0); "CLEAR" forgets the recorded calls; "SCRIBBLE" makes it press
// every key in the key state it is handed, after counting them, on each later call. It writes its answers back
// as "ANSWER" lines, then one "CALL <code> <down 0|1> <held keys>" line per recorded
// call, where held keys counts the key-state bytes with bit 7 set.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Orbitersdk.h"

namespace {

/// Reads a decimal long from text, advancing it; false when there is none.
bool ReadLong(const char*& text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    text = end;
    return true;
}

/// One recorded key call.
struct KeyCall {
    DWORD code;
    bool down;
    int held;
};

/// The test vessel.
class FakeArray final : public VESSEL2 {
public:
    FakeArray(OBJHANDLE hVessel, int fmodel) : VESSEL2(hVessel, fmodel) {}

    void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            if (!ReadOwnLine(line)) ParseScenarioLineEx(line, status);
        }
    }

    void clbkSaveState(FILEHANDLE scn) override {
        VESSEL2::clbkSaveState(scn);
        char text[64];
        char answerKey[] = "ANSWER", callKey[] = "CALL";
        for (const auto& a : answers_) {
            std::snprintf(text, sizeof text, "%lu %d", static_cast<unsigned long>(a.first), a.second);
            oapiWriteScenario_string(scn, answerKey, text);
        }
        for (const KeyCall& c : calls_) {
            std::snprintf(text, sizeof text, "%lu %d %d", static_cast<unsigned long>(c.code), c.down ? 1 : 0, c.held);
            oapiWriteScenario_string(scn, callKey, text);
        }
    }

    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override {
        int held = 0;
        for (int i = 0; kstate && i < 256; ++i) held += KEYDOWN(kstate, i) ? 1 : 0;
        calls_.push_back(KeyCall{key, down, held});
        if (scribble_ && kstate) std::memset(kstate, 0x80, 256);
        auto it = answers_.find(key);
        return it == answers_.end() ? 0 : it->second;
    }

private:
    /// Takes an "ANSWER" or "CLEAR" line; false for any other line.
    bool ReadOwnLine(const char* line) {
        if (std::strncmp(line, "CLEAR", 5) == 0) {
            calls_.clear();
            return true;
        }
        if (std::strncmp(line, "SCRIBBLE", 8) == 0) {
            scribble_ = true;
            return true;
        }
        if (std::strncmp(line, "ANSWER", 6) != 0) return false;
        const char* p = line + 6;
        long code = 0, value = 0;
        if (ReadLong(p, code) && ReadLong(p, value) && code >= 0 && code <= static_cast<long>(UINT32_MAX) &&
            value >= INT_MIN && value <= INT_MAX) {
            answers_[static_cast<DWORD>(code)] = static_cast<int>(value);
        }
        return true;
    }

    std::map<DWORD, int> answers_;
    std::vector<KeyCall> calls_;
    bool scribble_ = false;
};

}  // namespace

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) { return new FakeArray(hVessel, flightmodel); }

DLLCLBK void ovcExit(VESSEL* vessel) { delete static_cast<FakeArray*>(vessel); }
