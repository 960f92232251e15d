// display_commands.cpp - the script commands for multi-function displays ("mfd ...")
// and the host's input box: each reads its words, then asks the host library to act.
#include "hostsim/host/display.h"
#include "hostsim/host/text.h"
#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {

using text::Format;

namespace {


// Wraps text lines in the answer shared by the commands that print about one display: it marks the
// output as printed and adds the "slot" field, so a caller adds just the fields of its own.
Output Lines(std::vector<std::string> lines, const Display& d) {
    Output out;
    out.printed = true;
    out.lines = std::move(lines);
    out.fields["slot"] = SlotName(d.slot);
    return out;
}

// Consumes the next word as the slot, so a command has to call it before it reads its other words.
const Display& TakeDisplay(Args& args) { return GetDisplay(ParseSlot(args.Text("display slot"))); }

// Gives a yes-or-no answer twice: as the printed word "true" or "false", and as a real boolean in
// the "result" field.
Output Answer(const Display& d, bool taken) {
    Output out = Lines({taken ? "true" : "false"}, d);
    out.fields["result"] = taken;
    return out;
}

// After the slot and the mode, the number of words left decides their meaning: none is the focus
// vessel at the current size, one is a vessel, two are W H, three are a vessel and then W H.
Output Open(Context& ctx, Args& args) {
    int slot = ParseSlot(args.Text("display slot"));
    std::string mode = args.Text("mode name");
    const Vessel* cockpit = nullptr;
    // An odd count means a vessel name comes first. It has to be read before the size, because the
    // later test for remaining words takes whatever is left as W H.
    if (args.Left() == 1 || args.Left() == 3) cockpit = &ctx.world.GetVessel(args.Text("vessel name"));
    long long w = TheDisplaySize().w, h = TheDisplaySize().h;
    if (args.Left()) {
        w = args.Integer("width", 1, 0xFFFF);
        h = args.Integer("height", 1, 0xFFFF);
    }
    args.Done();
    // A vessel named on the line wins; the focus vessel is looked up only without one, and a
    // failed lookup gives null, which must not reach the dereference below.
    if (!cockpit) {
        cockpit = ctx.world.FindVessel(ctx.world.Focus());
        if (!cockpit) throw Error("no focus vessel for the display (name a vessel or use focus)");
    }
    // The plug-in is loaded before the display opens, so that its mode can be there to open. A
    // failure is rethrown with the mode name as typed and the original cause in brackets.
    try {
        LoadModePlugin(mode);
    } catch (const Error& e) {
        throw Error(Format("unknown display mode %s: no registered mode and no plug-in of that name (%s)", mode.c_str(),
                           e.what()));
    }
    OpenDisplay(slot, mode, *cockpit, static_cast<DWORD>(w), static_cast<DWORD>(h));
    return {};
}

// Width and height have minimums of their own but share one maximum. Both are read before the
// single call that applies them.
Output Size(Context&, Args& args) {
    const long long w = args.Integer("width", kMinDisplayWidth, kMaxDisplaySize);
    const long long h = args.Integer("height", kMinDisplayHeight, kMaxDisplaySize);
    args.Done();
    SetDisplaySize(static_cast<DWORD>(w), static_cast<DWORD>(h));
    return {};
}

Output Close(Context&, Args& args) {
    int slot = ParseSlot(args.Text("display slot"));
    args.Done();
    CloseDisplay(slot);
    return {};
}

Output Key(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    DWORD key = ParseKey(args.Text("key"));
    args.Done();
    // The "key" field holds the parsed numeric code, not the word the script used.
    Output out = Answer(d, DisplayKey(d, key));
    out.fields["key"] = key;
    return out;
}

Output Button(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    int bt = static_cast<int>(args.Integer("button", 0, kDisplayButtons - 1));
    // This value stands when no event word follows the button number.
    int event = PANEL_MOUSE_LBDOWN;
    // Take consumes the word only if it matches, so an unmatched word is still there for
    // ParseCode. For example, "right" gives PANEL_MOUSE_RBDOWN, while any word other than left or
    // right is parsed as a code with the limit 0xFF.
    if (args.Take("left")) event = PANEL_MOUSE_LBDOWN;
    else if (args.Take("right")) event = PANEL_MOUSE_RBDOWN;
    else if (args.Left()) event = static_cast<int>(ParseCode(args.Text("mouse event"), "mouse event", 0xFF));
    args.Done();
    Output out = Answer(d, DisplayButton(d, bt, event));
    out.fields["button"] = bt;
    out.fields["event"] = event;
    return out;
}

Output Draw(Context& ctx, Args& args) {
    const Display& d = TakeDisplay(args);
    std::string svg;
    // An empty name doubles as "no picture wanted"; the drawing is still made and answered as
    // text.
    if (args.Take("svg")) svg = args.Text("svg file");
    args.Done();
    Drawing drawing = DrawDisplay(d);
    if (!svg.empty()) {
        std::vector<std::string> buttons;
        // The list is filled in button order, so an index in it is the button number.
        for (int bt = 0; bt < kDisplayButtons; ++bt) buttons.push_back(DisplayLabel(d, bt));
        WriteFileWhole(ctx.OutPath(svg), drawing.ToSvg(d.mode + " on " + SlotName(d.slot), buttons));
        // Reported only after the write has returned; a write that throws leaves no entry for a
        // file that was not made.
        ctx.Wrote(ctx.OutPath(svg), d.mode + " picture (" + SlotName(d.slot) + " display)");
    }
    Output out = DrawingOutput(drawing);
    out.fields["slot"] = SlotName(d.slot);
    return out;
}

/// "BT LABEL", or "BT (none)" for a button without one.
std::string LabelLine(const Display& d, int bt, nlohmann::json& labels) {
    // The flag tells a button without a label from one whose label is an empty string. Button 0
    // without a label prints "0 (none)" and adds a JSON null.
    bool none = false;
    std::string label = DisplayLabel(d, bt, &none);
    labels.push_back(none ? nlohmann::json(nullptr) : nlohmann::json(label));
    return Format("%d %s", bt, none ? "(none)" : label.c_str());
}

Output Label(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    int bt = static_cast<int>(args.Integer("button", 0, kDisplayButtons - 1));
    args.Done();
    // An array of one, because LabelLine appends the JSON form of the label as it builds the text.
    // The line must therefore be built before labels[0] is read.
    nlohmann::json labels = nlohmann::json::array();
    Output out = Lines({LabelLine(d, bt, labels)}, d);
    out.fields["button"] = bt;
    out.fields["label"] = labels[0];
    return out;
}

Output Labels(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    args.Done();
    nlohmann::json labels = nlohmann::json::array();
    std::vector<std::string> lines;
    for (int bt = 0; bt < kDisplayButtons; ++bt) lines.push_back(LabelLine(d, bt, labels));
    Output out = Lines(lines, d);
    out.fields["labels"] = labels;
    return out;
}

Output Menu(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    args.Done();
    std::vector<std::string> lines;
    nlohmann::json entries = nlohmann::json::array();
    std::vector<MFDBUTTONMENU> menu = DisplayMenu(d);
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const MFDBUTTONMENU& m = menu[i];
        // Either line pointer may be null. The text shows an empty string then, while the JSON
        // entry below keeps null, so the two cases stay distinct there.
        std::string l1 = m.line1 ? m.line1 : "", l2 = m.line2 ? m.line2 : "";
        // A zero selchar becomes an empty string instead of a string holding a NUL character. An
        // entry 0 with "Select", a null second line and 'S' prints as "0 Select |  | S".
        std::string sel = m.selchar ? std::string(1, m.selchar) : "";
        lines.push_back(Format("%zu %s | %s | %s", i, l1.c_str(), l2.c_str(), sel.c_str()));
        entries.push_back({{"line1", m.line1 ? nlohmann::json(l1) : nlohmann::json(nullptr)},
                           {"line2", m.line2 ? nlohmann::json(l2) : nlohmann::json(nullptr)},
                           {"selchar", sel}});
    }
    // The placeholder is for the printed text only; the "menu" field stays an empty array.
    if (lines.empty()) lines.push_back("no menu");
    Output out = Lines(lines, d);
    out.fields["menu"] = entries;
    return out;
}

Output Store(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    args.Done();
    StoreDisplay(d);
    return {};
}

Output Recall(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    args.Done();
    RecallDisplay(d);
    return {};
}

Output Write(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    args.Done();
    std::vector<std::string> raw = WriteDisplayStatus(d);
    std::vector<std::string> lines;
    // Only the printed copy is trimmed; the "status" field returns the lines with their spacing
    // intact.
    for (const std::string& l : raw) lines.push_back(text::Trim(l));
    if (lines.empty()) lines.push_back("no status lines");
    Output out = Lines(lines, d);
    out.fields["status"] = raw;
    return out;
}

Output Read(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    // Rest hands over all remaining words as the status lines, which is why no Done call follows.
    ReadDisplayStatus(d, args.Rest());
    return {};
}

// Reports the two counters held by the display and leaves them as they are, so a script that wants
// the effect of one step has to compare two readings.
Output Invalidations(Context&, Args& args) {
    const Display& d = TakeDisplay(args);
    args.Done();
    Output out = Lines({Format("display %d buttons %d", d.invalidateDisplayCount, d.invalidateButtonsCount)}, d);
    out.fields["display"] = d.invalidateDisplayCount;
    out.fields["buttons"] = d.invalidateButtonsCount;
    return out;
}

Output Input(Context&, Args& args) {
    // Exactly one quoted word is read as a normal text argument. Anything else, such as two bare
    // words or an empty line, is taken through Raw as a whole.
    std::string text = args.Left() == 1 && args.Quoted() ? args.Text("answer") : args.Raw();
    bool result = AnswerInputBox(text);
    Output out;
    out.printed = true;
    out.lines = {result ? "true" : "false"};
    out.fields["text"] = text;
    out.fields["result"] = result;
    return out;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. Each row holds the command words, the usage text and the handler; a change to a handler's
// words needs the same change in its usage text.
const std::vector<Command>& DisplayCommands() {
    static const std::vector<Command> table = {
        {"mfd open", "mfd open SLOT MODE [VESSEL] [W H]", Open},
        {"mfd size", "mfd size W H", Size},
        {"mfd close", "mfd close SLOT", Close},
        {"mfd key", "mfd key SLOT KEY", Key},
        {"mfd button", "mfd button SLOT BT [left|right|EVENT]", Button},
        {"mfd draw", "mfd draw SLOT [svg FILE]", Draw},
        {"mfd label", "mfd label SLOT BT", Label},
        {"mfd labels", "mfd labels SLOT", Labels},
        {"mfd menu", "mfd menu SLOT", Menu},
        {"mfd store", "mfd store SLOT", Store},
        {"mfd recall", "mfd recall SLOT", Recall},
        {"mfd write", "mfd write SLOT", Write},
        {"mfd read", "mfd read SLOT LINE...", Read},
        {"mfd invalidations", "mfd invalidations SLOT", Invalidations},
        {"input", "input TEXT", Input},
    };
    return table;
}

}  // namespace run
}  // namespace hostsim
