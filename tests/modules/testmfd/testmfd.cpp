// testmfd.cpp - the display mode "TestMFD" for the host's tests: draws a text and a line,
// leaks a pen on request, has labels, a menu, saved lines and an input box, makes its
// displays on message 1 (or, on request, on the extended open message), and logs every
// call the host makes to it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Orbitersdk.h"

namespace {

// Module-wide state shared by every open display of the mode.
int g_modeId = 0;
std::string g_events;  // one line per host call
std::string g_name = "none";
// The host's text parameters are writable char*: every text goes over in a buffer of
// the module's own.
char g_modeName[] = "TestMFD";
char g_inputTitle[] = "Name:";
int g_count = 0;
std::string g_storedName = "none";
int g_storedCount = 0;
bool g_leakPen = false;  // the next drawing makes a pen and never deletes it
bool g_answerOpenEx = false;  // OAPI_MSG_MFD_OPENEDEX makes the display (else only message 1 does)

void Log(const std::string& line) {
    g_events += line;
    g_events += '\n';
}

bool NameAnswered(void*, char* str, void* usrdata) {
    Log(std::string("input ") + str + (usrdata == &g_name ? " (own data)" : " (foreign data)"));
    if (!*str) return false;
    g_name = str;
    return true;
}

/// The test display.
class TestDisplay : public GraphMFD {
public:
    TestDisplay(DWORD w, DWORD h, VESSEL* v) : GraphMFD(w, h, v) {
        Log("made " + std::to_string(W) + "x" + std::to_string(H) + " cell " + std::to_string(cw) + "x" +
            std::to_string(ch));
    }
    ~TestDisplay() override { Log("destroyed"); }

    void Update(HDC hDC) override {
        SelectDefaultFont(hDC, 0);
        Title(hDC, "TestMFD");
        SetTextColor(hDC, RGB(255, 255, 51));
        const std::string text = g_name + " " + std::to_string(g_count);
        TextOut(hDC, int(cw), int(2 * ch), text.c_str(), int(text.size()));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(51, 255, 51));
        HGDIOBJ old = SelectObject(hDC, pen);
        MoveToEx(hDC, int(W / 2), 0, nullptr);
        LineTo(hDC, int(W / 2), int(H));
        SelectObject(hDC, old);
        DeleteObject(pen);
        if (g_leakPen) {
            CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
            g_leakPen = false;
        }
    }

    bool ConsumeKeyBuffered(DWORD key) override {
        Log("key " + std::to_string(key));
        switch (key) {
        case OAPI_KEY_P:
            ++g_count;
            InvalidateButtons();
            InvalidateDisplay();
            return true;
        case OAPI_KEY_B:
        {
            std::string initial = g_name;
            oapiOpenInputBox(g_inputTitle, NameAnswered, initial.data(), 12, &g_name);
        }
            return true;
        case OAPI_KEY_K:
            g_leakPen = true;
            return true;
        default:
            return false;
        }
    }

    bool ConsumeButton(int bt, int event) override {
        if (!(event & PANEL_MOUSE_LBDOWN)) return false;
        static const DWORD keys[] = {OAPI_KEY_P, OAPI_KEY_B};
        return bt >= 0 && bt < 2 && ConsumeKeyBuffered(keys[bt]);
    }

    char* ButtonLabel(int bt) override {
        static char labels[][4] = {"CNT", "SEL"};
        return bt >= 0 && bt < 2 ? labels[bt] : nullptr;
    }

    int ButtonMenu(const MFDBUTTONMENU** menu) const override {
        static const MFDBUTTONMENU entries[] = {{"Count up", nullptr, 'P'}, {"Select name", nullptr, 'B'}};
        if (menu) *menu = entries;
        return 2;
    }

    void WriteStatus(FILEHANDLE scn) const override {
        std::string nameKey = "NAME", countKey = "COUNT", name = g_name;
        oapiWriteScenario_string(scn, nameKey.data(), name.data());
        oapiWriteScenario_int(scn, countKey.data(), g_count);
    }

    void ReadStatus(FILEHANDLE scn) override {
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            Log(std::string("read ") + line);
            if (!std::strncmp(line, "NAME ", 5)) {
                g_name = line + 5;
            } else if (!std::strncmp(line, "COUNT ", 6)) {
                char* end = nullptr;
                long v = std::strtol(line + 6, &end, 10);
                if (end != line + 6 && v >= 0 && v <= 1000000) g_count = int(v);
            }
        }
    }

    void StoreStatus() const override {
        Log("store");
        g_storedName = g_name;
        g_storedCount = g_count;
    }

    void RecallStatus() override {
        Log("recall");
        g_name = g_storedName;
        g_count = g_storedCount;
    }
};

OAPI_MSGTYPE MsgProc(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case OAPI_MSG_MFD_OPENEDEX: {
        const MFDMODEOPENSPEC* spec = reinterpret_cast<const MFDMODEOPENSPEC*>(wparam);
        VESSEL* v = reinterpret_cast<VESSEL*>(lparam);
        if (!spec || !spec->spec) return 0;
        Log("openex " + std::to_string(mfd) + " " + std::to_string(spec->w) + "x" + std::to_string(spec->h) + " " +
            (spec->spec->name ? spec->spec->name : "-") + " key " + std::to_string(spec->spec->key) + " " +
            (v ? v->GetName() : "-"));
        if (!g_answerOpenEx) return 0;
        return reinterpret_cast<OAPI_MSGTYPE>(static_cast<MFD*>(new TestDisplay(DWORD(spec->w), DWORD(spec->h), v)));
    }
    case OAPI_MSG_MFD_OPENED: {
        DWORD w = DWORD(wparam & 0xFFFF), h = DWORD((wparam >> 16) & 0xFFFF);
        VESSEL* v = reinterpret_cast<VESSEL*>(lparam);
        Log("open " + std::to_string(mfd) + " " + std::to_string(w) + "x" + std::to_string(h) + " " +
            (v ? v->GetName() : "-"));
        return reinterpret_cast<OAPI_MSGTYPE>(static_cast<MFD*>(new TestDisplay(w, h, v)));
    }
    case OAPI_MSG_MFD_CLOSED:
        Log("closed " + std::to_string(mfd));
        return 0;
    default:
        return 0;
    }
}

}  // namespace

DLLCLBK void InitModule(HINSTANCE) {
    MFDMODESPEC spec;
    spec.name = g_modeName;
    spec.key = OAPI_KEY_M;
    spec.msgproc = MsgProc;
    g_modeId = oapiRegisterMFDMode(spec);
}

DLLCLBK void ExitModule(HINSTANCE) { oapiUnregisterMFDMode(g_modeId); }

/// Test access: the calls logged since the last time, one a line; the log starts afresh.
DLLCLBK const char* testmfdTakeEvents() {
    static std::string taken;
    taken.swap(g_events);
    g_events.clear();
    return taken.c_str();
}

/// Test access: whether OAPI_MSG_MFD_OPENEDEX makes the display from now on.
DLLCLBK void testmfdAnswerOpenEx(bool answer) { g_answerOpenEx = answer; }

/// Test access: the module-wide state back to its start.
DLLCLBK void testmfdReset() {
    g_name = g_storedName = "none";
    g_count = g_storedCount = 0;
    g_leakPen = false;
    g_answerOpenEx = false;
    g_events.clear();
}
