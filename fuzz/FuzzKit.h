// FuzzKit.h - what the fuzz targets share: the world they run in, a reader that turns
// the fuzzer's bytes into choices, and the invariant checks. Each check returns what is
// wrong (empty: nothing), so that a test can show it catching a planted fault; a target
// hands it to Require, which makes a finding of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/host/draw.h"
#include "hostsim/host/world.h"

namespace fuzz {

/// Empties the one world and sets it up as every target runs it: the project's root, its
/// class files and its four plug-ins, the Earth at the origin, the Sun following the date
/// of J2000, time acceleration 1, the host's seed, the default display size, the array
/// control display's shared state put back (when its plug-in is loaded: the module keeps
/// one state, which outlives every world, so that no input depends on those run before
/// it), no input box; warnings go nowhere.
void SetUpWorld();

/// A file of this process's own for a target's scenario, class-file and script texts
/// (below the temporary folder, its name ending in ext).
std::string ScratchPath(const std::string& ext);
/// Writes a text to a file whole; false when it cannot.
bool WriteFile(const std::string& path, const std::string& text);
/// The text of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

/// Ends the run with a finding when problem is not empty: prints it and aborts, so that
/// libFuzzer (or the replay program, or a test) reports the input.
void Require(const std::string& problem);

/// The fuzzer's bytes read as choices, in order; past their end every read gives 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    /// True while bytes are left.
    bool More() const { return next_ < size_; }
    std::uint8_t Byte() { return More() ? data_[next_++] : 0; }
    /// A number from 0 to n - 1 (0 when n is 0).
    unsigned Below(unsigned n) { return n ? Byte() % n : 0; }
    /// A fraction from 0 to 1, both ends included.
    double Fraction() { return Byte() / 255.0; }
    /// A value from lo to hi, spread over their logarithms (lo, hi above 0).
    double LogBetween(double lo, double hi);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

/// A text's lines (split at newlines, a carriage return before one dropped).
std::vector<std::string> SplitLines(const std::string& text);

// --- invariants -------------------------------------------------------------------------

/// Numbers written that are not finite: in every line whose key (first word) is one of
/// the host's or the segments' numeric keys (RPOS, RVEL, AROT, VROT, Date MJD, AUTOSUN,
/// DEPLOY, P4ROT, MOTORS, SOLPAB, SOLPCD, RAD, SOLPROT, TRSPG), each value must be a finite
/// number. Other lines (names, foreign lines, a scenario's description from its line
/// BEGIN_DESC to END_DESC) are not looked at.
std::string NonFiniteNumbers(const std::vector<std::string>& lines);

/// Save and load as the host runs them: save gives the saved text, load reads one back
/// (throwing hostsim::Error when it refuses it).
struct SaveLoad {
    std::function<std::string()> save;
    std::function<void(const std::string&)> load;
};
/// What breaks "every save loads back, and from then on save and load are stable": saves
/// S1, loads it (it must load), saves S2, loads it, saves S3; S2 and S3 must be the same
/// text, and none may hold a number that is not finite. The first save may differ from
/// what was loaded before it (the host's writing rules round and drop values), and it may
/// refuse (throw hostsim::Error) a world beyond the motion bounds: then nothing is checked.
std::string UnstableSaveLoad(const SaveLoad& io);
/// The whole world saved as a scenario file and loaded from one (ScratchPath).
SaveLoad WorldScenario();
/// The lines of the world's vessel named "Seg" saved, and loaded as the scenario block of
/// a vessel "Seg" of a class in a world of its own (SetUpWorld; post-creation after them).
SaveLoad SegmentAlone(const std::string& className);
/// Makes that world: a vessel "Seg" of the class given lines; throws hostsim::Error
/// when the host refuses one.
const hostsim::Vessel& SegmentWorld(const std::string& className, const std::vector<std::string>& lines);

/// An array segment's state out of range, as the host sees it: its saved lines (the
/// codes: deployment 0 to 5, stages 0 to 3, motors 0 to 2, sun tracking 0 or 1) and its
/// animation states (every one within 0 to 1; the joints' rotation states among them).
std::string ArrayStateOutOfRange(const std::vector<std::string>& savedLines, const std::vector<double>& animStates);

/// An array segment's answers to the state queries (2301 to 2306) that do not agree with
/// its saved lines: each answers its code + 1 (2303 only with a SARJ, a P4ROT line), 2306
/// 1 or 2. query asks the segment one code.
std::string QueryMismatch(const std::vector<std::string>& savedLines, const std::function<int(DWORD)>& query);

/// A drawing that is not sound: a fault the host saw (a pen used after deleting it, a
/// foreign handle, ...) or a pen left undeleted at its end.
std::string DrawingProblem(const hostsim::Drawing& d);

/// An error message that does not name the file it read as "NAME:LINE: " (or "NAME: "
/// for a file that cannot be read at all, when lineless is true).
std::string UnnamedError(const std::string& message, const std::string& name, bool lineless = false);

}  // namespace fuzz
