// MFDAPI.h - the host's multi-function display interface: the MFD base class that a
// display mode derives from, and GraphMFD.
#pragma once

#include "OrbiterAPI.h"

class VESSEL;

/// One open display of a mode. The host creates it through the mode's message
/// callback, calls its operations and destroys it when the display closes.
class OAPIFUNC MFD {
public:
    /// w, h: display size in pixels; vessel: the cockpit vessel.
    MFD(DWORD w, DWORD h, VESSEL* vessel);
    virtual ~MFD();
    /// Redraw the display on hDC.
    virtual void Update(HDC hDC) = 0;
    /// A buffered key; true when taken.
    virtual bool ConsumeKeyBuffered(DWORD key);
    /// The immediate key state; true when taken.
    virtual bool ConsumeKeyImmediate(char* kstate);
    /// A mouse event (PANEL_MOUSE_...) on button bt; true when taken.
    virtual bool ConsumeButton(int bt, int event);
    /// The label of button bt, or null.
    virtual const char* ButtonLabel(int bt);
    /// Stores a pointer to the button menu in *menu (when given); returns the entry count.
    virtual int ButtonMenu(const MFDBUTTONMENU** menu) const;
    /// Write the display's lines into a scenario.
    virtual void WriteStatus(FILEHANDLE scn) const;
    /// Read the display's lines from a scenario.
    virtual void ReadStatus(FILEHANDLE scn);
    /// Keep the state across a mode switch.
    virtual void StoreStatus() const;
    /// Bring back what StoreStatus kept.
    virtual void RecallStatus();

protected:
    /// Draws the display's title.
    void Title(HDC hDC, const char* title) const;
    /// Selects the host's default display font i (0 is the standard font).
    HFONT SelectDefaultFont(HDC hDC, DWORD i) const;
    /// Asks the host for a redraw.
    void InvalidateDisplay();
    /// Asks the host to fetch the button labels again.
    void InvalidateButtons();

    DWORD W, H;    ///< display size, pixels
    DWORD cw, ch;  ///< character cell of the default font, pixels
    VESSEL* pV;    ///< the cockpit vessel

private:
    friend struct MFDHostAccess;
    void* display_;  // the host's display record
};

/// A display with the host's graph facilities.
class OAPIFUNC GraphMFD : public MFD {
public:
    /// w, h: display size in pixels; vessel: the cockpit vessel.
    GraphMFD(DWORD w, DWORD h, VESSEL* vessel);
    ~GraphMFD() override;
};
