// ArrayProtocol.h - the codes between the array segments and anyone who asks them: the
// query codes and command key codes a segment takes through clbkConsumeBufferedKey, and
// the labels of its HUD's power lines, the keys of its joints' scenario lines, and the
// wing geometry by which a segment's joint angles point its wings. The segments, the array control display and hostsim's tools
// take them from here; nothing else is shared between them.
#pragma once

#include <cmath>

#include "Orbitersdk.h"

// Query codes: answered whatever the down flag and the key state, changing nothing. Every
// answer but the power value is the value + 1, so that 0 means "not taken".
constexpr DWORD kQueryPower = 2300;        ///< power value of both wings, W (no offset)
constexpr DWORD kQueryDeploy = 2301;       ///< deployment state + 1; above 0 marks an array segment
constexpr DWORD kQuerySunTracking = 2302;  ///< sun tracking flag + 1
constexpr DWORD kQuerySarjMotor = 2303;    ///< SARJ motor + 1 (no query of a segment without a SARJ)
constexpr DWORD kQueryAbBgaMotor = 2304;   ///< AB BGA motor + 1
constexpr DWORD kQueryCdBgaMotor = 2305;   ///< CD BGA motor + 1
constexpr DWORD kQueryAttached = 2306;     ///< 2 while a vessel is held at the parent attachment point, else 1

// Command key codes: the host key codes of the segment's own keys, taken with down true
// and no shift key held.
constexpr DWORD kCommandDeploy = OAPI_KEY_G;          ///< deploy, pause, continue or stow
constexpr DWORD kCommandSunTracking = OAPI_KEY_K;     ///< sun tracking on or off
constexpr DWORD kCommandGrapple = OAPI_KEY_N;         ///< grapple at the parent attachment point
constexpr DWORD kCommandRelease = OAPI_KEY_M;         ///< release what the parent attachment point holds
constexpr DWORD kCommandSarjPlus = OAPI_KEY_NUMPAD1;  ///< SARJ motor Plus
constexpr DWORD kCommandSarjStop = OAPI_KEY_NUMPAD2;  ///< SARJ motor Stop
constexpr DWORD kCommandSarjMinus = OAPI_KEY_NUMPAD3;  ///< SARJ motor Minus
constexpr DWORD kCommandAbBgaPlus = OAPI_KEY_NUMPAD4;  ///< AB BGA motor Plus
constexpr DWORD kCommandAbBgaStop = OAPI_KEY_NUMPAD5;  ///< AB BGA motor Stop, and kill rotation off
constexpr DWORD kCommandAbBgaMinus = OAPI_KEY_NUMPAD6;  ///< AB BGA motor Minus
constexpr DWORD kCommandCdBgaPlus = OAPI_KEY_NUMPAD7;  ///< CD BGA motor Plus
constexpr DWORD kCommandCdBgaStop = OAPI_KEY_NUMPAD8;  ///< CD BGA motor Stop
constexpr DWORD kCommandCdBgaMinus = OAPI_KEY_NUMPAD9;  ///< CD BGA motor Minus

// The labels that begin the HUD lines of the two wings' power ("AB Panels:  0.000 kW").
constexpr char kAbPowerLabel[] = "AB Panels:";
constexpr char kCdPowerLabel[] = "CD Panels:";

// The keys of the scenario lines in which a segment saves its joints' states (fractions
// of a turn): "P4ROT MOTOR SARJ" (a segment with a SARJ only) and
// "SOLPROT ABMOTOR ABBGA CDMOTOR CDBGA".
constexpr char kSarjLineKey[] = "P4ROT";
constexpr char kGimbalLineKey[] = "SOLPROT";

/// A wing's sun-facing normal in the segment's frame (a unit vector) at the SARJ angle
/// whose cosine and sine are cosSarj and sinSarj (1 and 0 on a segment without a SARJ)
/// and the wing's gimbal angle bga (rad). The caller works out the SARJ's cosine and
/// sine, once for both wings.
inline VECTOR3 WingNormal(double cosSarj, double sinSarj, double bga) {
    const double sinBga = std::sin(bga);
    return _V(cosSarj * sinBga, sinSarj * sinBga, std::cos(bga));
}
