// words_test.cpp - the script runner's strict reading of words, numbers and key codes.
#include <gtest/gtest.h>

#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {
namespace {

// Checks the readers that turn script text into words, numbers, key codes and seeds, and Num,
// which goes the other way and writes a number as text. Accepted input is compared with exact
// results, while input that doesn't fit must throw ScriptError rather than give a partial value.
// The tests share no state, so their order doesn't matter.
TEST(SplitWords, QuotesCommentsAndBlanks) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A # followed by a blank or standing first on the line starts a comment, yet #00ff00 after
    // other words stays a word. Quotes keep blanks inside one word, and "" gives an empty word.
    const Case cases[] = {
        {"  query  P34\t2301 ", {"query", "P34", "2301"}},
        {"state T \"TVANIM 0.5 0\" X", {"state", "T", "TVANIM 0.5 0", "X"}},
        {"echo a # a comment", {"echo", "a"}},
        {"expect 10 20 #00ff00 text", {"expect", "10", "20", "#00ff00", "text"}},
        {"# only a comment", {}},
        {"  #comment", {}},
        {"input \"\"", {"input", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const Word& w : SplitWords(c.line)) got.push_back(w.text);
        EXPECT_EQ(got, c.words) << c.line;
    }
    // A quote left open is refused, and so is text directly after a closing quote.
    EXPECT_THROW(SplitWords("echo \"open"), ScriptError);
    EXPECT_THROW(SplitWords("echo \"a\"b"), ScriptError);
}

TEST(ParseNumber, WholeFiniteWordsOnly) {
    EXPECT_DOUBLE_EQ(ParseNumber("-1.5e3", "x"), -1500.0);
    for (const char* bad : {"", " 1", "1 ", "1.5s", "0x", "nan", "inf", "1e999", "--1", "1,5"})
        EXPECT_THROW(ParseNumber(bad, "x"), ScriptError) << '"' << bad << '"';
}

// Both bounds are inclusive: 10000000 passes and 10000001 throws. Here -1 fails only because the
// lower bound is 0.
TEST(ParseInteger, DecimalInRange) {
    EXPECT_EQ(ParseInteger("10000000", "n", 0, 10000000), 10000000);
    EXPECT_EQ(ParseInteger("-3", "n", -5, 5), -3);
    for (const char* bad : {"10000001", "-1", "1.0", "0x10", "1e3", "", "+", "99999999999999999999999"})
        EXPECT_THROW(ParseInteger(bad, "n", 0, 10000000), ScriptError) << '"' << bad << '"';
}

TEST(ParseKey, NamesDecimalAndHexWithinThirtyTwoBits) {
    struct Case {
        const char* word;
        DWORD code;
    };
    // Key names win over numbers: "9" gives the key's code 0x0A, while "2301" is read as decimal.
    const Case cases[] = {{"G", 0x22},        {"g", 0x22},          {"NUMPAD5", 0x4C}, {"9", 0x0A},
                          {"rshift", 0x36},   {"2301", 2301},       {"0x4F", 0x4F},    {"0XFFFFFFFF", 0xFFFFFFFFu},
                          {"4294967295", 0xFFFFFFFFu}, {"lctrl", 0x1D}, {"RCTRL", 0x9D}, {"lalt", 0x38},
                          {"RALT", 0xB8}};
    for (const Case& c : cases) EXPECT_EQ(ParseKey(c.word), c.code) << c.word;
    for (const char* bad : {"4294967296", "0x100000000", "-1", "0x", "GG", "12a", ""})
        EXPECT_THROW(ParseKey(bad), ScriptError) << '"' << bad << '"';
}

// The largest seed is 2^64 - 1. C's strtoull would wrap "-1" to that same value, so a minus sign
// needs its own refusal.
TEST(ParseSeed, FullUnsignedRange) {
    EXPECT_EQ(ParseSeed("18446744073709551615"), 18446744073709551615ULL);
    for (const char* bad : {"18446744073709551616", "-1", "1.5", ""}) EXPECT_THROW(ParseSeed(bad), ScriptError) << bad;
}

TEST(Num, NineDigitsAndNoNoiseAroundZero) {
    EXPECT_EQ(Num(1e-12), "0");
    EXPECT_EQ(Num(-3e-10), "0");
    // The sum is 0.30000000000000004 as a double; nine digits round it to 0.3.
    EXPECT_EQ(Num(0.1 + 0.2), "0.3");
    EXPECT_EQ(Num(6771000.25), "6771000.25");
}

}  // namespace
}  // namespace run
}  // namespace hostsim
