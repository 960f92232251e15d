// script.h - the hostsim script runner: reads a script one command a line and
// dispatches each command to the host library; the host's rules live there.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostsim/host/draw.h"
#include "hostsim/host/world.h"

namespace hostsim {
namespace run {

/// A script line that cannot run (bad word, bad number, failed expectation). The
/// runner adds the file and line when it reports it.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One word of a script line.
struct Word {
    std::string text;
    bool quoted = false;  ///< written in double quotes
};

/// Splits a script line into words: blanks separate words, a word in double quotes may
/// hold blanks; a first word beginning with `#`, or any word that is exactly `#`, starts
/// a comment. Throws ScriptError on
/// an unterminated quote.
std::vector<Word> SplitWords(const std::string& line);

/// Strict number parsing of whole words; each throws ScriptError naming what it reads.
double ParseNumber(const std::string& word, const char* what);
/// A decimal integer from lo to hi.
long long ParseInteger(const std::string& word, const char* what, long long lo, long long hi);
/// A decimal unsigned 64-bit integer (random seeds).
std::uint64_t ParseSeed(const std::string& word);
/// A code written in decimal or as 0x hexadecimal, from 0 to max.
DWORD ParseCode(const std::string& word, const char* what, DWORD max);
/// A key code: a key name (G K N M P B V 1..9 NUMPAD1..NUMPAD9 LSHIFT RSHIFT LCTRL RCTRL
/// LALT RALT, any case), a decimal number or a 0x hexadecimal number, from 0 to 0xFFFFFFFF.
DWORD ParseKey(const std::string& word);

/// The words after a command name, read in order with checked access.
class Args {
public:
    Args(std::vector<Word> words, std::size_t first, std::string rest);
    /// Words not yet read.
    std::size_t Left() const;
    /// True when the next word was written in quotes.
    bool Quoted() const;
    /// True when the next word equals word (ignoring case); reads it then.
    bool Take(const char* word);
    /// True when the next word, not in quotes, equals word (ignoring case); reads nothing.
    bool Peek(const char* word) const;
    /// The next word; throws ScriptError("missing WHAT") when there is none.
    std::string Text(const char* what);
    /// The next word as a number (see ParseNumber).
    double Number(const char* what);
    /// The next word as an integer from lo to hi.
    long long Integer(const char* what, long long lo, long long hi);
    /// Every word not yet read.
    std::vector<std::string> Rest();
    /// The rest of the line after the command name, as written (trimmed).
    const std::string& Raw() const { return rest_; }
    /// Throws ScriptError when words are left over.
    void Done() const;

private:
    std::vector<Word> words_;
    std::size_t next_;
    std::string rest_;
};

/// What a command prints: readable lines, and the fields of its JSON object.
struct Output {
    std::vector<std::string> lines;
    nlohmann::json fields = nlohmann::json::object();
    bool printed = false;  ///< false for commands that print nothing
};

/// Prints a number the way the runner shows every number: up to 9 significant digits,
/// magnitudes below 5e-10 as 0 (output.cpp).
std::string Num(double v);
/// "x y z" of a vector, each with Num.
std::string Vec(const VECTOR3& v);
/// A JSON array [x, y, z].
nlohmann::json JsonVec(const VECTOR3& v);
/// The printed form of a drawing: the title ("title TEXT"), every text ("x y #rrggbb
/// text"), every line ("line x0 y0 x y #rrggbb"), each fault ("fault: ...") and each
/// leaked pen ("leaked pen N"); the same in JSON fields.
Output DrawingOutput(const Drawing& d);
/// Writes a file whole or not at all (a temporary file renamed); throws ScriptError.
void WriteFileWhole(const std::string& path, const std::string& content);

/// A bar on standard error that shows how far a long command has come: drawn only when
/// enabled (standard error is a terminal) and once the command has run for more than
/// half a second; removed again when the command ends.
class ProgressBar {
public:
    ProgressBar(bool enabled, std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    /// The part done, 0 to 1; looks at the clock only every few calls.
    void Update(double done);

private:
    bool enabled_;
    bool shown_ = false;
    std::string label_;
    unsigned calls_ = 0;
    double start_ = 0.0, last_ = 0.0;  ///< wall-clock seconds
};

struct Command;

/// Options of a run.
struct RunOptions {
    bool json = false;       ///< one JSON object a line instead of readable output
    bool echo = false;       ///< each script line, as "> LINE", before what it prints (a transcript)
    std::string outDir = ".";  ///< folder for files the script writes with relative names
    bool progress = false;   ///< show progress bars on standard error (it is a terminal)
    std::string scenario;    ///< replaces the scenario of "load SCENARIO main" when not empty
    double span = -1.0;      ///< replaces SPAN of "run SPAN [DT] main" when 0 or more
    double step = -1.0;      ///< replaces DT of "run SPAN [DT] main" when above 0
    long long maxFrames = 10000000;  ///< the most frames one frames or run command may run
    /// Command tables beyond the program's own (a test build's), looked in after them.
    std::vector<const std::vector<Command>*> extraCommands;
};

/// A file a script wrote, for the summary at the end of a run.
struct WrittenFile {
    std::string path;
    std::string what;  ///< what it holds, in a few words
};

/// The file of a scenario name, or "" when there is none: an absolute name as it is;
/// else the name as given, then with ".scn", in the working folder, below the root, in
/// the root's Scenarios/ folder and in the output folder, the first that exists. The
/// one lookup of "load" and --scenario.
std::string FindScenario(const std::string& name, const std::string& root, const std::string& outDir);

/// What a command handler works with.
struct Context {
    World& world;
    const RunOptions& options;
    std::vector<WrittenFile>& written;
    /// The frame step of the last run or frames command (s, before the time
    /// acceleration; 1 at start): the step of "run until".
    double& frameStep;
    /// A path the script writes: relative names go below the output folder.
    std::string OutPath(const std::string& name) const;
    /// A path the script reads: relative names go below the root folder.
    std::string RootPath(const std::string& name) const;
    /// Notes a file written (once per path, the latest description kept).
    void Wrote(const std::string& path, const std::string& what);
};

/// One script command: its name (two words for display commands, "mfd open"), the
/// usage text of its error messages and its handler.
struct Command {
    const char* name;
    const char* usage;
    Output (*run)(Context& ctx, Args& args);
};
/// The world, vessel and test commands (commands.cpp).
const std::vector<Command>& WorldCommands();
/// Largest mesh, group or point index a script may name.
constexpr long long kMaxIndex = 1000000;
/// A point of a vessel by kind (to-parent or child) and index; throws Error naming how
/// many there are.
const AttachPoint* PointAt(const Vessel& v, bool toparent, long long index);
/// The display commands (display_commands.cpp).
const std::vector<Command>& DisplayCommands();
/// The array recorder commands ("record ...", record_commands.cpp).
const std::vector<Command>& RecordCommands();
/// The picture commands ("view", view_commands.cpp).
const std::vector<Command>& ViewCommands();

/// Runs scripts against the one world and prints what their commands print.
class ScriptRunner {
public:
    ScriptRunner(World& world, RunOptions options, std::ostream& out, std::ostream& err);
    /// Runs a script file; returns the exit status (0 done, 1 a command failed, its
    /// message "FILE:LINE: message" written to the error stream, 2 the script lacks the
    /// main line that an option replaces). With --json a failure is also an error
    /// object on the output, and the run ends with a status object.
    int RunFile(const std::string& path);
    /// Runs script text read from a named source (the name is used in messages).
    int RunText(const std::string& name, const std::string& text);
    /// Writes one trace line of the host (the --trace option).
    void TraceLine(const std::string& text);
    /// Writes one warning of the host to the error stream: "FILE:LINE: warning: TEXT" for
    /// the script line running, "hostsim: warning: TEXT" outside a script.
    void WarningLine(const std::string& text);
    /// The files the script wrote, in the order first written.
    const std::vector<WrittenFile>& Written() const { return written_; }

private:
    /// Runs one line; throws ScriptError or Error.
    void RunLine(const std::string& line, int number);
    /// The command of a name, or null.
    const Command* FindCommand(const std::string& name) const;
    /// expect / expect-line: compares the previous command's output with a text;
    /// expect-near / expect-line-near: with a number, within a tolerance.
    void Expect(const std::string& name, Args& args);
    /// A JSON object of the run (a command's output, a trace line, an error, the
    /// status): its fields, with the script line and the simulation time added.
    void WriteJson(nlohmann::json object, int line);
    void Print(const Output& out, const std::string& cmd, int line);

    World& world_;
    RunOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    /// Checks that a script has the "main" lines that --scenario, --span and --step
    /// replace; false (with a message) when one is missing.
    bool CheckMainLines(const std::string& name, const std::string& text);

    std::vector<WrittenFile> written_;
    double frameStep_ = 1.0;
    Output previous_;
    bool havePrevious_ = false;
    std::string script_;  ///< name of the script running (empty: none)
    int line_ = 0;
};

}  // namespace run
}  // namespace hostsim
