// ArrayScenario.cpp - an array segment's scenario lines: writing them, and reading
// them back with a checked scanner before every animation is put where they say.
#include "ArrayScenario.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ArrayProtocol.h"
#include "ArraySegment.h"

namespace {

/// The state lines of an array segment, in the order they are written and matched:
/// calls line(key, fields...) with references to the fields in line order.
template <class State, class Line>
void ForEachStateLine(State& s, bool hasSarj, Line&& line) {
    line("AUTOSUN", s.autoSun);
    line("DEPLOY", s.deploy);
    if (hasSarj) line(kSarjLineKey, s.sarjMotor, s.sarj);
    line("MOTORS", s.motorsStage, s.motors);
    line("SOLPAB", s.abStage, s.abBlanket, s.abMast);
    line("SOLPCD", s.cdStage, s.cdBlanket, s.cdMast);
    line("RAD", s.radStage, s.rad);
    line(kGimbalLineKey, s.abBgaMotor, s.abBga, s.cdBgaMotor, s.cdBga);
}

/// True when the line begins with the key, ignoring case.
bool BeginsWithKey(const char* line, const char* key) {
    for (; *key != '\0'; ++line, ++key) {
        if (std::toupper(static_cast<unsigned char>(*line)) != std::toupper(static_cast<unsigned char>(*key)))
            return false;
    }
    return true;
}

/// Appends one field as it is written: an integer code "%d", a double "%0.4f".
template <class Field>
void AppendField(std::string& text, const Field& field) {
    // Wide enough for the widest finite double with four decimals.
    char number[400];
    if constexpr (std::is_floating_point_v<Field>) {
        std::snprintf(number, sizeof number, "%0.4f", field);
    } else {
        std::snprintf(number, sizeof number, "%d", static_cast<int>(field));
    }
    if (!text.empty()) text += ' ';
    text += number;
}

}  // namespace

bool FieldScanner::Int(std::int32_t& value) {
    if (next == nullptr) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(next, &end, 10);
    if (end == next || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
        next = nullptr;
        return false;
    }
    value = static_cast<std::int32_t>(v);
    next = end;
    return true;
}

bool FieldScanner::Real(double& value) {
    if (next == nullptr) return false;
    char* end = nullptr;
    const double v = std::strtod(next, &end);
    if (end == next || !std::isfinite(v)) {
        next = nullptr;
        return false;
    }
    value = v;
    next = end;
    return true;
}

bool ReadStateLine(ArrayState& s, bool hasSarj, const char* line) {
    bool taken = false;
    ForEachStateLine(s, hasSarj, [&](const char* key, auto&... fields) {
        if (taken || !BeginsWithKey(line, key)) return;
        taken = true;
        FieldScanner scan(line + std::strlen(key));
        static_cast<void>((scan.Read(fields) && ...));
    });
    return taken;
}

void ArraySegment::clbkSaveState(FILEHANDLE scn) {
    VESSEL2::clbkSaveState(scn);
    // The one-number lines (the flag and the deployment state) go through the host's
    // integer writer, the others as text. The writers take writable text: key and value
    // are handed over in buffers of this call's own (key is the literal's array).
    ForEachStateLine(state, traits.hasSarj, [&](const auto& key, const auto&... fields) {
        char item[sizeof key];
        std::memcpy(item, key, sizeof key);
        if constexpr (sizeof...(fields) == 1) {
            (oapiWriteScenario_int(scn, item, static_cast<int>(fields)), ...);
        } else {
            std::string text;
            (AppendField(text, fields), ...);
            oapiWriteScenario_string(scn, item, text.data());
        }
    });
}

void ArraySegment::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (!ReadStateLine(state, traits.hasSarj, line)) ParseScenarioLineEx(line, status);
    }
    ApplyAnimations(state, traits, *this);
}
