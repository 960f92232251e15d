// ArrayKeys.cpp - the query codes and command keys of an array segment: what each
// query answers and what each key (G, K, N, M, numeric keypad 1 to 9) does.
#include <climits>

#include "ArraySegment.h"

namespace {

/// A state as a query answers it: value + 1, so that 0 stays "not taken"; the
/// largest int answers itself.
int Offset(int value) { return value == INT_MAX ? INT_MAX : value + 1; }

/// Query codes of an array segment.
enum : DWORD {
    kQueryPower = 2300,
    kQueryDeploy = 2301,
    kQuerySun = 2302,
    kQuerySarj = 2303,
    kQueryAbBga = 2304,
    kQueryCdBga = 2305,
    kQueryAttached = 2306,
};

/// What a command key acts on.
enum class Action { Deploy, SunTracking, AbBga, CdBga, Sarj };

/// One command key: its action, the motor command it gives (joint keys) and whether
/// it also switches the host's kill-rotation mode off.
struct KeyCommand {
    DWORD key;
    Action action;
    MotorCommand motor;
    bool killRotationOff;
};

const KeyCommand kCommands[] = {
    {OAPI_KEY_G, Action::Deploy, Stop, false},
    {OAPI_KEY_K, Action::SunTracking, Stop, false},
    {OAPI_KEY_NUMPAD7, Action::CdBga, Plus, false},
    {OAPI_KEY_NUMPAD8, Action::CdBga, Stop, false},
    {OAPI_KEY_NUMPAD9, Action::CdBga, Minus, false},
    {OAPI_KEY_NUMPAD4, Action::AbBga, Plus, false},
    {OAPI_KEY_NUMPAD5, Action::AbBga, Stop, true},
    {OAPI_KEY_NUMPAD6, Action::AbBga, Minus, false},
    {OAPI_KEY_NUMPAD1, Action::Sarj, Plus, false},
    {OAPI_KEY_NUMPAD2, Action::Sarj, Stop, false},
    {OAPI_KEY_NUMPAD3, Action::Sarj, Minus, false},
};

/// Gimbal commands and sun tracking are taken while the CD wing is deployed and the
/// array is Closed, Opening or Open.
bool GimbalGuard(const ArrayState& s) { return s.cdStage == Deployed && s.deploy < Closing; }

/// Every joint motor to Stop (the SARJ's only where the segment has one).
void StopMotors(ArrayState& s, const ArrayTraits& t) {
    s.abBgaMotor = Stop;
    s.cdBgaMotor = Stop;
    if (t.hasSarj) s.sarjMotor = Stop;
}

/// G: deploy, pause, continue or stow; answers the new deployment state + 1.
int Deploy(ArrayState& s, const ArrayTraits& t) {
    if (s.deploy == Opening) {
        s.deploy = OpeningPaused;
    } else if (s.deploy == OpeningPaused) {
        s.deploy = Opening;
    }
    if (s.deploy == Closing) {
        s.deploy = ClosingPaused;
    } else if (s.deploy == ClosingPaused) {
        s.deploy = Closing;
    }
    if (s.deploy == Closed) {
        s.deploy = Opening;
        ToggleStage(s.motorsStage);
    }
    if (s.deploy == Open) {
        s.deploy = Closing;
        s.autoSun = 0;
        StopMotors(s, t);
    }
    return Offset(s.deploy);
}

/// K: sun tracking on or off under the gimbal guard; answers the flag + 1.
int SunTracking(ArrayState& s, const ArrayTraits& t) {
    if (GimbalGuard(s)) {
        if (s.autoSun == 0) {
            s.autoSun = 1;
        } else if (s.autoSun == 1) {
            s.autoSun = 0;
            StopMotors(s, t);
        }
    }
    return Offset(s.autoSun);
}

}  // namespace

bool ArraySegment::AnswerQuery(DWORD key, int& answer) const {
    switch (key) {
        case kQueryPower: answer = state.powerValue; return true;
        case kQueryDeploy: answer = Offset(state.deploy); return true;
        case kQuerySun: answer = Offset(state.autoSun); return true;
        case kQuerySarj:
            if (!traits.hasSarj) return false;
            answer = Offset(state.sarjMotor);
            return true;
        case kQueryAbBga: answer = Offset(state.abBgaMotor); return true;
        case kQueryCdBga: answer = Offset(state.cdBgaMotor); return true;
        case kQueryAttached: answer = HoldsChild() ? 2 : 1; return true;
        default: return false;
    }
}

int ArraySegment::RunCommand(DWORD key) {
    for (const KeyCommand& c : kCommands) {
        if (c.key != key) continue;
        switch (c.action) {
            case Action::Deploy: return Deploy(state, traits);
            case Action::SunTracking: return SunTracking(state, traits);
            case Action::AbBga:
                if (GimbalGuard(state)) state.abBgaMotor = c.motor;
                break;
            case Action::CdBga:
                if (GimbalGuard(state)) state.cdBgaMotor = c.motor;
                break;
            case Action::Sarj:
                if (!traits.hasSarj) return 0;
                state.sarjMotor = c.motor;
                break;
        }
        if (c.killRotationOff) DeactivateNavmode(NAVMODE_KILLROT);
        return 1;
    }
    return SegmentVessel::RunCommand(key);
}
