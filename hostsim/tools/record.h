// record.h - the array recorder: samples every array segment of the world at a fixed
// simulated interval (wing powers, power value, sunlight) and writes what it recorded
// as a CSV table, an SVG plot of the power over time and a summary table. At the same
// samples it keeps what the run viewer shows: the date, the Sun, and every vessel's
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
    bool present = false;           ///< false: the vessel was gone at this sample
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
    /// NAME_power_w, NAME_sunlit; one row a sample (empty fields while a vessel was gone).
    std::string Csv() const;
    /// An SVG plot of each segment's power over time, the shadow passages shaded.
    std::string PlotSvg(const std::string& title) const;
    /// The summary: a header and one line per segment (deployment, tracking, joints now,
    /// minimum, mean and maximum power over the samples, mean sunlit fraction).
    std::vector<std::string> Summary(World& w) const;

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
