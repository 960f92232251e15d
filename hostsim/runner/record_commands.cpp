// record_commands.cpp - the script commands of the array recorder ("record ..."): each
// reads its words, then asks the recorder to act or to write.
#include "hostsim/host/text.h"
#include "hostsim/runner/script.h"
#include "hostsim/tools/record.h"
#include "hostsim/tools/run_view.h"
#include "hostsim/tools/scene.h"

namespace hostsim {
namespace run {

using text::Format;
using tools::ArrayRecorder;
using tools::TheRecorder;

namespace {

/// The recorder once it holds samples; throws otherwise.
const ArrayRecorder& Recorded() {
    const ArrayRecorder& r = TheRecorder();
    if (r.Times().empty()) throw Error("nothing recorded yet (record start INTERVAL first)");
    return r;
}

Output Start(Context& ctx, Args& args) {
    double interval = args.Number("interval");
    args.Done();
    TheRecorder().Start(ctx.world, interval);
    return {};
}

Output Stop(Context&, Args& args) {
    args.Done();
    TheRecorder().Stop();
    return {};
}

Output Csv(Context& ctx, Args& args) {
    std::string file = args.Text("csv file");
    args.Done();
    const ArrayRecorder& r = Recorded();
    WriteFileWhole(ctx.OutPath(file), r.Csv());
    ctx.Wrote(ctx.OutPath(file), Format("array samples (power, sunlight, joint angles, tracking errors), %zu rows every %s s", r.Times().size(), Num(r.Interval()).c_str()));
    return {};
}

/// Writes an SVG plot of the recorder's (by one of its plot functions) to the file the
/// command names, under its title or the default one.
Output WritePlot(Context& ctx, Args& args, const char* defaultTitle, const char* what,
                 std::string (ArrayRecorder::*plot)(const std::string&) const) {
    std::string file = args.Text("svg file");
    std::string title = args.Left() ? args.Text("title") : defaultTitle;
    args.Done();
    WriteFileWhole(ctx.OutPath(file), (Recorded().*plot)(title));
    ctx.Wrote(ctx.OutPath(file), what);
    return {};
}

Output Plot(Context& ctx, Args& args) {
    return WritePlot(ctx, args, "Array power", "plot of the power over time, shadow passages shaded",
                     &ArrayRecorder::PlotSvg);
}

Output Angles(Context& ctx, Args& args) {
    return WritePlot(ctx, args, "Joint angles and tracking error",
                     "plot of the joint angles and tracking errors over time, shadow passages shaded",
                     &ArrayRecorder::AnglesSvg);
}

Output View(Context& ctx, Args& args) {
    std::string file = args.Text("html file");
    std::string title = args.Left() ? args.Text("title") : "";
    args.Done();
    const ArrayRecorder& r = Recorded();
    tools::TextureShelf textures(ctx.world.Folders());
    tools::RunView view = tools::WriteRunView(r, tools::MeshFilesOf(ctx.world),
                                              [&](const std::string& name) { return textures.Find(name); }, title,
                                              ctx.world.Focus());
    WriteFileWhole(ctx.OutPath(file), view.page);
    std::string what = Format("run viewer, %zu samples of %zu vessels", r.Times().size(), r.Vessels().size());
    for (const std::string& name : view.missing) what += ", no mesh file for " + name + " (shown as a mark)";
    ctx.Wrote(ctx.OutPath(file), what);
    return {};
}

/// The cells of a table line: the text between runs of two blanks or more.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::size_t end = line.find("  ", i);
        if (end == std::string::npos) end = line.size();
        cells.push_back(text::Trim(line.substr(i, end - i)));
        i = end;
    }
    return cells;
}

/// The summary table's rows as objects keyed by the header's columns, as the recorder
/// gives them: a number as a number, "-" as null, any other cell as its text.
nlohmann::json TableRows(const std::vector<std::string>& lines) {
    nlohmann::json rows = nlohmann::json::array();
    if (lines.empty()) return rows;
    const std::vector<std::string> columns = Cells(lines[0]);
    for (std::size_t r = 1; r < lines.size(); ++r) {
        const std::vector<std::string> cells = Cells(lines[r]);
        nlohmann::json row = nlohmann::json::object();
        for (std::size_t c = 0; c < columns.size() && c < cells.size(); ++c) {
            double number = 0.0;
            if (cells[c] == "-") row[columns[c]] = nullptr;
            else if (text::ParseDouble(cells[c], number)) row[columns[c]] = number;
            else row[columns[c]] = cells[c];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Output Table(Context& ctx, Args& args) {
    std::string file = args.Left() ? args.Text("table file") : "";
    args.Done();
    Output out;
    out.printed = true;
    out.lines = Recorded().Summary(ctx.world).Lines();
    out.fields["table"] = out.lines;
    out.fields["rows"] = TableRows(out.lines);
    if (!file.empty()) {
        std::string text;
        for (const std::string& l : out.lines) text += l + "\n";
        WriteFileWhole(ctx.OutPath(file), text);
        ctx.Wrote(ctx.OutPath(file), "summary table");
    }
    return out;
}

}  // namespace

const std::vector<Command>& RecordCommands() {
    static const std::vector<Command> table = {
        {"record start", "record start INTERVAL", Start},
        {"record stop", "record stop", Stop},
        {"record csv", "record csv FILE", Csv},
        {"record plot", "record plot FILE [TITLE]", Plot},
        {"record angles", "record angles FILE [TITLE]", Angles},
        {"record table", "record table [FILE]", Table},
        {"record view", "record view FILE [TITLE]", View},
    };
    return table;
}

}  // namespace run
}  // namespace hostsim
