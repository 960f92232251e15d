// record.cpp - the array recorder: sampling array segments through their HUD and query
// codes, and the CSV, plot and summary it writes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ArrayProtocol.h"
#include "hostsim/host/draw.h"
#include "hostsim/host/text.h"
#include "hostsim/tools/record.h"

namespace hostsim {
namespace tools {

using text::Format;

namespace {

constexpr int kHudHeight = 768, kHudWidth = 1024;  ///< HUD surface the wing powers are read from, pixels
constexpr double kShadowed = 0.5;       ///< below this sunlit fraction the plot shades the time as shadow
constexpr double kTurnDeg = 360.0;      ///< degrees of a full turn (a rotation state of 1)
constexpr double kJoulesPerKwh = 3.6e6;  ///< J in one kWh

const char* const kDeployNames[] = {"Closed", "Opening", "Open", "Closing", "Opening Paused", "Closing Paused"};
const char* const kMotorNames[] = {"Stop", "Plus", "Minus"};
/// Line colours of the plots, one per line of a panel in turn.
const char* const kPlotColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf"};

/// The segment's answer to a query code, as the display asks it (down false, zero buffer).
int Query(const Vessel& v, DWORD code) {
    char kstate[256];
    std::memset(kstate, 0, sizeof kstate);
    return TheWorld().BufferedKey(v, code, false, kstate);
}

/// The kW value of the HUD line that begins with label (kAbPowerLabel), or 0 when none.
double HudPower(const Drawing& d, const char* label) {
    const std::size_t n = std::strlen(label);
    for (const DrawItem& it : d.items) {
        if (it.kind != DrawItem::Kind::Text || it.text.compare(0, n, label) != 0) continue;
        std::vector<std::string> words = text::Words(it.text.substr(n));
        double kw = 0.0;
        if (!words.empty() && text::ParseDouble(words[0], kw)) return kw;
    }
    return 0.0;
}

/// A round step for about `count` axis ticks over a span: 1, 2 or 5 times a power of ten.
double TickStep(double span, int count) {
    if (!(span > 0.0)) return 1.0;
    const double raw = span / count;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (raw <= f * mag) return f * mag;
    return 10.0 * mag;
}

/// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

/// A motor's name and its joint angle (deg), or "-" for a joint the segment lacks.
std::string Joint(int answer, double turn) {
    if (answer < 1 || answer > 3) return "-";
    return Format("%s %.1f", kMotorNames[answer - 1], turn * 360.0);
}

/// The rotation states (fractions of a turn) a segment saves: SARJ (P4ROT), AB and CD BGA (SOLPROT).
void SavedJointTurns(World& w, const Vessel& v, double& sarj, double& ab, double& cd) {
    sarj = ab = cd = 0.0;
    for (const std::string& line : w.SavedLines(v)) {
        std::vector<std::string> words = text::Words(line);
        if (words.size() >= 3 && words[0] == kSarjLineKey) text::ParseDouble(words[2], sarj);
        if (words.size() >= 5 && words[0] == kGimbalLineKey) {
            text::ParseDouble(words[2], ab);
            text::ParseDouble(words[4], cd);
        }
    }
}

/// The angle between a direction in a vessel's frame and the direction from the vessel
/// to a global point, deg (0 to 180).
double AngleTo(const Vessel& v, const VECTOR3& local, const VECTOR3& target) {
    const VECTOR3 dir = mul(v.rot, local), to = target - v.pos;
    const double n = length(dir) * length(to);
    if (!(n > 0.0)) return 0.0;
    return std::acos(std::clamp(dotp(dir, to) / n, -1.0, 1.0)) * 180.0 / PI;
}

/// A sample's joint angles, from the segment's saved lines, and each wing's tracking error.
void SampleJoints(World& w, const Vessel& v, ArraySample& s) {
    double sarj = 0.0, ab = 0.0, cd = 0.0;
    SavedJointTurns(w, v, sarj, ab, cd);
    s.hasSarj = Query(v, kQuerySarjMotor) > 0;
    if (!s.hasSarj) sarj = 0.0;
    s.sarjDeg = sarj * kTurnDeg;
    s.abBgaDeg = ab * kTurnDeg;
    s.cdBgaDeg = cd * kTurnDeg;
    const double sigma = 2.0 * PI * sarj;
    const double cosSarj = std::cos(sigma), sinSarj = std::sin(sigma);
    s.abErrorDeg = AngleTo(v, WingNormal(cosSarj, sinSarj, 2.0 * PI * ab), w.Sun().pos);
    s.cdErrorDeg = AngleTo(v, WingNormal(cosSarj, sinSarj, 2.0 * PI * cd), w.Sun().pos);
}

/// One column group of the CSV: the suffix of its name after the segment's, and its
/// field of a sample.
struct CsvColumn {
    const char* suffix;
    std::string (*field)(const ArraySample&);
};
const CsvColumn kCsvColumns[] = {
    {"_ab_kw", [](const ArraySample& s) { return Format("%.3f", s.abKw); }},
    {"_cd_kw", [](const ArraySample& s) { return Format("%.3f", s.cdKw); }},
    {"_power_w", [](const ArraySample& s) { return Format("%d", s.powerW); }},
    {"_sunlit", [](const ArraySample& s) { return Format("%.4f", s.sunlit); }},
    {"_sarj_deg", [](const ArraySample& s) { return s.hasSarj ? Format("%.2f", s.sarjDeg) : std::string(); }},
    {"_ab_bga_deg", [](const ArraySample& s) { return Format("%.2f", s.abBgaDeg); }},
    {"_cd_bga_deg", [](const ArraySample& s) { return Format("%.2f", s.cdBgaDeg); }},
    {"_ab_error_deg", [](const ArraySample& s) { return Format("%.3f", s.abErrorDeg); }},
    {"_cd_error_deg", [](const ArraySample& s) { return Format("%.3f", s.cdErrorDeg); }},
};

/// One line of a plot: its legend text and a value per sample (NaN: no point there);
/// its colour and style follow from its place in the panel (StyledPolyline). A wrapping line (an angle within 0 to wrap) is broken where it steps more
/// than half of wrap between two samples, instead of crossing the panel.
struct Series {
    std::string label;
    std::vector<double> values;
    double wrap = 0.0;
};

/// One panel of a plot: the y axis from 0 to ymax in ticks of ystep, its label and lines.
struct Panel {
    std::string yLabel;
    double ymax = 1.0, ystep = 1.0;
    std::vector<Series> series;
};

/// A y range from 0 for values up to top: round ticks, at least up to `least`, at most up to `most`.
void FitRange(Panel& p, double top, double least, double most) {
    top = std::min(std::max(top, least), most);
    p.ystep = TickStep(top, 5);
    p.ymax = std::min(p.ystep * std::ceil(top / p.ystep - 1e-9), most);
}

/// The largest value of a panel's lines (0 when none).
double Largest(const Panel& p) {
    double top = 0.0;
    for (const Series& s : p.series)
        for (double y : s.values)
            if (std::isfinite(y)) top = std::max(top, y);
    return top;
}

/// A polyline of points "x,y ..." in the style of the k-th line of a panel: each line is
/// narrower than the one before and every second one dashed, so that lines drawn on top
/// of each other all stay in sight.
std::string StyledPolyline(const std::string& points, std::size_t k) {
    const char* colour = kPlotColours[k % (sizeof kPlotColours / sizeof kPlotColours[0])];
    const double width = std::max(1.2, 4.5 - 1.2 * static_cast<double>(k));
    return Format("<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"%.1f\"%s stroke-linejoin=\"round\" "
                  "points=\"%s\"/>\n",
                  colour, width, k % 2 ? " stroke-dasharray=\"8 4\"" : "", points.c_str());
}

/// The names a vessel gave its meshes, by mesh index.
std::vector<std::string> MeshNames(const Vessel& v) {
    std::vector<std::string> names;
    for (const VesselMesh& m : v.meshes) names.push_back(m.name);
    return names;
}

/// Whether a track still describes the vessel: same class, meshes, animations and rig size.
bool SameVessel(const VesselTrack& t, const Vessel& v) {
    return t.className == v.className && t.meshes == MeshNames(v) && t.animations == v.animations.size() &&
           t.rig.size() == v.components.size();
}

}  // namespace

void ArrayRecorder::Start(World& w, double interval) {
    if (!(interval > 0.0) || !std::isfinite(interval)) throw Error("the sampling interval must be greater than 0");
    std::vector<ArrayTrack> tracks;
    for (std::size_t i = 0; i < w.VesselCount(); ++i)
        if (Query(w.VesselAt(i), kQueryDeploy) > 0) tracks.push_back({w.VesselAt(i).name, {}});
    if (tracks.empty())
        throw Error(Format("no array segment to record (no vessel answers query %u)", static_cast<unsigned>(kQueryDeploy)));
    Stop();
    tracks_ = std::move(tracks);
    times_.clear();
    mjds_.clear();
    sun_.clear();
    vessels_.clear();
    earth_ = w.Earth();
    interval_ = interval;
    world_ = &w;
    observer_ = w.AddFrameObserver([this] { AfterFrame(); });
    Sample(w);
}

void ArrayRecorder::Stop() {
    if (world_) world_->RemoveFrameObserver(observer_);
    world_ = nullptr;
}

void ArrayRecorder::AfterFrame() {
    if (world_->SimTime() >= next_) Sample(*world_);
}

void ArrayRecorder::Sample(World& w) {
    times_.push_back(w.SimTime());
    for (ArrayTrack& t : tracks_) {
        ArraySample s;
        if (const Vessel* v = w.FindVessel(t.name)) {
            Drawing hud = DrawHud(*v, kHudWidth, kHudHeight);
            s.abKw = HudPower(hud, kAbPowerLabel);
            s.cdKw = HudPower(hud, kCdPowerLabel);
            s.powerW = Query(*v, kQueryPower);
            s.sunlit = SunlitFraction(w, v->pos);
            SampleJoints(w, *v, s);
            s.present = true;
        }
        t.samples.push_back(s);
    }
    mjds_.push_back(w.Mjd());
    sun_.push_back(w.Sun().pos);
    SampleVessels(w);
    // The next sample is one interval on; a frame longer than the interval still gives one row.
    next_ = times_.front() + interval_ * (std::floor((w.SimTime() - times_.front()) / interval_ + 1e-9) + 1.0);
}

void ArrayRecorder::SampleVessels(const World& w) {
    const std::size_t n = times_.size();  // this sample included
    for (std::size_t i = 0; i < w.VesselCount(); ++i) {
        const Vessel& v = w.VesselAt(i);
        // The latest track of this name, when it is still this vessel and has no entry yet.
        VesselTrack* track = nullptr;
        for (auto t = vessels_.rbegin(); t != vessels_.rend() && !track; ++t)
            if (text::EqualNoCase(t->name, v.name)) track = &*t;
        if (!track || track->samples.size() == n || !SameVessel(*track, v)) {
            vessels_.push_back({v.name, v.className, MeshNames(v), v.animations.size(), RigOf(v), {}});
            track = &vessels_.back();
            track->samples.resize(n - 1);
        }
        VesselSample s;
        s.present = true;
        s.pos = v.pos;
        s.rot = v.rot;
        for (const Animation& a : v.animations) s.states.push_back(a.state);
        track->samples.resize(n - 1);  // absent since its last sample
        track->samples.push_back(std::move(s));
    }
    for (VesselTrack& t : vessels_) t.samples.resize(n);  // absent now
}

std::string ArrayRecorder::Csv() const {
    std::string csv = "time_s";
    for (const ArrayTrack& t : tracks_)
        for (const CsvColumn& col : kCsvColumns) csv += "," + CsvField(t.name + col.suffix);
    csv += "\n";
    for (std::size_t i = 0; i < times_.size(); ++i) {
        csv += Format("%.3f", times_[i]);
        for (const ArrayTrack& t : tracks_)
            for (const CsvColumn& col : kCsvColumns) csv += "," + (t.samples[i].present ? col.field(t.samples[i]) : "");
        csv += "\n";
    }
    return csv;
}

namespace {

/// A plot of panels stacked over one time axis (min), each with its legend on the
/// right; the time the first segment spent below half sunlight (shade) shaded in each.
std::string DrawPlot(const std::string& title, const std::vector<double>& times,
                     const std::vector<ArraySample>* shade, const std::vector<Panel>& panels) {
    const int W = 960, left = 70, right = 200, top = 44, bottom = 56, gap = 48;
    const int count = static_cast<int>(panels.size());
    const int ph = count > 1 ? 200 : 340, pw = W - left - right;
    const int H = top + count * ph + (count - 1) * gap + bottom;
    const double t0 = times.empty() ? 0.0 : times.front();
    const double t1 = times.size() < 2 ? t0 + 1.0 : times.back();
    const double spanMin = (t1 - t0) / 60.0, xstep = TickStep(spanMin, 8);
    auto X = [&](double t) { return left + std::lround((t - t0) / (t1 - t0) * pw); };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                  "font-family=\"sans-serif\">\n", W, H, W, H);
    svg += Format("<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", W, H);
    svg += SvgText(left + pw / 2, 8, 15, "#000000", title, "middle");
    for (int p = 0; p < count; ++p) {
        const Panel& panel = panels[p];
        const int py = top + p * (ph + gap);
        auto Y = [&](double v) { return py + ph - std::lround(std::clamp(v / panel.ymax, 0.0, 1.0) * ph); };
        // Shadow passages: where the first segment saw less than half the Sun's disc.
        for (std::size_t i = 0; shade && i + 1 < times.size(); ++i) {
            const std::vector<ArraySample>& s = *shade;
            if (!s[i].present || s[i].sunlit >= kShadowed) continue;
            std::size_t j = i;
            while (j + 1 < times.size() && s[j + 1].present && s[j + 1].sunlit < kShadowed) ++j;
            const long x0 = X(times[i]), x1 = X(times[std::min(j + 1, times.size() - 1)]);
            svg += Format("<rect x=\"%ld\" y=\"%d\" width=\"%ld\" height=\"%d\" fill=\"#c8cfe0\"/>\n", x0, py,
                          std::max(1L, x1 - x0), ph);
            svg += SvgText((x0 + x1) / 2, py + 4, 12, "#44506a", "shadow", "middle");
            i = j;
        }
        for (double y = 0.0; y <= panel.ymax + 1e-9; y += panel.ystep) {
            svg += SvgLine(left, Y(y), left + pw, Y(y), "#e0e0e0", 1);
            svg += SvgText(left - 8, Y(y) - 7, 12, "#333333", Format("%g", y), "end");
        }
        for (double m = 0.0; m <= spanMin + 1e-9; m += xstep) {
            const long x = X(t0 + m * 60.0);
            svg += SvgLine(x, py + ph, x, py + ph + 5, "#333333", 1);
            svg += SvgText(x, py + ph + 8, 12, "#333333", Format("%g", m), "middle");
        }
        svg += SvgLine(left, py + ph, left + pw, py + ph, "#333333", 1);
        svg += SvgLine(left, py, left, py + ph, "#333333", 1);
        svg += SvgText(12, py - 24, 13, "#333333", panel.yLabel);
        for (std::size_t k = 0; k < panel.series.size(); ++k) {
            const Series& line = panel.series[k];
            std::string points;
            double last = std::numeric_limits<double>::quiet_NaN();
            for (std::size_t i = 0; i < times.size() && i < line.values.size(); ++i) {
                const double v = line.values[i];
                const bool jump = line.wrap > 0.0 && std::fabs(v - last) > line.wrap / 2;
                if ((!std::isfinite(v) || jump) && !points.empty()) {
                    svg += StyledPolyline(points, k);
                    points.clear();
                }
                if (std::isfinite(v)) points += Format("%ld,%ld ", X(times[i]), Y(v));
                last = v;
            }
            if (!points.empty()) svg += StyledPolyline(points, k);
            const int ly = py + 10 + static_cast<int>(k) * 22;
            svg += StyledPolyline(Format("%d,%d %d,%d", left + pw + 16, ly + 7, left + pw + 40, ly + 7), k);
            svg += SvgText(left + pw + 46, ly, 13, "#000000", line.label);
        }
        if (shade) {
            const int ly = py + 10 + static_cast<int>(panel.series.size()) * 22;
            svg += Format("<rect x=\"%d\" y=\"%d\" width=\"24\" height=\"14\" fill=\"#c8cfe0\"/>\n", left + pw + 16, ly);
            svg += SvgText(left + pw + 46, ly, 13, "#000000", "Earth's shadow");
        }
    }
    svg += SvgText(left + pw / 2, H - 22, 13, "#333333", "simulation time (min)", "middle");
    svg += "</svg>\n";
    return svg;
}

/// A line of a value of every sample of a track (NaN while the vessel was gone or the
/// value is missing).
Series Line(const ArrayTrack& t, const std::string& label, double (*value)(const ArraySample&), double wrap = 0.0) {
    Series line{t.name + " " + label, {}, wrap};
    for (const ArraySample& s : t.samples)
        line.values.push_back(s.present ? value(s) : std::numeric_limits<double>::quiet_NaN());
    return line;
}

}  // namespace

std::string ArrayRecorder::PlotSvg(const std::string& title) const {
    Panel power{"power (kW)", 1.0, 1.0, {}};
    for (const ArrayTrack& t : tracks_)
        power.series.push_back(Line(t, "power value", [](const ArraySample& s) { return s.powerW / 1000.0; }));
    FitRange(power, Largest(power), 1.0, std::numeric_limits<double>::max());
    return DrawPlot(title, times_, tracks_.empty() ? nullptr : &tracks_.front().samples, {power});
}

std::string ArrayRecorder::AnglesSvg(const std::string& title) const {
    std::vector<Panel> panels;
    Panel errors{"tracking error (deg)", 1.0, 1.0, {}};
    for (const ArrayTrack& t : tracks_) {
        Panel joints{t.name + " joint angles (deg)", kTurnDeg, 90.0, {}};
        const bool sarj = std::any_of(t.samples.begin(), t.samples.end(), [](const ArraySample& s) { return s.hasSarj; });
        if (sarj)
            joints.series.push_back(Line(t, "SARJ", [](const ArraySample& s) {
                return s.hasSarj ? s.sarjDeg : std::numeric_limits<double>::quiet_NaN();
            }, kTurnDeg));
        joints.series.push_back(Line(t, "AB BGA", [](const ArraySample& s) { return s.abBgaDeg; }, kTurnDeg));
        joints.series.push_back(Line(t, "CD BGA", [](const ArraySample& s) { return s.cdBgaDeg; }, kTurnDeg));
        panels.push_back(std::move(joints));
        errors.series.push_back(Line(t, "AB wing", [](const ArraySample& s) { return s.abErrorDeg; }));
        errors.series.push_back(Line(t, "CD wing", [](const ArraySample& s) { return s.cdErrorDeg; }));
    }
    FitRange(errors, Largest(errors), 1.0, 180.0);
    panels.push_back(std::move(errors));
    return DrawPlot(title, times_, tracks_.empty() ? nullptr : &tracks_.front().samples, panels);
}

OrbitTotals WholeOrbits(const std::vector<double>& times, const std::vector<ArraySample>& samples, double period) {
    OrbitTotals totals;
    const std::size_t n = std::min(times.size(), samples.size());
    if (n < 2 || !(period > 0.0) || !std::isfinite(period)) return totals;
    const double span = times[n - 1] - times[0];
    const double whole = std::floor(span / period + 1e-9);
    if (!(whole >= 1.0) || whole > 1e9) return totals;
    const double end = std::min(times[0] + whole * period, times[n - 1]);
    double joules = 0.0, dark = 0.0;  // W s, and s in shadow
    for (std::size_t i = 0; i + 1 < n && times[i] < end; ++i) {
        const ArraySample &a = samples[i], &b = samples[i + 1];
        if (!a.present || !b.present) return totals;
        const double dt = times[i + 1] - times[i];
        if (!(dt > 0.0)) continue;
        // The part of this interval before the orbits' end, the far value taken on the line there.
        const double part = std::min(1.0, (end - times[i]) / dt);
        auto at = [&](double va, double vb) { return va + (vb - va) * part; };
        joules += 0.5 * (a.powerW + at(a.powerW, b.powerW)) * dt * part;
        dark += 0.5 * ((1.0 - a.sunlit) + (1.0 - at(a.sunlit, b.sunlit))) * dt * part;
    }
    totals.orbits = static_cast<int>(whole);
    totals.energyKwh = joules / kJoulesPerKwh / whole;
    totals.eclipse = dark / (end - times[0]);
    return totals;
}

double OrbitalPeriod(const World& w, const Vessel& v) {
    const Vessel* root = &v;
    for (int depth = 0; root->parent() && depth < 1000; ++depth) root = root->parent();
    const double mu = w.Earth().mu;
    if (root->motion != Motion::Orbiting || !(mu > 0.0)) return 0.0;
    const double r = length(root->pos - w.Earth().pos), speed = length(root->vel);
    const double inverseA = 2.0 / r - speed * speed / mu;  // 1 / semi-major axis, 1/m
    if (!(inverseA > 0.0) || !std::isfinite(inverseA)) return 0.0;
    const double a = 1.0 / inverseA;
    const double period = 2.0 * PI * std::sqrt(a * a * a / mu);
    return std::isfinite(period) ? period : 0.0;
}

const std::vector<SummaryColumn>& SummaryColumns() {
    static const std::vector<SummaryColumn> columns = {
        {"array", "array", 5, false},
        {"deployment", "deployment", 14, false},
        {"tracking", "tracking", 8, false},
        {"sarj", "SARJ (deg)", 12, false},
        {"ab_bga", "AB BGA (deg)", 12, false},
        {"cd_bga", "CD BGA (deg)", 12, false},
        {"min_kw", "min kW", 8, true},
        {"mean_kw", "mean kW", 8, true},
        {"max_kw", "max kW", 8, true},
        {"sunlit", "sunlit", 6, true},
        {"kwh_per_orbit", "kWh/orbit", 9, true},
        {"eclipse", "eclipse", 7, true},
    };
    return columns;
}

std::vector<std::string> SummaryTable::Lines() const {
    const std::vector<SummaryColumn>& columns = SummaryColumns();
    constexpr std::size_t kWidest = 40;  // characters a cell shows at most (a long vessel name is cut)
    std::vector<std::size_t> widths;
    for (const SummaryColumn& c : columns) widths.push_back(std::max<std::size_t>(c.width, std::strlen(c.heading)));
    for (const std::vector<std::string>& row : rows)
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], std::min(row[i].size(), kWidest));
    auto line = [&](auto cell) {
        std::string out;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string text = std::string(cell(i)).substr(0, kWidest);
            const std::string pad(widths[i] - text.size(), ' ');
            if (i) out += "  ";
            out += columns[i].numeric ? pad + text : (i + 1 < columns.size() ? text + pad : text);
        }
        return out;
    };
    std::vector<std::string> out;
    out.push_back(line([&](std::size_t i) { return columns[i].heading; }));
    for (const std::vector<std::string>& row : rows)
        out.push_back(line([&](std::size_t i) { return i < row.size() ? row[i] : std::string("-"); }));
    return out;
}

SummaryTable ArrayRecorder::Summary(World& w) const {
    SummaryTable table;
    for (const ArrayTrack& t : tracks_) {
        std::string deploy = "gone", tracking = "-", sarj = "-", ab = "-", cd = "-";
        double period = 0.0;
        if (const Vessel* v = w.FindVessel(t.name)) {
            const int d = Query(*v, kQueryDeploy) - 1;
            deploy = d >= 0 && d <= 5 ? kDeployNames[d] : Format("%d", d);
            const int k = Query(*v, kQuerySunTracking);
            tracking = k == 2 ? "on" : (k == 1 ? "off" : "-");
            double sarjTurn = 0.0, abTurn = 0.0, cdTurn = 0.0;
            SavedJointTurns(w, *v, sarjTurn, abTurn, cdTurn);
            sarj = Joint(Query(*v, kQuerySarjMotor), sarjTurn);
            ab = Joint(Query(*v, kQueryAbBgaMotor), abTurn);
            cd = Joint(Query(*v, kQueryCdBgaMotor), cdTurn);
            period = OrbitalPeriod(w, *v);
        }
        double lo = std::numeric_limits<double>::infinity(), hi = -lo, sum = 0.0, sunlit = 0.0;
        std::size_t n = 0;
        for (const ArraySample& s : t.samples) {
            if (!s.present) continue;
            lo = std::min(lo, s.powerW / 1000.0);
            hi = std::max(hi, s.powerW / 1000.0);
            sum += s.powerW / 1000.0;
            sunlit += s.sunlit;
            ++n;
        }
        auto fixed = [&](double x) { return n ? Format("%.3f", x) : std::string("-"); };
        const OrbitTotals orbits = WholeOrbits(times_, t.samples, period);
        auto perOrbit = [&](const char* format, double x) { return orbits.orbits ? Format(format, x) : std::string("-"); };
        table.rows.push_back({t.name, deploy, tracking, sarj, ab, cd, fixed(lo), fixed(n ? sum / n : 0.0), fixed(hi),
                              fixed(n ? sunlit / n : 0.0), perOrbit("%.2f", orbits.energyKwh),
                              perOrbit("%.3f", orbits.eclipse)});
    }
    return table;
}

ArrayRecorder& TheRecorder() {
    static ArrayRecorder recorder;
    return recorder;
}

}  // namespace tools
}  // namespace hostsim
