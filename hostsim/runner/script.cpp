// script.cpp - the script runner: reads lines, finds each command in the command
// tables, runs it, prints its output and checks expectations.
#include <cctype>
#include <fstream>
#include <sstream>

#include "hostsim/host/text.h"
#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {

using text::Format;

namespace {

/// The line after its first word, trimmed: the TEXT of echo and expect.
std::string AfterFirstWord(const std::string& line) {
    // The scan skips leading blanks and then the word itself, so "  expect  a b" gives "a b". It
    // works on the raw line, which still holds the quotes and any # that SplitWords would take
    // out.
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    return text::Trim(line.substr(i));
}

// The indent of -1 keeps the object on one line. The replace handler puts a replacement character
// where text is not valid UTF-8; the default handler would throw instead.
std::string Dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

std::string Context::OutPath(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return name;
    return options.outDir + "/" + name;
}

std::string Context::RootPath(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return name;
    return world.Folders().root + "/" + name;
}

// Paths are compared as plain text, so "a.svg" and "./a.svg" count as two files. A file written
// again keeps its first place in the list.
void Context::Wrote(const std::string& path, const std::string& what) {
    for (WrittenFile& f : written)
        if (f.path == path) {
            f.what = what;
            return;
        }
    written.push_back({path, what});
}

// The world and both streams are held by reference and must outlive the runner.
ScriptRunner::ScriptRunner(World& world, RunOptions options, std::ostream& out, std::ostream& err)
    : world_(world), options_(std::move(options)), out_(out), err_(err) {}

// Searches the built-in tables in the order listed, then the extra ones, and the first match wins,
// so an extra table cannot replace a built-in command. Names must match in case, and a two-word
// name such as "mfd open" is compared as one string.
const Command* ScriptRunner::FindCommand(const std::string& name) const {
    std::vector<const std::vector<Command>*> tables = {&WorldCommands(), &DisplayCommands(), &RecordCommands(),
                                                       &ViewCommands()};
    tables.insert(tables.end(), options_.extraCommands.begin(), options_.extraCommands.end());
    for (const std::vector<Command>* table : tables)
        for (const Command& c : *table)
            if (name == c.name) return &c;
    return nullptr;
}

int ScriptRunner::RunFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err_ << path << ": cannot read the script\n";
        return 1;
    }
    // The whole text is read up front because CheckMainLines has to go over it before the first
    // command runs.
    std::ostringstream text;
    text << f.rdbuf();
    if (!CheckMainLines(path, text.str())) return 2;
    return RunText(path, text.str());
}

// A main line is "load ... main" or "run ... main"; lines that do not split are left
// for the run itself to report.
bool ScriptRunner::CheckMainLines(const std::string& name, const std::string& text) {
    bool mainLoad = false, mainRun = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<Word> words;
        try {
            words = SplitWords(line);
        } catch (const ScriptError&) {
            continue;
        }
        // A quoted "main" is an ordinary word and does not mark the line.
        if (words.size() < 2 || words.back().text != "main" || words.back().quoted) continue;
        if (words[0].text == "load") mainLoad = true;
        if (words[0].text == "run") mainRun = true;
    }
    // Only one message is given, the scenario's first. A span of 0 counts as set but a step of 0
    // does not; both default to -1, meaning not given.
    const char* missing = nullptr;
    if (!options_.scenario.empty() && !mainLoad) missing = "--scenario needs a line \"load SCENARIO main\"";
    else if ((options_.span >= 0.0 || options_.step > 0.0) && !mainRun)
        missing = "--span and --step need a line \"run SPAN [DT] main\"";
    if (!missing) return true;
    err_ << name << ": " << missing << " in the script (the line they replace)\n";
    return false;
}

int ScriptRunner::RunText(const std::string& name, const std::string& text) {
    std::istringstream in(text);
    std::string line;
    script_ = name;
    line_ = 0;
    int status = 0;
    // The status is tested before the next line is read, so the run stops at the first line that
    // fails.
    while (status == 0 && std::getline(in, line)) {
        ++line_;
        // The file is opened in binary mode, so lines ending in CR LF still carry the CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            RunLine(line, line_);
        } catch (const std::exception& e) {
            // Flushing first puts the output of earlier commands ahead of the error message when
            // both streams go to the same place.
            out_.flush();
            err_ << name << ":" << line_ << ": " << e.what() << "\n";
            status = 1;
        }
    }
    out_.flush();
    // An empty name tells WarningLine that no script is running.
    script_.clear();
    return status;
}

void ScriptRunner::TraceLine(const std::string& text) {
    if (options_.json)
        out_ << Dump({{"cmd", "trace"}, {"line", line_}, {"call", text}}) << "\n";
    else
        out_ << "trace: " << text << "\n";
}

void ScriptRunner::WarningLine(const std::string& text) {
    out_.flush();  // so that the warning stands after what the script printed before it
    if (script_.empty())
        err_ << "hostsim: warning: " << text << "\n";
    else
        err_ << script_ << ":" << line_ << ": warning: " << text << "\n";
}

void ScriptRunner::RunLine(const std::string& line, int number) {
    std::vector<Word> words = SplitWords(line);
    if (words.empty()) return;
    std::string name = words[0].text;
    std::size_t first = 1;
    // These two families take their second word into the command name, so the arguments start at
    // word 2 instead of word 1.
    if (name == "mfd" || name == "record") {
        if (words.size() < 2)
            throw ScriptError(name == "mfd" ? "missing display command (mfd open, mfd draw, ...)"
                                            : "missing recorder command (record start, record csv, ...)");
        name += " " + words[1].text;
        first = 2;
    }
    Args args(words, first, AfterFirstWord(line));
    if (name == "expect" || name == "expect-line") {
        Expect(name, args);
        return;
    }
    // A command name in quotes is never looked up and is reported as unknown.
    const Command* cmd = words[0].quoted ? nullptr : FindCommand(name);
    if (!cmd) throw ScriptError(Format("unknown command \"%s\"", name.c_str()));
    Context ctx{world_, options_, written_};
    Output out;
    try {
        out = cmd->run(ctx, args);
    } catch (const ScriptError& e) {
        // Only a ScriptError gains the usage text; other exceptions pass through to RunText
        // unchanged.
        throw ScriptError(Format("%s (usage: %s)", e.what(), cmd->usage));
    }
    // Printing comes before the move, which empties the output. A command that prints nothing also
    // replaces the previous output, so a following expect fails rather than checking older lines.
    if (out.printed) Print(out, name, number);
    previous_ = std::move(out);
    havePrevious_ = true;
}

// Compares exact text with the output kept by RunLine. It leaves that output in place, so several
// expect lines in a row can check different lines of one command. Plain expect demands exactly one
// printed line.
void ScriptRunner::Expect(const std::string& name, Args& args) {
    std::string text = args.Raw();
    std::size_t index = 0;
    if (name == "expect-line") {
        index = static_cast<std::size_t>(args.Integer("line number", 1, 1000000) - 1);
        text = AfterFirstWord(text);
    }
    if (!havePrevious_ || !previous_.printed) throw ScriptError(name + ": the previous command printed nothing");
    const std::vector<std::string>& got = previous_.lines;
    if (name == "expect" && got.size() != 1)
        throw ScriptError(Format("expected \"%s\" but the previous command printed %zu lines", text.c_str(), got.size()));
    if (index >= got.size())
        throw ScriptError(Format("expected line %zu \"%s\" but the previous command printed %zu lines", index + 1,
                                 text.c_str(), got.size()));
    if (got[index] != text)
        throw ScriptError(Format("expected \"%s\" but got \"%s\"", text.c_str(), got[index].c_str()));
}

void ScriptRunner::Print(const Output& out, const std::string& cmd, int line) {
    if (options_.json) {
        nlohmann::json j = {{"cmd", cmd}, {"line", line}};
        // A field named "cmd" or "line" would overwrite the value set above, and "output" is set
        // last, so it wins over a field of that name.
        for (auto it = out.fields.begin(); it != out.fields.end(); ++it) j[it.key()] = it.value();
        j["output"] = out.lines;
        out_ << Dump(j) << "\n";
    } else {
        for (const std::string& l : out.lines) out_ << l << "\n";
    }
}

}  // namespace run
}  // namespace hostsim
