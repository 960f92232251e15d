// FuzzKit.cpp - the world of the fuzz targets, the byte reader and the invariant checks.
#include "FuzzKit.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "hostsim/host/display.h"
#include "hostsim/host/text.h"

namespace fuzz {

using hostsim::text::Format;
using hostsim::text::Words;

namespace {
const char* const kArrayMode = "TRSArrayMFD";
constexpr int kResetSlot = 99;  ///< the display slot the reset uses (the host's last)

/// Puts the array control display's shared state back: an array segment selected, page
/// 0, both stored, through a display of its own.
void ResetArrayDisplay(const hostsim::Vessel& array) {
    // The display takes the wanted array and page from status lines, the way a saved scenario
    // would set them, and stores and draws only afterwards, so that both steps work on the reset
    // values.
    const hostsim::Display& d = hostsim::OpenDisplay(kResetSlot, kArrayMode, array, 256, 256, false);
    hostsim::ReadDisplayStatus(d, {"ARRAY " + array.name, "TRSPG 0"});
    hostsim::StoreDisplay(d);
    hostsim::DrawDisplay(d);
    hostsim::CloseDisplay(kResetSlot);
}

}  // namespace

void SetUpWorld() {
    hostsim::World& w = hostsim::TheWorld();
    w.Clear();
    w.SetFolders({FUZZ_SOURCE_DIR, FUZZ_MODULE_DIR, {}});
    w.SetWarnings([](const std::string&) {});
    w.SetTrace(nullptr);
    w.NameBodies("Sun", "Earth");
    w.PlaceEarth(_V(0, 0, 0));
    w.SetDate(51544.5);
    w.SetTimeAcceleration(1.0);
    w.Seed(12345);
    hostsim::SetDisplaySize(256, 256);
    // The shared state is reached only through a display, so the reset runs just when the host
    // lists this mode; a target without the plug-in skips it.
    for (const hostsim::World::MfdMode& m : w.MfdModes()) {
        if (m.name != kArrayMode) continue;
        ResetArrayDisplay(w.CreateVessel("Reset", "kvt_trs34"));
        // The vessel made for the reset must go again, or every target would start with a stray
        // "Reset" in its world.
        w.Clear();
    }
    hostsim::CancelInputBox();
}

std::string ScratchPath(const std::string& ext) {
    const char* tmp = std::getenv("TMPDIR");
    // The process number keeps fuzzers running side by side apart, as in /tmp/truss-fuzz-812.scn.
    // Within one process the same ext gives the same path, so a later text replaces the earlier
    // one. An empty TMPDIR counts as unset.
    return Format("%s/truss-fuzz-%ld%s", tmp && *tmp ? tmp : "/tmp", static_cast<long>(getpid()), ext.c_str());
}

bool WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps carriage returns and newlines as given, so ReadFile gives back the same
    // bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An unopened or empty file adds nothing here and only sets the fail bit of text, so both end
    // as "".
    text << in.rdbuf();
    return text.str();
}

void Require(const std::string& problem) {
    if (problem.empty()) return;
    std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// Equal steps of the byte multiply the value by equal factors: from 1 to 100000, byte 0 gives 1,
// byte 51 (a fifth of 255) gives 10 and byte 255 gives 100000.
double Bytes::LogBetween(double lo, double hi) { return lo * std::pow(hi / lo, Fraction()); }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the very end starts no further line, while empty lines inside are kept:
    // "a\r\n\nb\n" gives "a", "" and "b".
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

namespace {

/// The keys of the lines whose every value is a number (Date: after its word MJD).
const std::set<std::string>& NumericKeys() {
    static const std::set<std::string> keys = {"RPOS",   "RVEL",   "AROT",   "VROT", "Date", "AUTOSUN", "DEPLOY",
                                               "P4ROT",  "MOTORS", "SOLPAB", "SOLPCD", "RAD", "SOLPROT", "TRSPG"};
    return keys;
}

/// True when a word is a whole finite number.
bool FiniteNumber(const std::string& word) {
    double v = 0.0;
    return hostsim::text::ParseDouble(word, v);
}

}  // namespace

std::string NonFiniteNumbers(const std::vector<std::string>& lines) {
    bool description = false;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = Words(line);
        // Only an exact, whole line switches the state. Any other line leaves it alone, so a
        // vessel's lines, which have no description, are all looked at.
        if (line == "BEGIN_DESC" || line == "END_DESC") description = line == "BEGIN_DESC";
        // The test for no words must come before words[0] is read.
        if (description || words.empty() || !NumericKeys().count(words[0])) continue;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[0] == "Date" && i == 1) continue;  // "Date MJD <mjd>"
            if (!FiniteNumber(words[i])) return "a value that is no finite number in the line \"" + line + "\"";
        }
    }
    return {};
}

// The loop runs save, load, save, load, save. A hostsim::Error from either function becomes a
// returned text; any other exception passes through to the caller.
std::string UnstableSaveLoad(const SaveLoad& io) {
    std::string saves[3];
    for (int i = 0; i < 3; ++i) {
        try {
            saves[i] = io.save();
        } catch (const hostsim::Error& e) {
            if (i == 0) return {};  // a world the host does not save (beyond the motion bounds)
            return Format("save %d fails after a load: %s", i + 1, e.what());
        }
        // Numbers are checked before the load, so a bad value is reported as such and not as a
        // refused load.
        const std::string bad = NonFiniteNumbers(SplitLines(saves[i]));
        if (!bad.empty()) return Format("save %d: %s", i + 1, bad.c_str());
        if (i == 2) break;
        try {
            io.load(saves[i]);
        } catch (const hostsim::Error& e) {
            return Format("save %d does not load back: %s", i + 1, e.what());
        }
    }
    if (saves[1] == saves[2]) return {};
    const std::vector<std::string> a = SplitLines(saves[1]), b = SplitLines(saves[2]);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // When one save is the start of the other, the shorter side shows "(end)". Both sides show it
    // when the saves differ only in what SplitLines drops, such as the last newline.
    return Format("the second and third saves differ at line %zu: \"%s\" / \"%s\"", i + 1,
                  i < a.size() ? a[i].c_str() : "(end)", i < b.size() ? b[i].c_str() : "(end)");
}

SaveLoad WorldScenario() {
    // Both functions hold their own copy of the path, since they outlive this call, and they share
    // one file.
    const std::string path = ScratchPath(".scn");
    return {[path] {
                hostsim::TheWorld().SaveScenario(path);
                return ReadFile(path);
            },
            [path](const std::string& text) {
                // Thrown as hostsim::Error so that UnstableSaveLoad reports it like any other
                // failed load.
                if (!WriteFile(path, text)) throw hostsim::Error("cannot write " + path);
                hostsim::TheWorld().LoadScenario(path);
            }};
}

// The vessel belongs to the one world, which the next call empties, so a reference kept from
// before a reload must not be used.
const hostsim::Vessel& SegmentWorld(const std::string& className, const std::vector<std::string>& lines) {
    SetUpWorld();
    hostsim::World& w = hostsim::TheWorld();
    const hostsim::Vessel& v = w.CreateVessel("Seg", className);
    w.LoadVesselLines(v, lines);
    v.callbacks()->clbkPostCreation();
    return v;
}

SaveLoad SegmentAlone(const std::string& className) {
    return {[] {
                std::string text;
                // The vessel is looked up by name at each save because every load builds a new
                // one. SegmentWorld must have run before the first save.
                for (const std::string& l : hostsim::TheWorld().SavedLines(hostsim::TheWorld().GetVessel("Seg")))
                    text += l + "\n";
                return text;
            },
            [className](const std::string& text) { SegmentWorld(className, SplitLines(text)); }};
}

namespace {

/// The integer codes of an array segment's saved lines: key, index among its values,
/// lowest and highest value.
struct CodeRange {
    const char* key;
    // Counts the words of the line with the key as word 0, so 1 is the first value after it.
    std::size_t value;
    int lo, hi;
};
const CodeRange kCodes[] = {
    {"AUTOSUN", 1, 0, 1}, {"DEPLOY", 1, 0, 5}, {"P4ROT", 1, 0, 2},   {"MOTORS", 1, 0, 3}, {"SOLPAB", 1, 0, 3},
    {"SOLPCD", 1, 0, 3},  {"RAD", 1, 0, 3},    {"SOLPROT", 1, 0, 2}, {"SOLPROT", 3, 0, 2},
};

}  // namespace

std::string ArrayStateOutOfRange(const std::vector<std::string>& savedLines, const std::vector<double>& animStates) {
    for (const std::string& line : savedLines) {
        const std::vector<std::string> words = Words(line);
        for (const CodeRange& c : kCodes) {
            if (words.empty() || words[0] != c.key) continue;
            int code = 0;
            // The order matters: the word must exist before it is parsed, and code is compared
            // only once parsing has filled it. "DEPLOY 6" fails as above 5, "DEPLOY" alone as too
            // short.
            if (words.size() <= c.value || !hostsim::text::ParseInt(words[c.value], code) || code < c.lo || code > c.hi)
                return Format("%s value %zu out of %d to %d in \"%s\"", c.key, c.value, c.lo, c.hi, line.c_str());
        }
    }
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // reported too. Seventeen digits show even a state just above 1.
    for (std::size_t i = 0; i < animStates.size(); ++i)
        if (!(animStates[i] >= 0.0 && animStates[i] <= 1.0))
            return Format("animation %zu at %.17g, outside 0 to 1", i, animStates[i]);
    return {};
}

std::string QueryMismatch(const std::vector<std::string>& savedLines, const std::function<int(DWORD)>& query) {
    // The query of each code and the saved value it answers: key, index among its values.
    struct Answer {
        DWORD code;
        const char* key;
        std::size_t value;
    };
    static const Answer kAnswers[] = {{2301, "DEPLOY", 1}, {2302, "AUTOSUN", 1}, {2303, "P4ROT", 1},
                                      {2304, "SOLPROT", 1}, {2305, "SOLPROT", 3}};
    bool sarj = false;
    for (const std::string& line : savedLines) {
        const std::vector<std::string> words = Words(line);
        for (const Answer& a : kAnswers) {
            int value = 0;
            // Lines with a missing or unreadable value are passed over here; ArrayStateOutOfRange
            // reports those.
            if (words.size() <= a.value || words[0] != a.key || !hostsim::text::ParseInt(words[a.value], value)) continue;
            sarj = sarj || a.code == 2303;
            const int answer = query(a.code);
            // A saved "DEPLOY 3" must be answered with 4. The shift by one leaves 0 free for "no
            // such part", as query 2303 uses it below.
            if (answer != value + 1) return Format("query %u answers %d, its saved %s says %d", a.code, answer, a.key, value);
        }
    }
    if (!sarj && query(2303) != 0) return Format("query 2303 answers %d without a SARJ", query(2303));
    // No saved line is compared with this answer, so only its two permitted values are checked.
    const int attached = query(2306);
    if (attached != 1 && attached != 2) return Format("query 2306 answers %d", attached);
    return {};
}

std::string DrawingProblem(const hostsim::Drawing& d) {
    // Only the first fault is reported, and faults come before leaked pens.
    if (!d.faults.empty()) return "drawing fault: " + d.faults.front();
    if (!d.leakedPens.empty()) return Format("drawing leaks pen %d", d.leakedPens.front());
    return {};
}

std::string UnnamedError(const std::string& message, const std::string& name, bool lineless) {
    const std::string prefix = name + ":";
    if (message.compare(0, prefix.size(), prefix) != 0) return "an error that does not name " + name + ": " + message;
    std::size_t i = prefix.size();
    while (i < message.size() && message[i] >= '0' && message[i] <= '9') ++i;
    // At least one digit is needed: for the name "a.scn", "a.scn:12: bad" passes and "a.scn:: bad"
    // does not. "a.scn: bad" passes only when lineless is true.
    const bool numbered = i > prefix.size() && message.compare(i, 2, ": ") == 0;
    const bool unnumbered = lineless && message.compare(prefix.size(), 1, " ") == 0;
    if (numbered || unnumbered) return {};
    return "an error that does not name the line of " + name + ": " + message;
}

}  // namespace fuzz
