// display.h - multi-function displays: registered modes, open displays (left and
// right cockpit displays and more), their keys, buttons, labels, menus, status and
// the host's input box.
#pragma once

#include <string>
#include <vector>

#include "hostsim/host/draw.h"
#include "hostsim/host/world.h"

namespace hostsim {
struct Display;
}

/// The host's side of an MFD object (the class the MFD base names as its friend): each
/// open display's record is one, and an MFD points at the record of its display.
class Instrument_User {
public:
    /// The display an MFD object belongs to, or null.
    static hostsim::Display* Of(const MFD& m);
    /// Makes an MFD object belong to no display.
    static void Detach(MFD& m);
};

namespace hostsim {

/// One open display.
struct Display : Instrument_User {
    int slot = 0;            ///< 0 Left, 1 Right, 2 and up: further displays
    std::string mode;        ///< registered mode name
    std::string who;         ///< the name its code runs as in the trace: "MODE SLOT"
    MFD* mfd = nullptr;              ///< made by the mode's message callback
    const Vessel* vessel = nullptr;  ///< cockpit vessel
    DWORD w = 0, h = 0, cw = 0, ch = 0;
    int invalidateDisplayCount = 0;
    int invalidateButtonsCount = 0;
};

/// The host's text input box while it waits for an answer.
struct InputBox {
    bool open = false;
    std::string title;
    bool (*clbk)(void*, char*, void*) = nullptr;
    std::string initial;
    int vislen = 0;
    void* usrdata = nullptr;
    std::string owner;  ///< the module code that opened it, as the trace names it
};
/// The input box of this process.
const InputBox& TheInputBox();
/// The user dismisses the open input box, if any: it closes without calling back.
void CancelInputBox();

/// The smallest and largest display, pixels: at least 38 x 24 (a cell of its default
/// font at least 1 pixel each way); the open message carries each size in 16 bits.
constexpr DWORD kMinDisplayWidth = 38, kMinDisplayHeight = 24, kMaxDisplaySize = 0xFFFF;

/// The size (pixels) of the displays the host opens when no size is given: those of a
/// scenario's display blocks, and `mfd open` without one. 256 x 256 at start.
struct DisplaySize {
    DWORD w = 256, h = 256;
};
const DisplaySize& TheDisplaySize();
/// Sets that size; throws Error outside kMinDisplayWidth x kMinDisplayHeight to
/// kMaxDisplaySize x kMaxDisplaySize.
void SetDisplaySize(DWORD w, DWORD h);

/// The character cell of the default display font of a display H pixels high, as the
/// host makes it: a fixed-pitch font of height ch = floor(9 H / 200) and average width
/// cw = round(ch x 1229 / 2048) (the font's advance per em), at least 1 pixel each. The
/// width does not depend on the display's width (a square display is 36.6 to 38.5 cells wide).
void DisplayFontCell(DWORD h, DWORD& cw, DWORD& ch);

/// Makes a mode known: when no registered mode has the name (ignoring case), loads the
/// plug-in of that name, which registers it (the user activates a module in the real
/// host; hostsim does it for scenario display blocks and "mfd open"). Throws Error.
void LoadModePlugin(const std::string& mode);

/// Opens a display of a registered mode (name ignoring case) in a slot, for a
/// cockpit vessel: message 1, then RecallStatus. Throws Error (unknown mode, slot in use,
/// the callback returned no display).
const Display& OpenDisplay(int slot, const std::string& mode, const Vessel& cockpit, DWORD w = 256, DWORD h = 256,
                           bool recall = true);
/// Closes a display: StoreStatus, message 2, then the object is destroyed. Throws Error.
void CloseDisplay(int slot);
/// Closes every open display (StoreStatus first when store), in slot order.
void CloseAllDisplays(bool store);
/// Closes the displays in a vessel's cockpit (before the vessel goes away).
void CloseDisplaysOf(const Vessel& v, bool store);
/// The open display in a slot; throws Error.
const Display& GetDisplay(int slot);
/// "Left", "Right" or the number of a slot.
std::string SlotName(int slot);
/// The slot of "Left", "Right" or a number; throws Error.
int ParseSlot(const std::string& s);

/// Calls Update on a fresh display surface.
Drawing DrawDisplay(const Display& d);
/// Calls Update on a fresh display surface recorded into a drawing, whose storage is
/// used again (a redraw into the same drawing allocates nothing once it has grown).
void DrawDisplay(const Display& d, Drawing& into);
/// ConsumeKeyBuffered.
bool DisplayKey(const Display& d, DWORD key);
/// ConsumeButton with a mouse event (PANEL_MOUSE_...).
bool DisplayButton(const Display& d, int bt, int event);
/// ButtonLabel; empty for none.
std::string DisplayLabel(const Display& d, int bt, bool* none = nullptr);
/// ButtonMenu: the entries (empty when the mode offers none).
std::vector<MFDBUTTONMENU> DisplayMenu(const Display& d);
/// StoreStatus / RecallStatus.
void StoreDisplay(const Display& d);
void RecallDisplay(const Display& d);
/// WriteStatus: the lines it writes.
std::vector<std::string> WriteDisplayStatus(const Display& d);
/// ReadStatus with the given lines.
void ReadDisplayStatus(const Display& d, const std::vector<std::string>& lines);
/// Answers the open input box: calls its callback with text; returns its result.
/// Throws Error when no input box is open.
bool AnswerInputBox(const std::string& text);

/// Writes every open display's block (BEGIN_MFD ... END_MFD) into a scenario text.
void WriteDisplayBlocks(std::vector<std::string>& out);
/// Opens the displays of a scenario's display blocks (after its vessels exist).
struct DisplayBlock {
    int slot;
    std::string mode;
    std::vector<std::string> lines;
    int line;  ///< line number of the BEGIN_MFD
};
void OpenDisplayBlocks(const std::vector<DisplayBlock>& blocks, const Vessel* cockpit);

}  // namespace hostsim
