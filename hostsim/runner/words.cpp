// words.cpp - script words: splitting a line, strict number and key parsing,
// and checked argument access.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "hostsim/host/text.h"
#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {

using text::Format;

namespace {

// The cast is needed because isspace is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

/// Key names a script may use instead of codes.
struct KeyName {
    const char* name;
    DWORD code;
};
// ParseKey searches these names before it tries numbers, so "1" means the key 1 and not code 1; a
// script can write 0x1 for the code.
const KeyName kKeyNames[] = {
    {"1", OAPI_KEY_1}, {"2", OAPI_KEY_2}, {"3", OAPI_KEY_3}, {"4", OAPI_KEY_4}, {"5", OAPI_KEY_5},
    {"6", OAPI_KEY_6}, {"7", OAPI_KEY_7}, {"8", OAPI_KEY_8}, {"9", OAPI_KEY_9}, {"P", OAPI_KEY_P},
    {"G", OAPI_KEY_G}, {"K", OAPI_KEY_K}, {"V", OAPI_KEY_V}, {"B", OAPI_KEY_B}, {"N", OAPI_KEY_N},
    {"M", OAPI_KEY_M}, {"LSHIFT", OAPI_KEY_LSHIFT}, {"RSHIFT", OAPI_KEY_RSHIFT},
    {"LCTRL", OAPI_KEY_LCONTROL}, {"RCTRL", OAPI_KEY_RCONTROL}, {"LALT", OAPI_KEY_LALT}, {"RALT", OAPI_KEY_RALT},
    {"NUMPAD1", OAPI_KEY_NUMPAD1}, {"NUMPAD2", OAPI_KEY_NUMPAD2}, {"NUMPAD3", OAPI_KEY_NUMPAD3},
    {"NUMPAD4", OAPI_KEY_NUMPAD4}, {"NUMPAD5", OAPI_KEY_NUMPAD5}, {"NUMPAD6", OAPI_KEY_NUMPAD6},
    {"NUMPAD7", OAPI_KEY_NUMPAD7}, {"NUMPAD8", OAPI_KEY_NUMPAD8}, {"NUMPAD9", OAPI_KEY_NUMPAD9},
};

/// Parses a whole word of digits in a base as an unsigned 64-bit number.
bool ParseUnsigned(const std::string& digits, int base, unsigned long long& out) {
    // Rejects what is left of a lone "+" or "-" once ParseInteger has removed the sign.
    if (digits.empty()) return false;
    // Every character is checked first because strtoull itself would accept leading blanks, a sign
    // or a 0x prefix.
    for (char c : digits) {
        bool ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                             : std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!ok) return false;
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(digits.c_str(), &end, base);
    if (errno == ERANGE || end != digits.c_str() + digits.size()) return false;
    out = v;
    return true;
}

}  // namespace

// A quote opens a quoted word only at the start of a word; inside one it is an ordinary character,
// so ab"c is one plain word. There are no escapes, so a quoted word cannot hold a double quote.
std::vector<Word> SplitWords(const std::string& line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        // Reached after trailing blanks, which must not produce an empty word.
        if (i >= line.size()) break;
        Word w;
        if (line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) throw ScriptError("unterminated quote");
            // Two quotes with nothing between them give an empty word, which still counts as an
            // argument.
            w.text = line.substr(i + 1, close - i - 1);
            w.quoted = true;
            i = close + 1;
            if (i < line.size() && !IsBlank(line[i])) throw ScriptError("a blank must follow a closing quote");
        } else {
            std::size_t b = i;
            while (i < line.size() && !IsBlank(line[i])) ++i;
            w.text = line.substr(b, i - b);
            // "a # b" stops after a, while "a #b" keeps #b as a word, so values such as #ff0000
            // can be arguments. A quoted "#" never gets here.
            if (w.text == "#" || (words.empty() && w.text[0] == '#')) break;
        }
        words.push_back(std::move(w));
    }
    return words;
}

double ParseNumber(const std::string& word, const char* what) {
    double v = 0.0;
    if (!text::ParseDouble(word, v)) throw ScriptError(Format("bad number \"%s\" for %s", word.c_str(), what));
    return v;
}

// The sign is split off and the magnitude parsed alone: "-5" gives 5, then -5. The magnitude is
// capped at the largest long long so that neither the cast nor the negation can overflow; the
// smallest long long is therefore refused.
long long ParseInteger(const std::string& word, const char* what, long long lo, long long hi) {
    std::string digits = word;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    unsigned long long mag = 0;
    bool ok = ParseUnsigned(digits, 10, mag) && mag <= 9223372036854775807ULL;
    long long v = ok ? static_cast<long long>(mag) : 0;
    if (negative) v = -v;
    if (!ok || v < lo || v > hi)
        throw ScriptError(Format("bad number \"%s\" for %s (a whole number from %lld to %lld)", word.c_str(), what, lo, hi));
    return v;
}

std::uint64_t ParseSeed(const std::string& word) {
    unsigned long long v = 0;
    // No sign is stripped here, so "-1" and "+1" both fail.
    if (!ParseUnsigned(word, 10, v))
        throw ScriptError(Format("bad number \"%s\" for the seed (a whole number from 0 to 18446744073709551615)",
                                 word.c_str()));
    return static_cast<std::uint64_t>(v);
}

DWORD ParseCode(const std::string& word, const char* what, DWORD max) {
    unsigned long long v = 0;
    // More than two characters are required, so a bare "0x" is tried as decimal and fails. A
    // leading zero does not mean octal: "010" is ten.
    bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    bool ok = hex ? ParseUnsigned(word.substr(2), 16, v) : ParseUnsigned(word, 10, v);
    // Compared as a 64-bit value before narrowing; otherwise 0x100000000 would wrap to 0 and pass.
    if (!ok || v > max)
        throw ScriptError(Format("bad %s \"%s\" (a code from 0 to 0x%X)", what, word.c_str(), static_cast<unsigned>(max)));
    return static_cast<DWORD>(v);
}

DWORD ParseKey(const std::string& word) {
    for (const KeyName& k : kKeyNames)
        if (text::EqualNoCase(word, k.name)) return k.code;
    return ParseCode(word, "key", 0xFFFFFFFFu);
}

// first must not exceed the number of words, or Left() would wrap round. RunLine ensures this by
// checking for a second word before it passes 2.
Args::Args(std::vector<Word> words, std::size_t first, std::string rest)
    : words_(std::move(words)), next_(first), rest_(std::move(rest)) {}

std::size_t Args::Left() const { return words_.size() - next_; }

bool Args::Quoted() const { return next_ < words_.size() && words_[next_].quoted; }

bool Args::Take(const char* word) {
    if (!Peek(word)) return false;
    ++next_;
    return true;
}

bool Args::Peek(const char* word) const {
    // Quoted words never match, so quoting turns a keyword into plain data. Take relies on the
    // same test.
    return next_ < words_.size() && !words_[next_].quoted && text::EqualNoCase(words_[next_].text, word);
}

// Quoted and plain words are both accepted. The position moves only on success, and Number and
// Integer read through here, so a missing word and a bad one are both reported under the same
// name.
std::string Args::Text(const char* what) {
    if (next_ >= words_.size()) throw ScriptError(Format("missing %s", what));
    return words_[next_++].text;
}

double Args::Number(const char* what) { return ParseNumber(Text(what), what); }

long long Args::Integer(const char* what, long long lo, long long hi) { return ParseInteger(Text(what), what, lo, hi); }

std::vector<std::string> Args::Rest() {
    // Reads the words as it copies them, so Left() is 0 afterwards and Done() passes.
    std::vector<std::string> out;
    while (next_ < words_.size()) out.push_back(words_[next_++].text);
    return out;
}

// RunLine does not look for leftover words itself, so a handler that takes a fixed number of
// arguments has to call this.
void Args::Done() const {
    if (next_ < words_.size()) throw ScriptError(Format("unexpected word \"%s\"", words_[next_].text.c_str()));
}

}  // namespace run
}  // namespace hostsim
