// ArrayScenario.h - reading an array segment's scenario lines: the checked field
// scanner and the matching of a line to its state key.
#pragma once

#include <cstdint>
#include <type_traits>

#include "ArrayState.h"

/// Reads the numbers of one scenario line in order. White space before each number
/// is skipped; the first field that does not parse ends the scan, and every later
/// read fails too. A field parses when it is a decimal integer that fits 32 bits, or
/// for a double a number that is finite; the target of a failed read is untouched.
class FieldScanner {
public:
    explicit FieldScanner(const char* text) : next(text) {}

    /// Reads a decimal 32-bit integer; false if it does not parse.
    bool Int(std::int32_t& value);
    /// Reads a finite double; false if it does not parse.
    bool Real(double& value);

    /// Reads a field of the state record: a double, or an integer code (a stage,
    /// motor or deployment state, or a flag).
    template <class Field>
    bool Read(Field& field) {
        if constexpr (std::is_floating_point_v<Field>) {
            return Real(field);
        } else {
            std::int32_t code = 0;
            if (!Int(code)) return false;
            field = static_cast<Field>(code);
            return true;
        }
    }

private:
    const char* next;  ///< where the next field starts; null once a field failed
};

/// Takes a line that begins with one of the state keys (ignoring case, compared over
/// the key's length only; the first key that matches wins) and stores the fields that
/// parse. False for a line of no state key, which belongs to the host. Without the
/// SARJ a "P4ROT" line is not a state line.
bool ReadStateLine(ArrayState& s, bool hasSarj, const char* line);
