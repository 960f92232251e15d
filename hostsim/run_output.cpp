// run_output.cpp - how the script runner prints: numbers, vectors, drawings, and
// files written whole or not at all.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "hostsim/host_internal.h"
#include "hostsim/run_script.h"

namespace hostsim {
namespace run {

// Anything closer to zero than 5e-10 prints as a plain 0, which hides rounding noise and a
// negative zero. Other values get nine significant digits: 1234567.891234 prints as 1234567.89.
std::string Num(double v) {
    if (std::fabs(v) < 5e-10) return "0";
    return internal::Format("%.9g", v);
}

std::string Vec(const VECTOR3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

// The components go in as doubles, without the rounding that Vec applies to printed text.
nlohmann::json JsonVec(const VECTOR3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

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
    // Texts are printed without a prefix, unlike titles, lines and faults; the JSON fields below
    // hold them all without prefixes.
    out.lines.insert(out.lines.end(), texts.begin(), texts.end());
    for (const std::string& l : lines) out.lines.push_back("line " + l);
    for (const std::string& f : d.faults) out.lines.push_back("fault: " + f);
    for (int pen : d.leakedPens) out.lines.push_back(internal::Format("leaked pen %d", pen));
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

void WriteFileWhole(const std::string& path, const std::string& content) {
    std::string temp = path + ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (f) f << content;
        // Flushing pushes buffered bytes out now, so that a full disk shows in the stream state
        // before the rename. A failed open is caught by the same test.
        f.flush();
        if (!f) {
            // Windows does not delete a file that is still open, so the stream is closed before
            // the remove.
            f.close();
            std::remove(temp.c_str());
            throw ScriptError(internal::Format("cannot write \"%s\"", path.c_str()));
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw ScriptError(internal::Format("cannot write \"%s\"", path.c_str()));
    }
}

}  // namespace run
}  // namespace hostsim
