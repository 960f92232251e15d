// record.h - the array recorder: samples every array segment of the world at a fixed
// simulated interval (wing powers, power value, sunlight, joint angles and how far each
// wing points from the Sun) and writes what it recorded as a CSV table, an SVG plot of
// the power over time, an SVG plot of the angles over time and a summary table. At the
// same samples it keeps what the run viewer shows: the date, the Sun, and every vessel's
// pose and animation states beside its rig as the module built it.
#pragma once

#include <string>
#include <vector>

#include "hostsim/host/world.h"

namespace hostsim {
namespace tools {

/// One sample of one array segment.
struct ArraySample {
    double abKw = 0.0, cdKw = 0.0;  ///< wing powers as the segment's HUD prints them, kW
    int powerW = 0;                 ///< power value, the answer to kQueryPower, W
    double sunlit = 0.0;            ///< SunlitFraction at the segment, 0 to 1
    bool hasSarj = false;           ///< the segment answers the SARJ motor query
    /// Joint angles from the segment's saved P4ROT and SOLPROT lines, deg (0 to 360);
    /// sarjDeg is 0 without a SARJ.
    double sarjDeg = 0.0, abBgaDeg = 0.0, cdBgaDeg = 0.0;
    /// Tracking error of each wing: the angle between its sun-facing normal and the
    /// direction to the Sun, deg (0 to 180).
    double abErrorDeg = 0.0, cdErrorDeg = 0.0;
    bool present = false;           ///< false: the vessel was gone at this sample
};

/// What one segment delivered over the recorded whole orbits.
struct OrbitTotals {
    int orbits = 0;          ///< whole orbits in the record; 0: none (too short, or the segment was gone)
    double energyKwh = 0.0;  ///< energy of the power value per orbit, kWh
    double eclipse = 0.0;    ///< share of the time spent in the Earth's shadow (1 - sunlit fraction), 0 to 1
};

/// The totals over the whole orbits of `period` seconds from the first sample, the
/// samples joined by straight lines (trapezoids, the last one cut at the orbits' end).
OrbitTotals WholeOrbits(const std::vector<double>& times, const std::vector<ArraySample>& samples, double period);

/// The orbital period of a vessel (s): that of its root (the vessel itself when it is
/// free) while the root orbits the Earth on an ellipse, else 0.
double OrbitalPeriod(const World& w, const Vessel& v);

/// One column of the summary table: its key (for structured output), its heading, its
/// least width (characters) and whether it holds numbers (right-aligned).
struct SummaryColumn {
    const char* key;
    const char* heading;
    int width;
    bool numeric;
};
/// The summary table's columns, in order.
const std::vector<SummaryColumn>& SummaryColumns();

/// The summary table: a row of cells per segment, one a column of SummaryColumns()
/// ("-" where there is no value).
struct SummaryTable {
    std::vector<std::vector<std::string>> rows;
    /// The headings and the rows as aligned text lines, columns two blanks apart.
    std::vector<std::string> Lines() const;
};

/// The samples of one array segment, one per recorded time.
struct ArrayTrack {
    std::string name;
    std::vector<ArraySample> samples;
};

/// One vessel at one sample.
struct VesselSample {
    bool present = false;  ///< false: the vessel did not exist at this sample
    VECTOR3 pos{0, 0, 0};  ///< global position, m
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};  ///< attitude, vessel frame to global
    std::vector<double> states;  ///< every animation's state
};

/// One vessel as the recorder saw it: a vessel that comes back with another class, mesh
/// list or rig is a vessel of its own, absent before.
struct VesselTrack {
    std::string name;
    std::string className;
    std::vector<std::string> meshes;  ///< mesh names, by mesh index
    std::size_t animations = 0;
    std::vector<RigComponent> rig;    ///< in the order the module added them
    std::vector<VesselSample> samples;  ///< one per recorded time
};

/// Samples every array segment (a vessel whose answer to kQueryDeploy is above 0) of the
/// world each time another interval of simulation time has passed.
class ArrayRecorder {
public:
    /// Starts afresh: finds the array segments now and takes the first sample. Throws
    /// Error when the interval is not above 0 or the world holds no array segment.
    void Start(World& w, double interval);
    /// Stops sampling; the samples stay.
    void Stop();
    double Interval() const { return interval_; }
    const std::vector<double>& Times() const { return times_; }
    const std::vector<ArrayTrack>& Tracks() const { return tracks_; }
    /// Every vessel seen at a sample (array segments too), in the order first seen.
    const std::vector<VesselTrack>& Vessels() const { return vessels_; }
    const std::vector<double>& Mjds() const { return mjds_; }      ///< the date at each sample
    const std::vector<VECTOR3>& SunAt() const { return sun_; }     ///< the Sun's global position at each sample, m
    const Body& EarthAtStart() const { return earth_; }           ///< the Earth when recording started

    /// The samples as CSV: time_s, then per segment NAME_ab_kw, NAME_cd_kw,
    /// NAME_power_w, NAME_sunlit, NAME_sarj_deg, NAME_ab_bga_deg, NAME_cd_bga_deg,
    /// NAME_ab_error_deg, NAME_cd_error_deg; one row a sample (empty fields while a
    /// vessel was gone, and in NAME_sarj_deg for a segment without a SARJ).
    std::string Csv() const;
    /// An SVG plot of each segment's power over time, the shadow passages shaded.
    std::string PlotSvg(const std::string& title) const;
    /// An SVG plot of the angles over time, the shadow passages shaded: a panel of each
    /// segment's joint angles, then a panel of every wing's tracking error.
    std::string AnglesSvg(const std::string& title) const;
    /// The summary: one row per segment (deployment, tracking, joints now, minimum, mean
    /// and maximum power over the samples, mean sunlit fraction, energy per orbit and
    /// eclipse fraction over the whole orbits recorded).
    SummaryTable Summary(World& w) const;

private:
    /// After a frame: takes a sample when the next interval has been reached (cheap otherwise).
    void AfterFrame();
    void Sample(World& w);
    /// Adds every vessel's pose and states to the sample being taken.
    void SampleVessels(const World& w);
    World* world_ = nullptr;  ///< the world sampled, null while stopped
    int observer_ = 0;        ///< the frame observer that drives the sampling
    double interval_ = 0.0;
    double next_ = 0.0;  ///< simulation time of the next sample, s
    std::vector<double> times_;
    std::vector<ArrayTrack> tracks_;
    std::vector<double> mjds_;
    std::vector<VECTOR3> sun_;
    Body earth_;
    std::vector<VesselTrack> vessels_;
};

/// The recorder of this process (a frame observer of the world while it samples).
ArrayRecorder& TheRecorder();

}  // namespace tools
}  // namespace hostsim
