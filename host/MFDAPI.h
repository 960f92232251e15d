// MFDAPI.h - the host's multi-function display interface: the MFD base class that a
// display mode derives from, and GraphMFD, declared as the host's SDK declares them.
#pragma once

#include "OrbiterAPI.h"

class Instrument_User;  // the host's own record of an open display

/// One open display of a mode. The host creates it through the mode's message
/// callback, calls its operations and destroys it (through the virtual destructor)
/// when the display closes. Every operation but Update has a default that does nothing.
class OAPIFUNC MFD {
public:
    /// w, h: display size in pixels; vessel: the cockpit vessel.
    MFD(DWORD w, DWORD h, VESSEL* vessel);
    virtual ~MFD();
    /// Redraw the display on hDC.
    virtual void Update(HDC hDC) = 0;
    /// Asks the host for a redraw.
    void InvalidateDisplay();
    /// Asks the host to fetch the button labels again.
    void InvalidateButtons();
    /// Draws the display's title.
    void Title(HDC hDC, const char* title) const;
    /// Selects the host's default display font i (0 is the standard font).
    HFONT SelectDefaultFont(HDC hDC, DWORD i) const;
    /// A buffered key; true when taken.
    virtual bool ConsumeKeyBuffered(DWORD) { return false; }
    /// The immediate key state; true when taken.
    virtual bool ConsumeKeyImmediate(char*) { return false; }
    /// A mouse event (PANEL_MOUSE_...) on button bt; true when taken.
    virtual bool ConsumeButton(int, int) { return false; }
    /// The label of button bt, or null. The host only reads the text.
    virtual char* ButtonLabel(int) { return 0; }
    /// Stores a pointer to the button menu in *menu; returns the entry count.
    virtual int ButtonMenu(const MFDBUTTONMENU**) const { return 0; }
    /// Write the display's lines into a scenario.
    virtual void WriteStatus(FILEHANDLE) const {}
    /// Read the display's lines from a scenario.
    virtual void ReadStatus(FILEHANDLE) {}
    /// Keep the state across a mode switch.
    virtual void StoreStatus() const {}
    /// Bring back what StoreStatus kept.
    virtual void RecallStatus() {}

protected:
    DWORD W, H;    ///< display size, pixels
    DWORD cw, ch;  ///< character cell of the default font, pixels
    VESSEL* pV;    ///< the cockpit vessel

private:
    friend class Instrument_User;
    Instrument_User* instr;  // the host's display record
};

/// A display with the host's graph facilities.
class OAPIFUNC GraphMFD : public MFD {
public:
    /// w, h: display size in pixels; vessel: the cockpit vessel.
    GraphMFD(DWORD w, DWORD h, VESSEL* vessel);
    virtual ~GraphMFD();
};
