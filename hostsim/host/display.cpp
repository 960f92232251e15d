// display.cpp - multi-function displays: mode registration, opening and closing
// displays through their modes' message callbacks, keys, buttons, labels, menus,
// status, scenario blocks and the host's input box.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "hostsim/host/display.h"
#include "hostsim/host/internal.h"

hostsim::Display* Instrument_User::Of(const MFD& m) { return static_cast<hostsim::Display*>(m.instr); }

void Instrument_User::Detach(MFD& m) { m.instr = nullptr; }

namespace hostsim {
namespace {

constexpr int kMaxSlot = 99;  // slots 0 (Left), 1 (Right), 2 ... 99
// Longest label, menu line, mode name or input-box text the host reads from a module.
constexpr std::size_t kMaxText = 255;
// Input-box answers are handed over in a writable buffer of at least this size.
constexpr std::size_t kAnswerBuffer = 256;

/// The display whose mode's message callback is running for message 1: the MFD
/// constructed during that call belongs to it.
Display* g_opening = nullptr;
bool g_openingClaimed = false;

/// Every MFD object alive, so that a callback's result is checked before it is used.
/// Never destroyed: displays may still close while the process shuts down.
std::set<const MFD*>& LiveMfds() {
    static auto* live = new std::set<const MFD*>;
    return *live;
}

/// An object made for a display while opening it but not handed back belongs to no display.
void DetachMadeFor(const Display* d) {
    for (const MFD* live : LiveMfds())
        if (Instrument_User::Of(*live) == d) Instrument_User::Detach(*const_cast<MFD*>(live));
}


const World::MfdMode* FindMode(const std::string& name) {
    for (const World::MfdMode& m : TheWorld().MfdModes())
        if (text::EqualNoCase(m.name, name)) return &m;
    return nullptr;
}

std::vector<std::unique_ptr<Display>>& Displays() { return internal::WorldAccess::Displays(TheWorld()); }

Display* FindDisplay(int slot) {
    for (auto& d : Displays())
        if (d->slot == slot) return d.get();
    return nullptr;
}


/// Refuses a display size outside kMinDisplayWidth x kMinDisplayHeight to kMaxDisplaySize.
void CheckDisplaySize(DWORD w, DWORD h) {
    if (w < kMinDisplayWidth || h < kMinDisplayHeight || w > kMaxDisplaySize || h > kMaxDisplaySize)
        throw Error(text::Format("bad display size %u x %u (%u x %u to %u x %u)", unsigned(w), unsigned(h),
                                 unsigned(kMinDisplayWidth), unsigned(kMinDisplayHeight), unsigned(kMaxDisplaySize),
                                 unsigned(kMaxDisplaySize)));
}

// The host's default display font: its height per display height, and its advance
// (average character width) per em.
constexpr DWORD kFontHeightPer = 9, kFontHeightOf = 200;       // ch = floor(9 H / 200)
constexpr DWORD kFontAdvancePer = 1229, kFontAdvanceOf = 2048;  // cw = round(ch x 1229 / 2048)

/// Who a display's code runs as, in the trace: "MODE SLOT".
std::string Who(const std::string& mode, int slot) { return mode + " " + SlotName(slot); }

/// The host calling a display's code.
struct DisplayCall : World::CallIn {
    DisplayCall(const Display& d, const char* callback, std::initializer_list<double> args = {})
        : World::CallIn(TheWorld(), d.who, callback, args) {}
};

/// StoreStatus (when store), message 2, destroy, forget.
void Close(Display* d, bool store) {
    World& world = TheWorld();
    if (store) {
        DisplayCall in(*d, "StoreStatus");
        d->mfd->StoreStatus();
    }
    if (const World::MfdMode* m = FindMode(d->mode)) {
        DisplayCall in(*d, "msgproc", {double(OAPI_MSG_MFD_CLOSED), double(d->slot)});
        m->msgproc(OAPI_MSG_MFD_CLOSED, UINT(d->slot), 0, reinterpret_cast<LPARAM>(d->mfd));
    }
    world.Trace(nullptr, "display " + SlotName(d->slot) + " closed");
    delete d->mfd;
    d->mfd = nullptr;
    auto& ds = Displays();
    ds.erase(std::remove_if(ds.begin(), ds.end(), [&](const auto& p) { return p.get() == d; }), ds.end());
}

/// Closes, in slot order, every display that matches.
template <class Pred>
void CloseWhere(Pred pred, bool store) {
    for (;;) {
        Display* first = nullptr;
        for (auto& d : Displays())
            if (pred(*d) && (!first || d->slot < first->slot)) first = d.get();
        if (!first) return;
        Close(first, store);
    }
}

}  // namespace

std::string Bounded(const char* s) { return s ? std::string(s, strnlen(s, kMaxText)) : std::string(); }

// Never destroyed, as the MFD list.
InputBox& Box() {
    static auto* box = new InputBox;
    return *box;
}

const InputBox& TheInputBox() { return Box(); }

void CancelInputBox() { Box() = InputBox(); }

void DisplayFontCell(DWORD h, DWORD& cw, DWORD& ch) {
    const std::uint64_t height = std::uint64_t(h) * kFontHeightPer / kFontHeightOf;
    const std::uint64_t width = (height * kFontAdvancePer + kFontAdvanceOf / 2) / kFontAdvanceOf;
    ch = DWORD(std::max<std::uint64_t>(1, height));
    cw = DWORD(std::max<std::uint64_t>(1, width));
}

std::string SlotName(int slot) {
    if (slot == 0) return "Left";
    if (slot == 1) return "Right";
    return std::to_string(slot);
}

int ParseSlot(const std::string& s) {
    if (text::EqualNoCase(s, "Left")) return 0;
    if (text::EqualNoCase(s, "Right")) return 1;
    int slot = -1;
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !text::ParseInt(s, slot) || slot > kMaxSlot)
        throw Error("bad display slot \"" + s + "\" (Left, Right or 0 to " + std::to_string(kMaxSlot) + ")");
    return slot;
}

void LoadModePlugin(const std::string& mode) {
    if (!FindMode(mode)) TheWorld().LoadPlugin(mode);
}

const Display& OpenDisplay(int slot, const std::string& mode, const Vessel& cockpit, DWORD w, DWORD h,
                           bool recall) {
    World& world = TheWorld();
    if (slot < 0 || slot > kMaxSlot) throw Error("bad display slot " + std::to_string(slot));
    const World::MfdMode* found = FindMode(mode);
    if (!found) throw Error("unknown display mode " + mode);
    if (FindDisplay(slot)) throw Error("display " + SlotName(slot) + " is already open");
    CheckDisplaySize(w, h);
    // The callback may register further modes, so work from a copy of the record.
    const World::MfdMode m = *found;

    auto d = std::make_unique<Display>();
    d->slot = slot;
    d->mode = m.name;
    d->who = Who(d->mode, slot);
    d->vessel = &cockpit;
    d->w = w;
    d->h = h;
    DisplayFontCell(h, d->cw, d->ch);

    // As the host opens a display: OAPI_MSG_MFD_OPENEDEX with the size and the mode first,
    // and only when that makes no display OAPI_MSG_MFD_OPENED with the size in one word.
    MFDMODEOPENSPEC open{int(w), int(h), &m.spec->ex};
    const LPARAM lparam = reinterpret_cast<LPARAM>(cockpit.iface);
    struct Opening {
        explicit Opening(Display* d) { g_opening = d, g_openingClaimed = false; }
        ~Opening() { g_opening = nullptr; }
    };
    auto send = [&](UINT msg, WPARAM wparam) {
        Opening opening(d.get());
        DisplayCall in(*d, "msgproc", {double(msg), double(slot)});
        return m.msgproc(msg, UINT(slot), wparam, lparam);
    };
    OAPI_MSGTYPE result = send(OAPI_MSG_MFD_OPENEDEX, reinterpret_cast<WPARAM>(&open));
    if (!result) {
        DetachMadeFor(d.get());
        result = send(OAPI_MSG_MFD_OPENED, WPARAM(w) | (WPARAM(h) << 16));
    }

    // Only an MFD made for this display during the call is taken; the result is compared
    // with the live objects before it is used as one.
    const MFD* made = nullptr;
    for (const MFD* live : LiveMfds())
        if (reinterpret_cast<OAPI_MSGTYPE>(live) == result && Instrument_User::Of(*live) == d.get()) made = live;
    if (!made) {
        DetachMadeFor(d.get());
        throw Error("display mode " + m.name + (result ? " returned no display made for the open message"
                                                        : " made no display"));
    }
    d->mfd = const_cast<MFD*>(made);
    world.Trace(nullptr, "display " + SlotName(slot) + " opened: " + m.name + " for " + cockpit.name);
    Displays().push_back(std::move(d));
    Display& opened = *Displays().back();
    if (recall) {
        DisplayCall in(opened, "RecallStatus");
        opened.mfd->RecallStatus();
    }
    return opened;
}

void CloseDisplay(int slot) {
    GetDisplay(slot);  // throws when none is open there
    Close(FindDisplay(slot), true);
}

void CloseAllDisplays(bool store) {
    CloseWhere([](const Display&) { return true; }, store);
}

void CloseDisplaysOf(const Vessel& v, bool store) {
    CloseWhere([&](const Display& d) { return d.vessel == &v; }, store);
}

const Display& GetDisplay(int slot) {
    if (Display* d = FindDisplay(slot)) return *d;
    throw Error("no display open in slot " + SlotName(slot));
}

Drawing DrawDisplay(const Display& d) {
    Drawing dr;
    DrawDisplay(d, dr);
    return dr;
}

void DrawDisplay(const Display& d, Drawing& into) {
    into.surface = Drawing::Surface::Display;
    into.width = int(d.w);
    into.height = int(d.h);
    into.cw = int(d.cw);
    into.ch = int(d.ch);
    HDC hdc = BeginDrawing(into);
    DisplayCall in(d, "Update");
    d.mfd->Update(hdc);
    EndDrawing(into);
}

bool DisplayKey(const Display& d, DWORD key) {
    DisplayCall in(d, "ConsumeKeyBuffered", {double(key)});
    return d.mfd->ConsumeKeyBuffered(key);
}

bool DisplayButton(const Display& d, int bt, int event) {
    DisplayCall in(d, "ConsumeButton", {double(bt), double(event)});
    return d.mfd->ConsumeButton(bt, event);
}

std::string DisplayLabel(const Display& d, int bt, bool* none) {
    DisplayCall in(d, "ButtonLabel", {double(bt)});
    const char* label = d.mfd->ButtonLabel(bt);
    if (none) *none = label == nullptr;
    return Bounded(label);
}

std::vector<MFDBUTTONMENU> DisplayMenu(const Display& d) {
    const MFDBUTTONMENU* menu = nullptr;
    DisplayCall in(d, "ButtonMenu");
    int n = d.mfd->ButtonMenu(&menu);
    std::vector<MFDBUTTONMENU> out;
    if (menu && n > 0) out.assign(menu, menu + std::min(n, kDisplayButtons));
    return out;
}

void StoreDisplay(const Display& d) {
    DisplayCall in(d, "StoreStatus");
    d.mfd->StoreStatus();
}

void RecallDisplay(const Display& d) {
    DisplayCall in(d, "RecallStatus");
    d.mfd->RecallStatus();
}

std::vector<std::string> WriteDisplayStatus(const Display& d) {
    LineWriter w;
    DisplayCall in(d, "WriteStatus");
    d.mfd->WriteStatus(&w);
    return w.lines;
}

void ReadDisplayStatus(const Display& d, const std::vector<std::string>& lines) {
    LineReader r;
    for (const std::string& l : lines) r.lines.push_back(text::Trim(l));
    DisplayCall in(d, "ReadStatus");
    d.mfd->ReadStatus(&r);
}

bool AnswerInputBox(const std::string& text) {
    InputBox& box = Box();
    if (!box.open) throw Error("no input box is open");
    // The box closes before its callback runs, so that the callback may open another.
    InputBox answered = box;
    box = InputBox();
    std::vector<char> buf(std::max(kAnswerBuffer, text.size() + 1), '\0');
    std::copy(text.begin(), text.end(), buf.begin());
    World::CallIn in(TheWorld(), answered.owner, "InputBoxCallback");
    return answered.clbk(&answered, buf.data(), answered.usrdata);
}

void WriteDisplayBlocks(std::vector<std::string>& out) {
    std::vector<Display*> open;
    for (auto& d : Displays()) open.push_back(d.get());
    std::sort(open.begin(), open.end(), [](const Display* a, const Display* b) { return a->slot < b->slot; });
    for (Display* d : open) {
        out.push_back("BEGIN_MFD " + SlotName(d->slot));
        out.push_back("  TYPE User");
        out.push_back("  MODE " + d->mode);
        for (std::string& l : WriteDisplayStatus(*d)) out.push_back(std::move(l));
        out.push_back("END_MFD");
        out.push_back("");
    }
}

DisplaySize& Size() {
    static DisplaySize size;
    return size;
}

const DisplaySize& TheDisplaySize() { return Size(); }

void SetDisplaySize(DWORD w, DWORD h) {
    CheckDisplaySize(w, h);
    Size() = DisplaySize{w, h};
}

void OpenDisplayBlocks(const std::vector<DisplayBlock>& blocks, const Vessel* cockpit) {
    for (const DisplayBlock& b : blocks) {
        const std::string at = "line " + std::to_string(b.line) + ": ";
        if (!cockpit) throw Error(at + "a display needs a focus vessel");
        try {
            const DisplaySize& size = TheDisplaySize();
            const Display& d = OpenDisplay(b.slot, b.mode, *cockpit, size.w, size.h, false);
            ReadDisplayStatus(d, b.lines);
        } catch (const Error& e) {
            throw Error(at + e.what());
        }
    }
}

}  // namespace hostsim

// --- what modules call --------------------------------------------------------

using hostsim::TheWorld;

MFD::MFD(DWORD w, DWORD h, VESSEL* vessel) : W(w), H(h), cw(0), ch(0), pV(vessel), instr(nullptr) {
    if (hostsim::g_opening && !hostsim::g_openingClaimed) {
        instr = hostsim::g_opening;
        hostsim::g_openingClaimed = true;
        cw = hostsim::g_opening->cw;
        ch = hostsim::g_opening->ch;
    } else {
        hostsim::DisplayFontCell(h, cw, ch);
    }
    hostsim::LiveMfds().insert(this);
}

MFD::~MFD() { hostsim::LiveMfds().erase(this); }

void MFD::Title(HDC hDC, const char* title) const {
    hostsim::internal::TraceCall(nullptr, [&] { return "Title(\"" + hostsim::Bounded(title) + "\")"; });
    hostsim::DrawTitle(hDC, title);
}

HFONT MFD::SelectDefaultFont(HDC hDC, DWORD i) const {
    hostsim::internal::TraceCall(nullptr, [&] { return "SelectDefaultFont(" + std::to_string(i) + ")"; });
    return hostsim::SelectHostFont(hDC, i);
}

void MFD::InvalidateDisplay() {
    hostsim::internal::TraceCall(nullptr, [] { return std::string("InvalidateDisplay()"); });
    if (hostsim::Display* d = Instrument_User::Of(*this)) ++d->invalidateDisplayCount;
}

void MFD::InvalidateButtons() {
    hostsim::internal::TraceCall(nullptr, [] { return std::string("InvalidateButtons()"); });
    if (hostsim::Display* d = Instrument_User::Of(*this)) ++d->invalidateButtonsCount;
}

GraphMFD::GraphMFD(DWORD w, DWORD h, VESSEL* vessel) : MFD(w, h, vessel) {}
GraphMFD::~GraphMFD() = default;

int oapiRegisterMFDMode(MFDMODESPEC& spec) {
    hostsim::World& world = TheWorld();
    const std::string name = hostsim::Bounded(spec.name);
    // A mode needs a name no other mode has and a message callback; 0 refuses it.
    if (name.empty() || !spec.msgproc || hostsim::FindMode(name)) {
        hostsim::internal::TraceCall(nullptr, [&] { return "oapiRegisterMFDMode(\"" + name + "\") -> 0 (refused)"; });
        return 0;
    }
    hostsim::World::MfdMode m;
    m.id = hostsim::internal::WorldAccess::NextModeId(world);
    m.name = name;
    m.key = spec.key;
    m.msgproc = spec.msgproc;
    m.spec = std::make_shared<hostsim::World::MfdMode::OpenSpec>();
    m.spec->name.assign(name.begin(), name.end());
    m.spec->name.push_back('\0');
    m.spec->ex = MFDMODESPECEX{m.spec->name.data(), spec.key, nullptr, spec.msgproc};
    hostsim::internal::WorldAccess::MfdModes(world).push_back(m);
    hostsim::internal::TraceCall(nullptr, [&] {
        return "oapiRegisterMFDMode(\"" + name + "\" " + std::to_string(spec.key) + ") -> " + std::to_string(m.id);
    });
    return m.id;
}

bool oapiUnregisterMFDMode(int mode) {
    hostsim::World& world = TheWorld();
    std::vector<hostsim::World::MfdMode>& modes = hostsim::internal::WorldAccess::MfdModes(world);
    auto it = std::find_if(modes.begin(), modes.end(), [&](const hostsim::World::MfdMode& m) { return m.id == mode; });
    hostsim::internal::TraceCall(nullptr, [&] {
        return "oapiUnregisterMFDMode(" + std::to_string(mode) + ") -> " + (it == modes.end() ? "false" : "true");
    });
    if (it == modes.end()) return false;
    const std::string name = it->name;
    hostsim::CloseWhere([&](const hostsim::Display& d) { return d.mode == name; }, true);
    modes.erase(std::remove_if(modes.begin(), modes.end(), [&](const hostsim::World::MfdMode& m) { return m.id == mode; }),
                modes.end());
    return true;
}

// The title and the initial text are only read.
void oapiOpenInputBox(char* title, bool (*Clbk)(void*, char*, void*), char* buf, int vislen, void* usrdata) {
    // One box at a time: a new request replaces one still waiting for its answer.
    hostsim::InputBox& box = hostsim::Box();
    box = hostsim::InputBox();
    box.title = hostsim::Bounded(title);
    box.initial = hostsim::Bounded(buf);
    box.vislen = vislen;
    box.clbk = Clbk;
    box.usrdata = usrdata;
    box.open = Clbk != nullptr;
    box.owner = TheWorld().Caller();
    if (box.owner.empty()) box.owner = "host";
    hostsim::internal::TraceCall(nullptr, [&] {
        return "oapiOpenInputBox(\"" + box.title + "\" " + std::to_string(vislen) + ")" +
               (box.open ? "" : " -> refused: no callback");
    });
}
