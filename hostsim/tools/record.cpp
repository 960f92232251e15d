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

const char* const kDeployNames[] = {"Closed", "Opening", "Open", "Closing", "Opening Paused", "Closing Paused"};
const char* const kMotorNames[] = {"Stop", "Plus", "Minus"};
/// Line colours of the plot, one per segment in turn.
const char* const kPlotColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf"};

/// The segment's answer to a query code, as the display asks it (down false, zero buffer).
int Query(const Vessel& v, DWORD code) {
    VESSEL2* cb = v.callbacks();
    if (!cb) return 0;
    char kstate[256];
    std::memset(kstate, 0, sizeof kstate);
    return cb->clbkConsumeBufferedKey(code, false, kstate);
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
        if (words.size() >= 3 && words[0] == "P4ROT") text::ParseDouble(words[2], sarj);
        if (words.size() >= 5 && words[0] == "SOLPROT") {
            text::ParseDouble(words[2], ab);
            text::ParseDouble(words[4], cd);
        }
    }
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
        for (const char* col : {"_ab_kw", "_cd_kw", "_power_w", "_sunlit"}) csv += "," + CsvField(t.name + col);
    csv += "\n";
    for (std::size_t i = 0; i < times_.size(); ++i) {
        csv += Format("%.3f", times_[i]);
        for (const ArrayTrack& t : tracks_) {
            const ArraySample& s = t.samples[i];
            if (s.present)
                csv += Format(",%.3f,%.3f,%d,%.4f", s.abKw, s.cdKw, s.powerW, s.sunlit);
            else
                csv += ",,,,";
        }
        csv += "\n";
    }
    return csv;
}

std::string ArrayRecorder::PlotSvg(const std::string& title) const {
    const int W = 960, H = 440, left = 70, right = 180, top = 44, bottom = 56;
    const int pw = W - left - right, ph = H - top - bottom;
    const double t0 = times_.empty() ? 0.0 : times_.front();
    const double t1 = times_.size() < 2 ? t0 + 1.0 : times_.back();
    double ymax = 0.0;
    for (const ArrayTrack& t : tracks_)
        for (const ArraySample& s : t.samples) ymax = std::max(ymax, s.powerW / 1000.0);
    const double ystep = TickStep(std::max(ymax, 1.0), 5);
    ymax = ystep * std::ceil(std::max(ymax, 1.0) / ystep);
    const double spanMin = (t1 - t0) / 60.0, xstep = TickStep(spanMin, 8);
    auto X = [&](double t) { return left + std::lround((t - t0) / (t1 - t0) * pw); };
    auto Y = [&](double kw) { return top + ph - std::lround(kw / ymax * ph); };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                  "font-family=\"sans-serif\">\n", W, H, W, H);
    svg += Format("<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", W, H);
    // Shadow passages: where the first segment saw less than half the Sun's disc.
    if (!tracks_.empty()) {
        const std::vector<ArraySample>& s = tracks_.front().samples;
        for (std::size_t i = 0; i + 1 < times_.size(); ++i) {
            if (!s[i].present || s[i].sunlit >= kShadowed) continue;
            std::size_t j = i;
            while (j + 1 < times_.size() && s[j + 1].present && s[j + 1].sunlit < kShadowed) ++j;
            const long x0 = X(times_[i]), x1 = X(times_[std::min(j + 1, times_.size() - 1)]);
            svg += Format("<rect x=\"%ld\" y=\"%d\" width=\"%ld\" height=\"%d\" fill=\"#c8cfe0\"/>\n", x0, top,
                          std::max(1L, x1 - x0), ph);
            svg += SvgText((x0 + x1) / 2, top + 4, 12, "#44506a", "shadow", "middle");
            i = j;
        }
    }
    for (double y = 0.0; y <= ymax + 1e-9; y += ystep) {
        svg += SvgLine(left, Y(y), left + pw, Y(y), "#e0e0e0", 1);
        svg += SvgText(left - 8, Y(y) - 7, 12, "#333333", Format("%g", y), "end");
    }
    for (double m = 0.0; m <= spanMin + 1e-9; m += xstep) {
        const long x = X(t0 + m * 60.0);
        svg += SvgLine(x, top + ph, x, top + ph + 5, "#333333", 1);
        svg += SvgText(x, top + ph + 8, 12, "#333333", Format("%g", m), "middle");
    }
    svg += SvgLine(left, top + ph, left + pw, top + ph, "#333333", 1);
    svg += SvgLine(left, top, left, top + ph, "#333333", 1);
    svg += SvgText(left + pw / 2, H - 22, 13, "#333333", "simulation time (min)", "middle");
    svg += SvgText(12, top - 24, 13, "#333333", "power (kW)");
    svg += SvgText(left + pw / 2, 8, 15, "#000000", title, "middle");
    for (std::size_t k = 0; k < tracks_.size(); ++k) {
        const char* colour = kPlotColours[k % (sizeof kPlotColours / sizeof kPlotColours[0])];
        std::string points;
        for (std::size_t i = 0; i < times_.size(); ++i) {
            const ArraySample& s = tracks_[k].samples[i];
            if (s.present) points += Format("%ld,%ld ", X(times_[i]), Y(s.powerW / 1000.0));
        }
        svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" points=\"" + points +
               "\"/>\n";
        const int ly = top + 10 + static_cast<int>(k) * 22;
        svg += SvgLine(left + pw + 16, ly + 7, left + pw + 40, ly + 7, colour, 3);
        svg += SvgText(left + pw + 46, ly, 13, "#000000", tracks_[k].name + " power value");
    }
    const int ly = top + 10 + static_cast<int>(tracks_.size()) * 22;
    svg += Format("<rect x=\"%d\" y=\"%d\" width=\"24\" height=\"14\" fill=\"#c8cfe0\"/>\n", left + pw + 16, ly);
    svg += SvgText(left + pw + 46, ly, 13, "#000000", "Earth's shadow");
    svg += "</svg>\n";
    return svg;
}

std::vector<std::string> ArrayRecorder::Summary(World& w) const {
    std::size_t nameWidth = 5;
    for (const ArrayTrack& t : tracks_) nameWidth = std::max(nameWidth, std::min<std::size_t>(t.name.size(), 40));
    const int nw = static_cast<int>(nameWidth);
    const char* rowFormat = "%-*.*s  %-14s  %-8s  %-12s  %-12s  %-12s  %8s  %8s  %8s  %6s";
    std::vector<std::string> out;
    out.push_back(Format(rowFormat, nw, nw, "array", "deployment", "tracking", "SARJ (deg)", "AB BGA (deg)",
                         "CD BGA (deg)", "min kW", "mean kW", "max kW", "sunlit"));
    for (const ArrayTrack& t : tracks_) {
        std::string deploy = "gone", tracking = "-", sarj = "-", ab = "-", cd = "-";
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
        const std::string low = fixed(lo), mean = fixed(n ? sum / n : 0.0), high = fixed(hi);
        const std::string light = fixed(n ? sunlit / n : 0.0);
        out.push_back(Format(rowFormat, nw, nw, t.name.c_str(), deploy.c_str(), tracking.c_str(), sarj.c_str(),
                             ab.c_str(), cd.c_str(), low.c_str(), mean.c_str(), high.c_str(), light.c_str()));
    }
    return out;
}

ArrayRecorder& TheRecorder() {
    static ArrayRecorder recorder;
    return recorder;
}

}  // namespace tools
}  // namespace hostsim
