// ArrayDiscovery.cpp - finding the array segments of the simulation (the list and its
// power, the selected array's answers), selection by name through the host's input
// box, and the commands sent to the selected array.
#include <cstring>

#include "ArrayControlMFD.h"

namespace {

constexpr int kInputBoxWidth = 30;  ///< visible characters of the input box
/// The input box's title, in a buffer of the module's own for as long as the module is
/// loaded (the host takes the title as writable text and may keep it while the box is open).
char g_inputBoxTitle[] = "Enter Array Name";

/// True when two whole names are equal, ignoring the case of ASCII letters.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
        if (*a == '\0') return true;
    }
}

/// The input box's answer: selects on the display that opened the box or, when that
/// display has been closed since, in the shared state alone.
bool ArrayNameEntered(void*, char* text, void* usrdata) {
    if (ArrayControlMFD* display = LiveDisplayOf(usrdata)) return display->SelectArrayByName(text);
    if (!SelectSharedArray(text)) return false;
    StoreSharedStatus();
    return true;
}

}  // namespace

void RefreshArrayList() {
    const int count = static_cast<int>(oapiGetVesselCount());
    int row = 0;
    for (int i = 0; i < count; ++i) {
        OBJHANDLE hVessel = oapiGetVesselByIndex(i);
        VESSEL2* vessel = nullptr;
        if (IsArraySegment(hVessel, &vessel) <= 0) continue;
        char name[kArrayNameLen + 1] = "";
        oapiGetObjectName(hVessel, name, sizeof name);
        name[kArrayNameLen] = '\0';
        const double power = QueryArray(vessel, kQueryPower);
        if (row < kArrayRows) {
            ArrayRow& r = g_arrayState.rows[row];
            std::memcpy(r.name, name, kRowNameLen);
            r.name[kRowNameLen] = '\0';
            r.power = power;
        }
        if (SameName(g_arrayState.selectedName, name)) {
            g_arrayState.deployAnswer = QueryArray(vessel, kQueryDeploy);
            ReadSelectedArrayState(vessel);
        }
        ++row;
    }
    for (; row < kArrayRows; ++row) g_arrayState.rows[row] = ArrayRow{};
}

bool SelectSharedArray(const char* text) {
    if (!text || !ArraySegmentNamed(text)) return false;
    CopyArrayName(g_arrayState.selectedName, text);
    return true;
}

bool ArrayControlMFD::SelectArrayByName(const char* text) {
    if (!SelectSharedArray(text)) return false;
    InvalidateDisplay();
    StoreStatus();
    return true;
}

void ArrayControlMFD::OpenInputBox() {
    oapiOpenInputBox(g_inputBoxTitle, ArrayNameEntered, nullptr, kInputBoxWidth, LiveDisplayToken(this));
}

void ArrayControlMFD::SendArrayCommand(DWORD key) {
    VESSEL2* vessel = ArraySegmentNamed(g_arrayState.selectedName);
    if (!vessel) return;
    CommandArray(vessel, key);
    InvalidateDisplay();
}
