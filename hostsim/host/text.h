// text.h - text helpers of the host library, for hostsim's own code too: trimming,
// comments, case-blind comparison, strict number parsing and bounded formatting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {
namespace text {

/// The text without leading and trailing blanks.
std::string Trim(const std::string& s);
/// The text up to its first ';' (a comment), trimmed.
std::string StripComment(const std::string& s);
/// A character with ASCII upper case letters made lower case (names compare this way).
inline char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
/// True when a and b are equal ignoring ASCII case.
bool EqualNoCase(std::string_view a, std::string_view b);
/// True when s begins with prefix, ignoring ASCII case.
bool StartsNoCase(std::string_view s, std::string_view prefix);
/// A 64-bit hash of a text with ASCII case folded (FNV-1a): texts that EqualNoCase
/// calls equal have the same hash.
std::uint64_t HashNoCase(std::string_view s);
/// A text of at most kShortKeyLength characters as one word: its characters with ASCII
/// case folded, one per byte from the lowest, then zeros (two such texts are equal
/// ignoring case exactly when their words are); false, key untouched, for a longer text.
/// The text is read up to its end and no further.
constexpr int kShortKeyLength = 7;
inline bool ShortKeyNoCase(const char* s, std::uint64_t& key) {
    std::uint64_t k = 0;
    for (int i = 0; i <= kShortKeyLength; ++i) {
        const char c = s[i];
        if (c == '\0') {
            key = k;
            return true;
        }
        k |= std::uint64_t{static_cast<unsigned char>(FoldCase(c))} << (8 * i);
    }
    return false;
}
/// ShortKeyNoCase of a whole string; a word no short text has (all bits set) when the
/// string is longer or holds a NUL.
std::uint64_t ShortKeyNoCase(const std::string& s);
/// The words of a line, split at blanks.
std::vector<std::string> Words(const std::string& s);
/// Parses a whole word as a finite double; false on anything else.
bool ParseDouble(const std::string& word, double& out);
/// Parses a whole word as a decimal int in range; false on anything else.
bool ParseInt(const std::string& word, int& out);
/// Reads a text file's lines as the host reads them: a line ends at a newline, a carriage
/// return before it is dropped, and a NUL byte ends the line's text (the host's lines are
/// C strings: what follows it on that line is never seen). False, with nothing read, when
/// the file cannot be opened or read (a folder, say).
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);
/// snprintf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace text
}  // namespace hostsim
