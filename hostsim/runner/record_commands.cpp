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
    // Commands that write or print results come through here, so an empty recording stops them
    // with a hint instead of giving an empty file.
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
    // Goes to the recorder directly rather than through Recorded, so this command does not demand
    // that samples exist.
    TheRecorder().Stop();
    return {};
}

Output Csv(Context& ctx, Args& args) {
    std::string file = args.Text("csv file");
    args.Done();
    // Fetched before the write, so that without samples no file is touched.
    const ArrayRecorder& r = Recorded();
    WriteFileWhole(ctx.OutPath(file), r.Csv());
    ctx.Wrote(ctx.OutPath(file), Format("power samples, %zu rows every %s s", r.Times().size(), Num(r.Interval()).c_str()));
    return {};
}

Output Plot(Context& ctx, Args& args) {
    std::string file = args.Text("svg file");
    std::string title = args.Left() ? args.Text("title") : "Array power";
    args.Done();
    // The argument is evaluated before WriteFileWhole starts, so a missing recording throws while
    // the disk is still unchanged.
    WriteFileWhole(ctx.OutPath(file), Recorded().PlotSvg(title));
    ctx.Wrote(ctx.OutPath(file), "plot of the power over time, shadow passages shaded");
    return {};
}

// Builds the whole page in memory from the samples, the mesh files and the textures, and writes it
// in one go. Without a title word an empty title is passed on.
Output View(Context& ctx, Args& args) {
    std::string file = args.Text("html file");
    std::string title = args.Left() ? args.Text("title") : "";
    args.Done();
    const ArrayRecorder& r = Recorded();
    // The lookup function below captures this shelf by reference, so it has to outlive the
    // WriteRunView call.
    tools::TextureShelf textures(ctx.world.Folders());
    tools::RunView view = tools::WriteRunView(r, tools::MeshFilesOf(ctx.world),
                                              [&](const std::string& name) { return textures.Find(name); }, title,
                                              ctx.world.Focus());
    WriteFileWhole(ctx.OutPath(file), view.page);
    std::string what = Format("run viewer, %zu samples of %zu vessels", r.Times().size(), r.Vessels().size());
    // A vessel without a mesh file does not fail the command; each missing name is added to the
    // description of the written file.
    for (const std::string& name : view.missing) what += ", no mesh file for " + name + " (shown as a mark)";
    ctx.Wrote(ctx.OutPath(file), what);
    return {};
}

// The summary is always returned as printed lines and as the "table" field; a file name adds a
// copy on disk. If that write fails, the exception replaces the printed table as well.
Output Table(Context& ctx, Args& args) {
    std::string file = args.Left() ? args.Text("table file") : "";
    args.Done();
    Output out;
    out.printed = true;
    out.lines = Recorded().Summary(ctx.world);
    out.fields["table"] = out.lines;
    if (!file.empty()) {
        std::string text;
        // Each line gets its own newline, the last one included.
        for (const std::string& l : out.lines) text += l + "\n";
        WriteFileWhole(ctx.OutPath(file), text);
        ctx.Wrote(ctx.OutPath(file), "summary table");
    }
    return out;
}

}  // namespace

// Built once on the first call and kept until the program ends, so the returned reference stays
// valid. The usage text must match the words its handler reads, with optional ones in brackets.
const std::vector<Command>& RecordCommands() {
    static const std::vector<Command> table = {
        {"record start", "record start INTERVAL", Start},
        {"record stop", "record stop", Stop},
        {"record csv", "record csv FILE", Csv},
        {"record plot", "record plot FILE [TITLE]", Plot},
        {"record table", "record table [FILE]", Table},
        {"record view", "record view FILE [TITLE]", View},
    };
    return table;
}

}  // namespace run
}  // namespace hostsim
