// ArrayControlMFD.h - the array control display mode: the module-wide state that every
// open display shares, the calls into array segments, and the display class.
#pragma once

#include <cstddef>

#include "ArrayProtocol.h"
#include "Orbitersdk.h"

constexpr std::size_t kArrayNameLen = 255;  ///< longest selected name, characters
constexpr std::size_t kRowNameLen = 19;     ///< longest listed name, characters
constexpr int kArrayRows = 10;              ///< rows of the array list

/// One listed array segment: its name and power output.
struct ArrayRow {
    char name[kRowNameLen + 1];  ///< first 19 characters of the vessel's name
    double power;                ///< W
};

/// The one record that every open display of the mode shares; all zero at load.
struct ArrayDisplayState {
    int modeId;                            ///< id of the registered mode
    int page;                              ///< current page, 0 or 1 (a scenario may bring others)
    char selectedName[kArrayNameLen + 1];  ///< name of the selected array vessel
    int deployAnswer;                      ///< answer to kQueryDeploy
    int sunAnswer;                         ///< answer to kQuerySunTracking
    int attachAnswer;                      ///< answer to kQueryAttached
    int sarjAnswer;                        ///< answer to kQuerySarjMotor
    int abBgaAnswer;                       ///< answer to kQueryAbBgaMotor
    int cdBgaAnswer;                       ///< answer to kQueryCdBgaMotor
    ArrayRow rows[kArrayRows];             ///< array segments of the latest scan
    int storedPage;                        ///< page kept by StoreStatus
    char storedName[kArrayNameLen + 1];    ///< selected name kept by StoreStatus
};

/// The module-wide state.
extern ArrayDisplayState g_arrayState;

/// Sends a query code (down false, the all-zero key state) and returns the answer.
int QueryArray(VESSEL2* vessel, DWORD code);
/// Sends a command key code (down true, the all-zero key state) and returns the result.
int CommandArray(VESSEL2* vessel, DWORD key);
/// The vessel's answer to kQueryDeploy, above 0 exactly for an array segment; 0 without
/// a call for a vessel without callbacks (no interface, or interface version 0). vessel
/// receives the interface that was asked, or null.
int IsArraySegment(OBJHANDLE hVessel, VESSEL2** vessel);
/// The array segment with a name (the host's lookup), or null.
VESSEL2* ArraySegmentNamed(const char* name);
/// Reads the sun-tracking, attachment and three motor answers of the selected array.
void ReadSelectedArrayState(VESSEL2* vessel);
/// Rebuilds the array list and refreshes the answers of the selected array.
void RefreshArrayList();
/// Makes the array named text the selection when it is an array segment; true then.
/// Only the shared state changes (no display is told).
bool SelectSharedArray(const char* text);
/// Copies page and selected name into the stored copy.
void StoreSharedStatus();
/// An ASCII letter in lower case; any other character as it is.
char LowerAscii(char c);
/// Copies text into a name buffer of kArrayNameLen + 1 characters, cut to fit.
void CopyArrayName(char* dest, const char* text);

/// One open display of the array control mode. All state lives in g_arrayState.
class ArrayControlMFD : public GraphMFD {
public:
    /// A display of w by h pixels in the cockpit of vessel.
    ArrayControlMFD(DWORD w, DWORD h, VESSEL* vessel);
    /// Takes the display off the list of live displays.
    ~ArrayControlMFD() override;

    /// Scans the arrays and draws the current page.
    void Update(HDC hDC) override;
    /// Runs the action of a display key; false for a key the display does not know.
    bool ConsumeKeyBuffered(DWORD key) override;
    /// A left-button press runs the key of the current page's button.
    bool ConsumeButton(int bt, int event) override;
    /// The label of a button of the current page, or null; the text is the module's own
    /// writable copy (the host's form), which the host only reads.
    char* ButtonLabel(int bt) override;
    /// The current page's menu; returns its entry count.
    int ButtonMenu(const MFDBUTTONMENU** menu) const override;
    /// Writes the "ARRAY" and "TRSPG" lines.
    void WriteStatus(FILEHANDLE scn) const override;
    /// Reads the "ARRAY" and "TRSPG" lines up to the line "END_MFD" and queries the named array.
    void ReadStatus(FILEHANDLE scn) override;
    /// Keeps page and selected name across a mode switch.
    void StoreStatus() const override;
    /// Brings back the kept page and, when one was kept, the name.
    void RecallStatus() override;

    /// Selects the array named text (from the input box); true when it is one.
    bool SelectArrayByName(const char* text);
    /// Sends a command key code to the selected array.
    void SendArrayCommand(DWORD key);
    /// Asks the host to fetch labels again and redraw.
    void RefreshButtonsAndDisplay();

    /// Selects the first array segment in vessel index order.
    void SelectFirstArray();

private:
    void OpenInputBox();
    void ChangePage();
    void DrawPage0(HDC hDC) const;
    void DrawPage1(HDC hDC) const;
};

/// Adds a display to the list of live displays; false when the list is full.
bool AddLiveDisplay(ArrayControlMFD* display);
/// Takes a display off the list of live displays.
void RemoveLiveDisplay(const ArrayControlMFD* display);
/// The token that names a live display to the input box.
void* LiveDisplayToken(const ArrayControlMFD* display);
/// The live display a token names, or null when it has been closed.
ArrayControlMFD* LiveDisplayOf(void* token);
/// Asks every live display to fetch labels again and redraw.
void RefreshAllDisplays();
