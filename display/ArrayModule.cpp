// ArrayModule.cpp - the array control display module: registration of the mode, the
// message callback that opens displays, the live displays, the calls into array
// segments, and the state kept in scenarios and across mode switches. The module's one
// source file that defines ORBITER_MODULE (its build date).
#define ORBITER_MODULE
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ArrayControlMFD.h"

ArrayDisplayState g_arrayState;

namespace {

constexpr DWORD kModeKey = OAPI_KEY_V;  ///< selection key of the mode
/// The mode's name, in a buffer of the module's own for as long as the module is
/// loaded (the registration record takes writable text).
char g_modeName[] = "TRSArrayMFD";
constexpr int kKeyStateSize = 256;        ///< bytes of a key-state buffer
constexpr std::size_t kStatusKeyLen = 5;  ///< characters that identify a status line

/// The key-state buffer handed to every call into a segment: no key held.
char g_keyState[kKeyStateSize];

/// A live display and the token that names it to the input box (token 0: a free place).
struct LiveDisplay {
    ArrayControlMFD* display;
    std::uintptr_t token;
};
// A plain array: it has no destructor, so it is still there when the host destroys the
// last displays while the process exits.
constexpr int kMaxLiveDisplays = 64;  ///< displays of this mode open at one time
LiveDisplay g_liveDisplays[kMaxLiveDisplays];
std::uintptr_t g_lastToken = 0;

/// The all-zero key state (cleared again, so nothing a segment did can mark a key).
char* ZeroKeyState() {
    // Cleared only when a segment wrote into it: reading it in words costs a redraw's
    // scan far less than clearing it before every query.
    std::uint64_t written = 0;
    for (std::size_t i = 0; i < sizeof g_keyState; i += sizeof written) {
        std::uint64_t word;
        std::memcpy(&word, g_keyState + i, sizeof word);
        written |= word;
    }
    if (written != 0) std::memset(g_keyState, 0, sizeof g_keyState);
    return g_keyState;
}

/// True when line begins with the status key (five letters), ignoring case.
bool HasStatusKey(const char* line, const char* key) {
    for (std::size_t i = 0; i < kStatusKeyLen; ++i) {
        if (line[i] == '\0' || LowerAscii(line[i]) != LowerAscii(key[i])) return false;
    }
    return true;
}

/// True when line is the end of a display block, "END_MFD", ignoring case.
bool IsBlockEnd(const char* line) {
    const char* end = "end_mfd";
    for (; *end != '\0'; ++line, ++end) {
        if (LowerAscii(*line) != *end) return false;
    }
    return *line == '\0';
}

/// True for a blank that ends a word of a status line.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// Reads the first blank-delimited word of text into name (cut at kArrayNameLen);
/// without a word the name stays as it is.
void ReadWord(const char* text, char* name) {
    while (IsBlank(*text)) ++text;
    if (*text == '\0') return;
    std::size_t n = 0;
    while (text[n] != '\0' && !IsBlank(text[n])) ++n;
    if (n > kArrayNameLen) n = kArrayNameLen;
    std::memcpy(name, text, n);
    name[n] = '\0';
}

/// Reads a decimal int from text into value; value stays as it is when there is none
/// or it lies outside the range of int.
void ReadInt(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return;
    value = static_cast<int>(v);
}

/// Replaces every character from in text by the character to.
void ReplaceChar(char* text, char from, char to) {
    for (; *text != '\0'; ++text) {
        if (*text == from) *text = to;
    }
}

/// The vessel with a name (the host's lookup, which takes writable text: it is handed a
/// copy of name, cut as a selected name is), or null.
OBJHANDLE VesselNamed(const char* name) {
    if (!name) return nullptr;
    char copy[kArrayNameLen + 1];
    CopyArrayName(copy, name);
    return oapiGetVesselByName(copy);
}

/// Keeps a vessel's deployment answer, when it gave one, and for an array segment its
/// other answers; true for an array segment.
bool TakeArrayAnswers(OBJHANDLE hVessel) {
    VESSEL2* vessel = nullptr;
    const int answer = IsArraySegment(hVessel, &vessel);
    if (!vessel) return false;
    g_arrayState.deployAnswer = answer;
    if (answer <= 0) return false;
    ReadSelectedArrayState(vessel);
    return true;
}

/// The mode's message callback: message OAPI_MSG_MFD_OPENED makes a display.
OAPI_MSGTYPE ArrayMsgProc(UINT msg, UINT, WPARAM wparam, LPARAM lparam) {
    if (msg != OAPI_MSG_MFD_OPENED) return 0;
    const DWORD w = static_cast<DWORD>(wparam & 0xFFFFu);
    const DWORD h = static_cast<DWORD>((wparam >> 16) & 0xFFFFu);
    VESSEL* cockpit = reinterpret_cast<VESSEL*>(lparam);
    ArrayControlMFD* display = new (std::nothrow) ArrayControlMFD(w, h, cockpit);
    if (!display) return 0;
    if (!AddLiveDisplay(display)) {
        delete display;  // more displays than the module keeps track of: none is made
        return 0;
    }
    display->SelectFirstArray();
    return reinterpret_cast<OAPI_MSGTYPE>(static_cast<MFD*>(display));
}

}  // namespace

DLLCLBK void InitModule(HINSTANCE) {
    MFDMODESPEC mode;
    mode.name = g_modeName;
    mode.key = kModeKey;
    mode.msgproc = ArrayMsgProc;
    g_arrayState.modeId = oapiRegisterMFDMode(mode);
}

DLLCLBK void ExitModule(HINSTANCE) { oapiUnregisterMFDMode(g_arrayState.modeId); }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int QueryArray(VESSEL2* vessel, DWORD code) { return vessel->clbkConsumeBufferedKey(code, false, ZeroKeyState()); }

int CommandArray(VESSEL2* vessel, DWORD key) { return vessel->clbkConsumeBufferedKey(key, true, ZeroKeyState()); }

int IsArraySegment(OBJHANDLE hVessel, VESSEL2** vessel) {
    VESSEL* iface = oapiGetVesselInterface(hVessel);
    // A nonzero interface version says that the interface is a VESSEL2 (VESSEL is not
    // polymorphic, so the version is the only way to know it).
    VESSEL2* callbacks = (iface && iface->Version() != 0) ? static_cast<VESSEL2*>(iface) : nullptr;
    *vessel = callbacks;
    return callbacks ? QueryArray(callbacks, kQueryDeploy) : 0;
}

VESSEL2* ArraySegmentNamed(const char* name) {
    OBJHANDLE hVessel = VesselNamed(name);
    if (!hVessel) return nullptr;
    VESSEL2* vessel = nullptr;
    return IsArraySegment(hVessel, &vessel) > 0 ? vessel : nullptr;
}

void ReadSelectedArrayState(VESSEL2* vessel) {
    g_arrayState.sunAnswer = QueryArray(vessel, kQuerySunTracking);
    g_arrayState.attachAnswer = QueryArray(vessel, kQueryAttached);
    g_arrayState.sarjAnswer = QueryArray(vessel, kQuerySarjMotor);
    g_arrayState.abBgaAnswer = QueryArray(vessel, kQueryAbBgaMotor);
    g_arrayState.cdBgaAnswer = QueryArray(vessel, kQueryCdBgaMotor);
}

void CopyArrayName(char* dest, const char* text) { std::snprintf(dest, kArrayNameLen + 1, "%s", text); }

void StoreSharedStatus() {
    g_arrayState.storedPage = g_arrayState.page;
    CopyArrayName(g_arrayState.storedName, g_arrayState.selectedName);
}

bool AddLiveDisplay(ArrayControlMFD* display) {
    for (LiveDisplay& live : g_liveDisplays) {
        if (live.token == 0) {
            live = LiveDisplay{display, ++g_lastToken};
            return true;
        }
    }
    return false;
}

void RemoveLiveDisplay(const ArrayControlMFD* display) {
    for (LiveDisplay& live : g_liveDisplays) {
        if (live.token != 0 && live.display == display) live = LiveDisplay{};
    }
}

void* LiveDisplayToken(const ArrayControlMFD* display) {
    for (const LiveDisplay& live : g_liveDisplays) {
        if (live.token != 0 && live.display == display) return reinterpret_cast<void*>(live.token);
    }
    return nullptr;
}

ArrayControlMFD* LiveDisplayOf(void* token) {
    const std::uintptr_t t = reinterpret_cast<std::uintptr_t>(token);
    if (t == 0) return nullptr;
    for (const LiveDisplay& live : g_liveDisplays) {
        if (live.token == t) return live.display;
    }
    return nullptr;
}

void RefreshAllDisplays() {
    for (const LiveDisplay& live : g_liveDisplays) {
        if (live.token != 0) live.display->RefreshButtonsAndDisplay();
    }
}

ArrayControlMFD::ArrayControlMFD(DWORD w, DWORD h, VESSEL* vessel) : GraphMFD(w, h, vessel) {}

ArrayControlMFD::~ArrayControlMFD() { RemoveLiveDisplay(this); }

void ArrayControlMFD::SelectFirstArray() {
    const int count = static_cast<int>(oapiGetVesselCount());
    for (int i = 0; i < count; ++i) {
        OBJHANDLE hVessel = oapiGetVesselByIndex(i);
        if (TakeArrayAnswers(hVessel)) {
            oapiGetObjectName(hVessel, g_arrayState.selectedName, kArrayNameLen + 1);
            return;
        }
    }
}

void ArrayControlMFD::WriteStatus(FILEHANDLE scn) const {
    char encoded[kArrayNameLen + 1];
    CopyArrayName(encoded, g_arrayState.selectedName);
    ReplaceChar(encoded, ' ', '^');
    // The host's writers take writable text: the keys are handed over in buffers of their own.
    char arrayKey[] = "ARRAY";
    char pageKey[] = "TRSPG";
    oapiWriteScenario_string(scn, arrayKey, encoded);
    oapiWriteScenario_int(scn, pageKey, g_arrayState.page);
}

// The host's reader ends only at a line END (a vessel block's end) or the end of the
// file: the display block's own end, END_MFD, stops the reading here.
void ArrayControlMFD::ReadStatus(FILEHANDLE scn) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (!line) continue;
        if (IsBlockEnd(line)) break;
        if (HasStatusKey(line, "ARRAY")) {
            ReadWord(line + kStatusKeyLen, g_arrayState.selectedName);
        } else if (HasStatusKey(line, "TRSPG")) {
            ReadInt(line + kStatusKeyLen, g_arrayState.page);
        }
    }
    ReplaceChar(g_arrayState.selectedName, '^', ' ');
    if (OBJHANDLE hVessel = VesselNamed(g_arrayState.selectedName)) TakeArrayAnswers(hVessel);
}

void ArrayControlMFD::StoreStatus() const { StoreSharedStatus(); }

void ArrayControlMFD::RecallStatus() {
    g_arrayState.page = g_arrayState.storedPage;
    if (g_arrayState.storedName[0] != '\0') CopyArrayName(g_arrayState.selectedName, g_arrayState.storedName);
}
