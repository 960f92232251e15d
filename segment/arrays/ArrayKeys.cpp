// ArrayKeys.cpp - the query codes and command keys of an array segment: what each
// query answers and what each key (G, K, N, M, numeric keypad 1 to 9) does.
#include <climits>

#include "ArrayProtocol.h"
#include "ArraySegment.h"

namespace {

/// A state as a query answers it: value + 1, so that 0 stays "not taken"; the
/// largest int answers itself.
int Offset(int value) { return value == INT_MAX ? INT_MAX : value + 1; }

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

const KeyCommand kKeyCommands[] = {
    {kCommandDeploy, Action::Deploy, Stop, false},
    {kCommandSunTracking, Action::SunTracking, Stop, false},
    {kCommandCdBgaPlus, Action::CdBga, Plus, false},
    {kCommandCdBgaStop, Action::CdBga, Stop, false},
    {kCommandCdBgaMinus, Action::CdBga, Minus, false},
    {kCommandAbBgaPlus, Action::AbBga, Plus, false},
    {kCommandAbBgaStop, Action::AbBga, Stop, true},
    {kCommandAbBgaMinus, Action::AbBga, Minus, false},
    {kCommandSarjPlus, Action::Sarj, Plus, false},
    {kCommandSarjStop, Action::Sarj, Stop, false},
    {kCommandSarjMinus, Action::Sarj, Minus, false},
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
        case kQuerySunTracking: answer = Offset(state.autoSun); return true;
        case kQuerySarjMotor:
            if (!traits.hasSarj) return false;
            answer = Offset(state.sarjMotor);
            return true;
        case kQueryAbBgaMotor: answer = Offset(state.abBgaMotor); return true;
        case kQueryCdBgaMotor: answer = Offset(state.cdBgaMotor); return true;
        case kQueryAttached: answer = HoldsChild() ? 2 : 1; return true;
        default: return false;
    }
}

int ArraySegment::RunCommand(DWORD key) {
    for (const KeyCommand& c : kKeyCommands) {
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
