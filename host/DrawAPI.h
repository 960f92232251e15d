// DrawAPI.h - the host's device-independent drawing interface: oapi::Sketchpad, the
// surface a HUD is drawn on, declared as the host's SDK declares it (the members the
// modules use: text colour and text output).
#pragma once

#include "OrbiterAPI.h"

namespace oapi {

/// A drawing surface the host (its graphics client) hands to a drawing callback. The
/// host implements it; a module only calls it. Polymorphic with a virtual destructor.
class OAPIFUNC Sketchpad {
public:
    /// A drawing context on surface s.
    Sketchpad(SURFHANDLE s);
    virtual ~Sketchpad();
    /// Sets the colour of text drawn from now on (0x00BBGGRR); returns the previous one.
    virtual DWORD SetTextColor(DWORD col);
    /// Draws the first len characters of str with its top left corner at (x, y),
    /// pixels; true when drawn.
    virtual bool Text(int x, int y, const char* str, int len);
    /// The surface drawn on.
    inline SURFHANDLE GetSurface() const { return surf; }

private:
    SURFHANDLE surf;
};

}  // namespace oapi
