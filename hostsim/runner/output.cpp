// output.cpp - how the script runner prints: numbers, vectors, drawings, files
// written whole or not at all, and the progress bar of long commands.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "hostsim/host/text.h"
#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {

// Prints up to nine significant digits. Values closer to zero than 5e-10 become "0", which hides
// rounding noise and a negative zero: -3e-10 gives "0", and 1234.56789012 gives "1234.56789".
std::string Num(double v) {
    if (std::fabs(v) < 5e-10) return "0";
    return text::Format("%.9g", v);
}

std::string Vec(const VECTOR3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

// Keeps the components as unrounded numbers, unlike Vec, which passes them through Num.
nlohmann::json JsonVec(const VECTOR3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// The printed lines come in a fixed order: titles, texts, lines, faults, leaked pens. Prefixes
// such as "line " are added to the printed form only; the fields carry the bare values.
Output DrawingOutput(const Drawing& d) {
    Output out;
    out.printed = true;
    nlohmann::json titles = nlohmann::json::array();
    for (const DrawItem& item : d.items) {
        if (item.kind != DrawItem::Kind::Title) continue;
        out.lines.push_back("title " + item.text);
        titles.push_back(item.text);
    }
    std::vector<std::string> texts = d.TextLines();
    std::vector<std::string> lines = d.LineLines();
    out.lines.insert(out.lines.end(), texts.begin(), texts.end());
    for (const std::string& l : lines) out.lines.push_back("line " + l);
    for (const std::string& f : d.faults) out.lines.push_back("fault: " + f);
    for (int pen : d.leakedPens) out.lines.push_back(text::Format("leaked pen %d", pen));
    out.fields["width"] = d.width;
    out.fields["height"] = d.height;
    out.fields["titles"] = titles;
    out.fields["texts"] = texts;
    out.fields["lines"] = lines;
    out.fields["faults"] = d.faults;
    out.fields["leaked_pens"] = d.leakedPens;
    out.fields["pens_made"] = d.pensMade;
    out.fields["pens_deleted"] = d.pensDeleted;
    return out;
}

// Writes to a ".part" file beside the target and then renames it, so a failed write leaves an
// earlier file at that path untouched. Both failure paths remove the temporary file before they
// throw.
void WriteFileWhole(const std::string& path, const std::string& content) {
    std::string temp = path + ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (f) f << content;
        // Buffered data may fail only when it is pushed out, so the flush must come before the
        // stream is tested. The same test catches a file that could not be opened.
        f.flush();
        if (!f) {
            f.close();
            std::remove(temp.c_str());
            throw ScriptError(text::Format("cannot write \"%s\"", path.c_str()));
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw ScriptError(text::Format("cannot write \"%s\"", path.c_str()));
    }
}

namespace {
constexpr double kProgressDelay = 0.5;   ///< a command is long once it has run this long, s
constexpr double kProgressRedraw = 0.1;  ///< time between redraws, s
constexpr unsigned kProgressCalls = 64;  ///< updates between looks at the clock
constexpr int kProgressWidth = 40;       ///< bar width, characters

// A steady clock does not jump when the system time is set. Its start point is arbitrary, so only
// differences between two readings mean anything.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

ProgressBar::ProgressBar(bool enabled, std::string label) : enabled_(enabled), label_(std::move(label)) {
    if (enabled_) start_ = last_ = WallSeconds();
}

ProgressBar::~ProgressBar() {
    // Erases the bar's line, but only if a bar was ever drawn, so short commands leave standard
    // error alone.
    if (shown_) std::cerr << "\r\033[K" << std::flush;
}

void ProgressBar::Update(double done) {
    // Only every 64th call goes on to read the clock, which keeps Update cheap inside tight loops.
    // A disabled bar does not even count.
    if (!enabled_ || ++calls_ % kProgressCalls != 0) return;
    const double now = WallSeconds();
    if (now - start_ < kProgressDelay || now - last_ < kProgressRedraw) return;
    last_ = now;
    shown_ = true;
    // A value that is not finite counts as 0 and the rest is clamped to 0..1, so neither string
    // length below can go negative. For 0.3125 the bar has 12 '#' and 28 '.', and shows 31%.
    const double part = std::isfinite(done) ? std::fmin(1.0, std::fmax(0.0, done)) : 0.0;
    const int filled = static_cast<int>(part * kProgressWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kProgressWidth - filled), '.');
    std::cerr << text::Format("\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), static_cast<int>(part * 100.0))
              << std::flush;
}

}  // namespace run
}  // namespace hostsim
