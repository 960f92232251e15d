// text.cpp - text helpers of the host library: trimming, comments, case-blind
// comparison, strict number parsing and bounded formatting; the numbers of traces.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "hostsim/host/internal.h"

namespace hostsim {
namespace text {

namespace {
// The cast keeps bytes above 0x7F from reaching isspace as negative values, for which its
// behaviour is undefined.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Without a ';' find gives npos, and substr then keeps the whole text.
std::string StripComment(const std::string& s) { return Trim(s.substr(0, s.find(';'))); }

namespace {

// The first n characters of a and b are the same, ignoring case (no copies: lookups
// by name run in every frame).
bool SameNoCase(std::string_view a, std::string_view b, std::size_t n) {
    // Nothing here checks lengths: both callers first make sure that a and b hold at least n
    // characters.
    for (std::size_t i = 0; i < n; ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && SameNoCase(a, b, a.size()); }

bool StartsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameNoCase(s, prefix, prefix.size());
}

std::uint64_t ShortKeyNoCase(const std::string& s) {
    std::uint64_t key = ~std::uint64_t{0};
    // The other overload stops at the first NUL, so without this test "ab", NUL, "c" would get the
    // key of "ab". A real key leaves its top byte zero (seven characters fill bits 0 to 55), so it
    // can't equal the all-ones word.
    if (s.size() <= static_cast<std::size_t>(kShortKeyLength) && s.find('\0') == std::string::npos)
        ShortKeyNoCase(s.c_str(), key);
    return key;
}

std::uint64_t HashNoCase(std::string_view s) {
    constexpr std::uint64_t kOffset = 14695981039346656037ull, kPrime = 1099511628211ull;  // FNV-1a, 64 bits
    std::uint64_t h = kOffset;
    // Without the unsigned cast a negative char would be sign-extended and flip the upper bits of
    // h too.
    for (char c : s) h = (h ^ static_cast<unsigned char>(FoldCase(c))) * kPrime;
    return h;
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        std::size_t b = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        // After trailing blanks i equals b at the end of the text, and no empty word is added.
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

namespace {
// Converts a whole word with conv (strtod or strtol style); false unless every character
// is used and the value is in range.
template <typename T, typename Conv>
bool ParseWhole(const std::string& word, T& out, Conv conv) {
    // strtod and strtol skip leading blanks themselves, so a word such as " 5" has to be refused
    // here.
    if (word.empty() || IsBlank(word[0])) return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    // A successful conversion doesn't reset errno, so an old ERANGE would otherwise fail a good
    // number.
    errno = 0;
    auto v = conv(begin, &end);
    // "12x" leaves end at the x, and a NUL inside the word also stops the conversion short of its
    // size.
    if (end != begin + word.size() || errno == ERANGE) return false;
    return out = static_cast<T>(v), true;
}
}  // namespace

bool ParseDouble(const std::string& word, double& out) {
    double v = 0.0;
    // strtod accepts "inf" and "nan" without a range error; isfinite turns them away.
    if (!ParseWhole(word, v, [](const char* b, char** e) { return std::strtod(b, e); }) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseInt(const std::string& word, int& out) {
    long v = 0;
    // Where long has 64 bits, 3000000000 parses without ERANGE and only the int limits reject it.
    if (!ParseWhole(word, v, [](const char* b, char** e) { return std::strtol(b, e, 10); }) || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const std::size_t nul = l.find('\0');
        if (nul != std::string::npos) l.erase(nul);
        lines.push_back(std::move(l));
    }
    // Reaching the end of the file doesn't set bad(); a read error does, and the lines read so far
    // are dropped.
    if (in.bad()) {
        lines.clear();
        return false;
    }
    return true;
}

std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and ap stays fresh for the
    // writing pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    // A negative n is a formatting error; like zero, it gives an empty string.
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(ap);
    return out;
}

}  // namespace text

namespace internal {

std::string Join(const std::vector<double>& values) {
    std::string out;
    for (double v : values) {
        if (!out.empty()) out += ' ';
        out += FormatNumber(v);
    }
    return out;
}

}  // namespace internal

// %g keeps six significant digits: 1234567 becomes "1.23457e+06".
std::string FormatNumber(double v) { return text::Format("%g", v); }

}  // namespace hostsim
