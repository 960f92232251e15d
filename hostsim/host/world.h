// world.h - the headless host's world model: bodies, vessels, attachment points,
// animations, modules, displays and the frame loop. The host library implements
// host/ on top of it; hostsim's tools, its script runner and the tests drive it.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Orbitersdk.h"

namespace hostsim {

/// A refused host operation asked for by a script or a test (unknown vessel, class
/// or module, missing file, bad scenario). Module calls never throw.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Vessel;
class World;
struct Display;
struct Mesh;
namespace internal {
struct WorldAccess;
}

/// A link between the world's records that passes its constness on: through a record
/// reached as const (all that the host library hands out) it only reads.
template <class T>
class Link {
public:
    Link(T* target = nullptr) : target_(target) {}
    T* get() { return target_; }
    const T* get() const { return target_; }
    T* operator->() { return target_; }
    const T* operator->() const { return target_; }
    T& operator*() { return *target_; }
    const T& operator*() const { return *target_; }
    operator const T*() const { return target_; }

private:
    T* target_;
};

/// Common part of everything an OBJHANDLE can name.
struct Object {
    enum class Kind { Body, Vessel } kind;
    std::string name;
    /// The token modules know the object by: never its address, never used again for
    /// another object (a vessel's is given by the world when it is made).
    OBJHANDLE handle = nullptr;
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
};

/// A celestial body: the Sun or the Earth.
struct Body : Object {
    Body() : Object(Kind::Body) {}
    VECTOR3 pos{0, 0, 0};  ///< global position, m
    double radius = 0.0;   ///< mean radius, m
    double mu = 0.0;       ///< gravitational parameter, m^3/s^2
    /// text::ShortKeyNoCase of its name, kept with the name: the segments look the bodies
    /// up by name every frame.
    std::uint64_t nameKey = ~std::uint64_t{0};
};

/// One attachment point of a vessel. What a frame asks of a point (whose it is, what it
/// holds or hangs on, which way it points) comes first, in its first cache line.
struct AttachPoint {
    Link<Vessel> owner;
    Link<AttachPoint> mate;      ///< the point at the other end while attached
    bool toparent = false;  ///< true: a point by which the owner is held
    bool loose = false;
    bool fromClassFile = false;  ///< created by the host from the class file
    bool mateTurnKnown = false;  ///< see mateTurn
    bool ownFrameKnown = false;  ///< see ownFrameT
    VECTOR3 pos{0, 0, 0}, dir{0, 0, 1}, rot{0, 1, 0};  ///< vessel frame
    std::string id;
    MATRIX3 looseRot{1, 0, 0, 0, 1, 0, 0, 0, 1};  ///< loose to-parent point: attitude relative to the parent
    /// A child point holding a (non-loose) child: the child's attitude relative to this
    /// vessel's, from both points' directions and rotation vectors; worked out again
    /// only after either point changes (mateTurnKnown false).
    MATRIX3 mateTurn{1, 0, 0, 0, 1, 0, 0, 0, 1};
    /// A to-parent point: the transpose of its own frame (from its direction and rotation
    /// vector), which mateTurn is made from; worked out again only after the point changes
    /// (ownFrameKnown false), not each time its mate moves.
    MATRIX3 ownFrameT{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

namespace detail {
/// A place for one attachment point in the points' storage of their own; throws
/// std::bad_alloc when no memory is left.
void* TakePointPlace();
/// Frees a place TakePointPlace gave.
void GivePointPlace(void* p) noexcept;
}  // namespace detail

/// How a vessel's list of points gets its memory: the points themselves (the list's
/// blocks of one point each) from storage of their own, where the points of vessels made
/// one after another lie one after another; anything else from the heap.
template <class T>
struct PointStorage {
    using value_type = T;
    PointStorage() = default;
    template <class U>
    PointStorage(const PointStorage<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if constexpr (std::is_same_v<T, AttachPoint>)
            if (n == 1) return static_cast<T*>(detail::TakePointPlace());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (std::is_same_v<T, AttachPoint>)
            if (n == 1) return detail::GivePointPlace(p);
        std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const PointStorage&, const PointStorage&) { return true; }
    friend bool operator!=(const PointStorage&, const PointStorage&) { return false; }
};

/// One component of an animation, as the module added it.
struct AnimComponent {
    UINT anim = 0;
    double s0 = 0.0, s1 = 1.0;                ///< state sub-range
    const MGROUP_TRANSFORM* trans = nullptr;  ///< owned by the module
    const AnimComponent* parent = nullptr;
};

/// One animation of a vessel.
struct Animation {
    double initial = 0.0;
    double state = 0.0;
    std::vector<const AnimComponent*> components;
};
/// One recorded definition call (SetCW, AddMesh, CreateAttachment, ...).
struct DefinitionCall {
    std::string name;            ///< the host function's name
    std::vector<double> values;  ///< every numeric argument, in argument order (vectors as x, y, z)
    std::string text;            ///< the text argument (mesh name, attachment id), if any
    int components = 0;          ///< animation components the vessel had when the call was made
};

/// A loaded plug-in module.
struct Module {
    std::string name;
    std::string path;
    void* handle = nullptr;  ///< dlopen handle
    VESSEL* (*ovcInit)(OBJHANDLE, int) = nullptr;
    void (*ovcExit)(VESSEL*) = nullptr;
    void (*initModule)(HINSTANCE) = nullptr;
    void (*exitModule)(HINSTANCE) = nullptr;
    /// The build date its ModuleDate entry point gives ("Mmm dd yyyy"), or empty when
    /// it has none (a module made without ORBITER_MODULE).
    std::string date;
    /// The loader's handle as the module's instance handle (what InitModule and
    /// ExitModule get).
    HINSTANCE instance() const { return static_cast<HINSTANCE>(handle); }
};

/// A point of a class file's attachment section.
struct ClassPoint {
    bool toparent = false;
    VECTOR3 pos{0, 0, 0}, dir{0, 0, 1}, rot{0, 1, 0};
    std::string id;
};

/// A vessel class read from Config/Vessels/<class>.cfg.
struct VesselClass {
    std::string name;    ///< ClassName, or the file's name
    std::string path;    ///< the class file
    std::string module;  ///< Module; empty: a plain vessel (interface version 0)
    int moduleLine = 0;  ///< the class file's line that names the module
    double size = 1.0;   ///< mean radius, m
    double mass = 1000.0;  ///< kg
    std::string meshName;
    std::vector<ClassPoint> points;
};

/// A mesh of a vessel (AddMesh, or a plain vessel's MeshName), by mesh index.
struct VesselMesh {
    std::string name;         ///< as the vessel gave it ("Folder/name": Meshes/Folder/name.msh)
    VECTOR3 offset{0, 0, 0};  ///< its origin in the vessel frame, m (AddMesh's offset)
    WORD visibility = 0x01;   ///< MESHVIS_ flags; the host's default is MESHVIS_EXTERNAL
    std::string path;         ///< the file read for it; empty when no mesh folder holds one
    std::shared_ptr<const Mesh> file;  ///< its groups, materials and textures; null without a file
};

/// Reads a class file; throws Error naming file and line on a bad line, a point beyond
/// MotionBounds::kDistance or an attachment section without its end.
VesselClass ReadClassFile(const std::string& path);

/// Attitude from AROT angles (a, b, c) in degrees, as the host reads them: the vessel
/// frame to global rotation R = Mx(a) * My(b) * Mz(c), each M the transpose of the
/// ordinary right-hand rotation about its axis.
MATRIX3 RotationFromEuler(const VECTOR3& deg);
/// AROT angles (degrees) of an attitude, as the host writes them back:
/// (atan2(m23, m33), -asin(m13), atan2(m12, m11)); b in -90..90.
VECTOR3 EulerFromRotation(const MATRIX3& r);
/// The host's turn about a unit axis u of the vessel frame by an angle (rad): the transpose
/// of the ordinary rotation about u, so that TurnAbout(x, a) = Mx(a). A vessel turning at
/// rate w about u goes from R to R * TurnAbout(u, w t) in t seconds.
MATRIX3 TurnAbout(const VECTOR3& u, double angle);
/// The vector scaled to length 1; a zero vector stays zero (the host's unit() gives no
/// finite result there).
inline VECTOR3 UnitOrZero(const VECTOR3& a) {
    const double l = length(a);
    return l > 0.0 ? a / l : a;
}
/// True when every component is finite, in one test without a branch per value: 0 x a
/// finite value is 0, 0 x an infinite or NaN value is NaN, and a NaN carries through the sum.
inline bool Finite(const VECTOR3& a) { return 0.0 * a.x + 0.0 * a.y + 0.0 * a.z == 0.0; }
/// True when every element is finite (as Finite of a vector).
inline bool Finite(const MATRIX3& m) {
    return 0.0 * m.m11 + 0.0 * m.m12 + 0.0 * m.m13 + 0.0 * m.m21 + 0.0 * m.m22 + 0.0 * m.m23 + 0.0 * m.m31 +
               0.0 * m.m32 + 0.0 * m.m33 ==
           0.0;
}
/// Two-body motion: advances a state vector (relative to the central body) by dt seconds.
void PropagateKepler(VECTOR3& r, VECTOR3& v, double mu, double dt);

/// How far the world's motion values may go, so that every value the host computes from
/// them stays finite. The host refuses a value beyond them where it is given (a scenario
/// line or a class file naming its file and line, a world operation, a module's call with
/// a warning), a frame that would take a vessel beyond them, and a save of a world that
/// holds one.
struct MotionBounds {
    /// m: a vessel from the Earth's centre (RPOS), the Sun and the Earth from the origin,
    /// an attachment point from its vessel's centre
    static constexpr double kDistance = 1e15;
    static constexpr double kSpeed = 299792458.0;  ///< m/s: a vessel's speed (RVEL), the speed of light
    static constexpr double kTurnRate = 1e6;       ///< deg/s: a vessel's angular velocity (VROT)
    static constexpr double kFrameStep = 1e15;     ///< s: one frame, the time acceleration included
};
/// What is wrong with a position relative to the Earth's centre (m), or empty: not finite,
/// or farther than MotionBounds::kDistance.
std::string PositionProblem(const VECTOR3& fromEarth);
/// What is wrong with a velocity (m/s), or empty: not finite, or faster than light.
std::string VelocityProblem(const VECTOR3& vel);
/// What is wrong with an angular velocity (rad/s), or empty: not finite, or above
/// MotionBounds::kTurnRate.
std::string SpinProblem(const VECTOR3& spin);

/// A function's value and slope at one point.
struct ValueSlope {
    double value, slope;
};
/// A root found by SolveIncreasing and the steps it took.
struct RootFound {
    double x;
    int steps;
};
/// Solves f(x) = 0 for an increasing f with its root in the bracket (lo, hi), from x, by
/// Newton steps kept inside the bracket (a step that leaves it, or meets no finite point,
/// is a bisection instead); at(x) gives f(x) and its slope. It stops at an exact root, when
/// a step moves x by at most 1e-13 of it (of 1 below 1), where f is no finite number, or
/// after maxSteps steps.
template <class At>
RootFound SolveIncreasing(const At& at, double lo, double hi, double x, int maxSteps = 200) {
    int i = 0;
    while (i < maxSteps) {
        ++i;
        const ValueSlope fx = at(x);
        if (!std::isfinite(fx.value) || fx.value == 0.0) break;
        if (fx.value > 0.0) hi = x; else lo = x;
        double nx = x - fx.value / fx.slope;
        if (!(nx > lo && nx < hi) || !std::isfinite(nx)) nx = 0.5 * (lo + hi);
        const double scale = std::fabs(x) > 1.0 ? std::fabs(x) : 1.0;  // as fmax(1, |x|), without a call
        const bool settled = std::fabs(nx - x) <= 1e-13 * scale;
        x = nx;
        if (settled) break;
    }
    return RootFound{x, i};
}

/// Where a vessel stands and how it moves: one state of the frame loop.
struct Pose {
    VECTOR3 pos{0, 0, 0};                    ///< global position, m
    VECTOR3 vel{0, 0, 0};                    ///< global velocity, m/s
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};  ///< vessel frame to global frame
};

/// How the host moves a free vessel.
enum class Motion {
    Pinned,    ///< stays exactly where it is put
    Drifting,  ///< moves in a straight line with its velocity
    Orbiting,  ///< two-body orbit around the Earth from its state vector
};

/// One vessel of the simulation.
class Vessel : public Object {
public:
    Vessel() : Object(Kind::Vessel) {}
    ~Vessel() override;
    /// Vessel records live in storage of their own, one after another in the order they
    /// are made (a frame's passes over them then read memory in order); a deleted one's
    /// place is free at once for the next.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // What a frame reads of every vessel lies in one pair of cache lines that the
    // processor fetches together (the record's bytes 128 to 255): how it moves, whether it
    // has a new state and holds children, and the ends of its list of points (which must
    // begin 48 bytes into a line for both ends to share the next one). The frame reaches
    // a vessel's interface through its slot, not through the record.
    VESSEL* iface = nullptr;  ///< from ovcInit, or a plain VESSEL owned by the host
    VECTOR3 pos{0, 0, 0};     ///< global position, m
    VECTOR3 vel{0, 0, 0};     ///< global velocity, m/s
    double size = 1.0;
    double mass = 1000.0;

    Motion motion = Motion::Pinned;
    /// True while next holds a new state of its own for the frame being run; false: the
    /// new state is the current one (a vessel that stays where it is), which PoseIn
    /// copies into next when asked for the new state.
    bool nextSet = false;
    int heldChildren = 0;   ///< vessels attached at its child points
    VECTOR3 spin{0, 0, 0};  ///< angular velocity of a free vessel in its own frame, rad/s (VROT)
    const Module* module = nullptr;  ///< null for a plain vessel
    std::deque<AttachPoint, PointStorage<AttachPoint>> points;  ///< creation order (their addresses are the handles)

    std::vector<Link<AttachPoint>> parentPoints;  ///< to-parent points, index order
    std::vector<Link<AttachPoint>> childPoints;   ///< child points, index order
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};  ///< vessel frame to global frame
    /// The state the frame being run has computed for the frame's end, while nextSet: it
    /// becomes the vessel's pos, vel and rot after every post-step.
    Pose next;

    std::string className;
    const VesselClass* cls = nullptr;
    int flightModel = 1;

    std::vector<Animation> animations;
    std::deque<AnimComponent> components;
    std::vector<VesselMesh> meshes;  ///< by mesh index
    bool created = false;            ///< its creation is complete (class caps, class file, meshes read)
    std::vector<DefinitionCall> definition;  ///< every definition call, in order
    int navmodeDeactivations = 0;           ///< DeactivateNavmode calls
    std::vector<int> navmodesDeactivated;   ///< their mode arguments
    std::deque<PARTICLESTREAMSPEC> streams;  ///< reentry streams (their addresses are the handles)

    /// An ATTACHED line read but not yet made: child point ci, parent point pi, parent name.
    struct PendingAttachment {
        int ci = 0, pi = 0;
        std::string parent;
        int line = 0;  ///< scenario line number, 0 when not read from a file
    };
    std::vector<PendingAttachment> pendingAttachments;

    /// The interface as VESSEL2, or null for a plain vessel.
    VESSEL2* callbacks() const;
    /// The point holding this vessel (its to-parent point's mate), or null.
    const AttachPoint* heldBy() const;
    AttachPoint* heldBy();
    /// The vessel holding this one, or null.
    const Vessel* parent() const;
    Vessel* parent();

    /// Vessel frame point to global.
    VECTOR3 toGlobal(const VECTOR3& local) const;
    /// Global point to vessel frame.
    VECTOR3 toLocal(const VECTOR3& global) const;
    /// Angular velocity in its own frame, rad/s: a free vessel's spin; a held vessel turns
    /// with its holder, whose angular velocity it gets, carried into its own frame.
    VECTOR3 angularVelocity() const;
};

/// An interface as VESSEL2, the class with callbacks, or null for a plain VESSEL or none
/// (only a VESSEL2 constructor sets a version of 1 or more).
inline VESSEL2* CallbacksOf(VESSEL* iface) {
    return iface && iface->Version() >= 1 ? static_cast<VESSEL2*>(iface) : nullptr;
}

/// Where one point of a mesh group goes for the present animation states.
struct GroupTransform {
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};
    VECTOR3 shift{0, 0, 0};  ///< p' = rot * p + shift
    VECTOR3 apply(const VECTOR3& p) const { return mul(rot, p) + shift; }
};

/// The mesh index that makes a transform's group list a list of points the host moves
/// (the SDK's LOCALVERTEXLIST).
constexpr UINT kLocalVertexList = static_cast<UINT>(-1);

/// How much of its mesh a component's transform moves, by this host's animation rule.
enum class TransformReach {
    Nothing,    ///< no group: a non-null group list of count 0, or a local vertex list
    Listed,     ///< the groups its list names
    WholeMesh,  ///< every group of its mesh: a null group list, as the host animates it
};
/// The reach of a transform (the rule GroupTransformOf and UnanimatedGroups follow).
TransformReach ReachOf(const MGROUP_TRANSFORM& t);

/// One animation component of a vessel's rig as plain values, copied from the module's
/// transform as this host animates it: nothing in it points into the module.
struct RigComponent {
    /// Other: a transform of a kind this host does not move (it moves nothing).
    enum class Kind { Rotate, Translate, Other } kind = Kind::Other;
    UINT anim = 0;                     ///< the animation it belongs to
    double s0 = 0.0, s1 = 1.0;         ///< its state sub-range
    UINT mesh = 0;                     ///< the vessel's mesh index
    bool wholeMesh = false;            ///< it moves every group of the mesh (groups is then empty)
    std::vector<UINT> groups;          ///< else the groups it moves (ReachOf): none, or its list
    VECTOR3 ref{0, 0, 0}, axis{0, 0, 0};  ///< rotation: reference point (m) and axis
    double angle = 0.0;                ///< rotation at full state, rad (the float the module gave)
    VECTOR3 shift{0, 0, 0};            ///< translation at full state, m
    int parent = -1;                   ///< an earlier component of the rig, or -1: none
};
/// A vessel's rig: its animation components in the order the module added them.
std::vector<RigComponent> RigOf(const Vessel& v);

/// Where the host finds its files.
struct HostFolders {
    std::string root = ".";            ///< holds Config/ and Scenarios/
    std::string modules = "Modules";   ///< plug-in folder (relative to root, or absolute)
    std::vector<std::string> classes;  ///< further class folders, searched after Config/Vessels/
    /// Mesh folders, searched in order for <name>.msh (hostsim: <root>/Meshes, then each
    /// --meshes folder); none: no mesh file is read.
    std::vector<std::string> meshes{};
};

/// The simulated world; one per process (the host functions of host/ work on it). Its
/// records (vessels, points, bodies, modules, displays) are handed out read only; it
/// changes them only through its operations, which carry the host's rules.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- folders and traces ----------------------------------------------------
    /// Where classes, scenarios and plug-ins are looked for from now on.
    void SetFolders(HostFolders folders);
    const HostFolders& Folders() const { return folders_; }
    /// From now on trace receives one line for every host call a module makes (empty: none).
    void SetTrace(std::function<void(const std::string&)> trace);
    /// True while a trace is set.
    bool Tracing() const { return static_cast<bool>(trace_); }
    /// Emits one trace line when a trace is set: "WHO: CALL", WHO the module code running
    /// (see CallIn; "host" when none), and CALL prefixed "VESSEL." when it acts on another
    /// vessel than WHO (v null: on none).
    void Trace(const Vessel* v, const std::string& call) const;
    /// The host running module code (a vessel's callback, a display's, a plug-in's entry
    /// point): while it lives, the host calls that code makes are traced as made by who.
    /// When tracing, it writes the line "WHO: > CALLBACK(ARGS)" first.
    class CallIn {
    public:
        CallIn(const World& w, const std::string& who, const char* callback, std::initializer_list<double> args = {})
            : w_(w) {
            w_.callers_.push_back(&who);
            if (w_.Tracing()) [[unlikely]]
                w_.TraceCallback(callback, args);
        }
        ~CallIn() { w_.callers_.pop_back(); }
        CallIn(const CallIn&) = delete;
        CallIn& operator=(const CallIn&) = delete;

    private:
        const World& w_;
    };
    /// The module code running (empty: none).
    std::string Caller() const { return callers_.empty() ? std::string() : *callers_.back(); }
    /// True while module code runs (within a CallIn).
    bool InModule() const { return !callers_.empty(); }
    /// From now on warn receives each warning about what a module does that the real host
    /// would not show as the module means it (empty: each goes to standard error as
    /// "hostsim: warning: ...").
    void SetWarnings(std::function<void(const std::string&)> warn);
    /// Emits one warning (about a vessel, or none): "VESSEL: what".
    void Warn(const Vessel* v, const std::string& what) const;

    // --- bodies and time ----------------------------------------------------------
    const Body& Sun() const { return sun_; }
    const Body& Earth() const { return earth_; }
    /// Places the Sun (global position, m): from now on it no longer follows the date.
    /// Throws Error beyond MotionBounds::kDistance from the origin.
    void PlaceSun(const VECTOR3& pos);
    /// Places the Earth (global position, m). Throws Error beyond MotionBounds::kDistance
    /// from the origin, or when a vessel would then lie beyond it from the Earth.
    void PlaceEarth(const VECTOR3& pos);
    /// Sets the date (MJD): the Sun follows the date again and stands where it says.
    void SetDate(double mjd);
    /// The names the Sun and the Earth are found by ("Sun" and "Earth" at start).
    void NameBodies(const std::string& sun, const std::string& earth);
    double SimTime() const { return simt_; }     ///< simulation time, s
    double Mjd() const { return mjd_; }          ///< date
    long long FrameCount() const { return frames_; }  ///< frames run since the world was cleared
    double TimeAcceleration() const { return timeAccel_; }
    /// Sets the time acceleration; throws Error unless it is a finite number above 0.
    void SetTimeAcceleration(double factor);

    // --- random numbers -----------------------------------------------------------
    /// Restarts the generator with a seed, as C's srand does with an unsigned int: the
    /// seed's low 32 bits (the default seed is the host's, 12345).
    void Seed(std::uint64_t seed);
    /// Queues exact values for the next oapiRand calls.
    void QueueRand(const std::vector<double>& values);
    /// The next random number (queued first): rand() / RAND_MAX of the host's C library.
    double Rand();
    int RandCalls() const { return randCalls_; }  ///< oapiRand calls so far

    // --- modules and classes ------------------------------------------------------
    /// Loads (once) and returns the plug-in named exactly name; throws Error.
    const Module& LoadModule(const std::string& name);
    /// Loads a non-vessel plug-in (display modes) and calls its InitModule; once per name.
    const Module& LoadPlugin(const std::string& name);
    /// The class of a name from Config/Vessels/<name>.cfg (cached); throws Error.
    const VesselClass& Class(const std::string& name);

    // --- vessels --------------------------------------------------------------------
    /// Creates a vessel: ovcInit, clbkSetClassCaps, class-file values and points.
    /// Nothing else (no state read, no post-creation). Throws Error.
    const Vessel& CreateVessel(const std::string& name, const std::string& className, int flightModel = 1);
    /// Deletes a vessel (detaches it first; ovcExit) and frees its record: every
    /// reference to it is gone, and its handle resolves to nothing from now on. Later
    /// vessels move up. A record that is no vessel of this world is ignored.
    void DeleteVessel(const Vessel& v);
    /// Deletes every vessel and display, resets time, drops the holder report and the
    /// mesh files read (modules stay loaded).
    void Clear();
    /// The number of vessels, and the vessel at an index (index order = creation order).
    std::size_t VesselCount() const { return vessels_.size(); }
    const Vessel& VesselAt(std::size_t index) const { return *vessels_.at(index); }
    /// The handle of the vessel at an index, or null past the last (read from a list of
    /// their own: a scan over the vessels reaches no vessel record for it).
    OBJHANDLE HandleAt(std::size_t index) const { return index < handles_.size() ? handles_[index] : nullptr; }
    /// Lookup by name, ignoring ASCII case, through the name index (no allocation); null if none.
    const Vessel* FindVessel(std::string_view name) const;
    /// Lookup that throws Error("unknown vessel ...").
    const Vessel& GetVessel(const std::string& name) const;
    /// Index of a vessel, or -1.
    int IndexOf(const Vessel* v) const;
    /// A handle's object if it is a live vessel or body, else null (constant time).
    const Object* Resolve(OBJHANDLE h) const;
    /// A handle's vessel if it is a live vessel, else null (constant time: the handle
    /// names its slot and the slot's generation, which changes when the vessel goes).
    const Vessel* ResolveVessel(OBJHANDLE h) const {
        const VesselSlot* s = LiveSlot(h);
        return s ? s->vessel : nullptr;
    }
    /// A handle's vessel's interface if it is a live vessel that has one, else null
    /// (constant time, from its slot: no vessel record is reached).
    VESSEL* InterfaceOf(OBJHANDLE h) const {
        const VesselSlot* s = LiveSlot(h);
        return s ? s->iface : nullptr;
    }

    // --- motion of free vessels (each throws Error for an attached child, which moves
    // with its parent only, and for a value beyond the motion bounds) ----------------------
    /// Pins a vessel at a global position (m), its attitude as it is or as given: its
    /// velocity and its turning rate become 0; its children follow at once.
    void PlaceVessel(const Vessel& v, const VECTOR3& pos);
    void PlaceVessel(const Vessel& v, const VECTOR3& pos, const MATRIX3& rot);
    /// Sets a vessel's global velocity (m/s); its motion stays (a pinned vessel keeps its place).
    void SetVelocity(const Vessel& v, const VECTOR3& vel);
    /// How the host moves the vessel from now on.
    void SetMotion(const Vessel& v, Motion motion);
    /// A vessel's angular velocity in its own frame, rad/s.
    void SetSpin(const Vessel& v, const VECTOR3& spin);
    /// Puts a vessel on a circular orbit around the Earth (altitude m, inclination degrees
    /// to the Earth's equator of J2000), at its ascending node, which lies toward the vernal
    /// equinox (+x).
    void SetCircularOrbit(const Vessel& v, double altitude, double inclination);

    // --- attachments ------------------------------------------------------------
    /// AttachChild with the host's rules; false when refused.
    bool Attach(const Vessel& parent, const AttachPoint* parentPoint, const Vessel& child,
                const AttachPoint* childPoint);
    /// DetachChild; false when nothing is attached there.
    bool Detach(const Vessel& parent, const AttachPoint* parentPoint, double vel);
    /// How GetAttachmentStatus reports the holder of a to-parent point: given the point
    /// and the vessel attached there (or null), the handle of the vessel to report; a
    /// handle of no live vessel reports the vessel attached there. Empty (as at start and
    /// after Clear): the vessel attached there.
    using HolderReport = std::function<OBJHANDLE(const AttachPoint& point, const Vessel* attached)>;
    void SetHolderReport(HolderReport report);

    // --- animations ---------------------------------------------------------------
    /// Transform of a mesh group for the present states (identity if no component).
    GroupTransform GroupTransformOf(const Vessel& v, UINT mesh, UINT group) const;
    /// Groups of a mesh named by no component (from 0 to maxGroup).
    std::vector<UINT> UnanimatedGroups(const Vessel& v, UINT mesh, UINT maxGroup) const;

    // --- meshes ----------------------------------------------------------------------
    /// The file of a mesh name: <folder>/<name>.msh in the first mesh folder that holds
    /// it, the name's backslashes read as "/" and its letters' case ignored where no exact
    /// match exists (the host's own file system ignores case); empty when there is none.
    std::string FindMeshFile(const std::string& name) const;
    /// The mesh file at a path FindMeshFile gave, read once until the world is cleared (the
    /// same object each time). Throws Error("FILE:LINE: message") for a malformed file.
    std::shared_ptr<const Mesh> MeshFile(const std::string& path);

    // --- frames --------------------------------------------------------------------
    /// One frame of simdt seconds (already containing the time acceleration): every
    /// pre-step, then the new states of the Sun and every vessel, then every post-step,
    /// which still sees the frame's start, then the new states become current, then every
    /// frame observer. Throws Error for a step outside 0 to MotionBounds::kFrameStep
    /// (before anything runs), and after the pre-steps when a free vessel's new state would
    /// lie beyond the bounds (then nothing moves, no post-step runs and the time stays).
    void Frame(double simdt);
    /// Post-creation of every vessel, in index order.
    void PostCreation();
    /// Post-creation of one vessel (its clbkPostCreation).
    void PostCreation(const Vessel& v);
    /// A vessel's answer to a buffered key (clbkConsumeBufferedKey; a plain vessel: 0).
    int BufferedKey(const Vessel& v, DWORD key, bool down, char* kstate) const;
    /// Something called at the end of every frame (a tool that samples the world).
    using FrameObserver = std::function<void()>;
    /// Adds an observer, called at the end of every frame from now on, in the order added;
    /// returns the id that removes it.
    int AddFrameObserver(FrameObserver observer);
    /// Removes an observer (an id of none is ignored).
    void RemoveFrameObserver(int id);

    // --- scenarios -----------------------------------------------------------------
    /// Loads a scenario file (Clear first); throws Error naming file and line.
    void LoadScenario(const std::string& path);
    /// Writes the whole scenario; writes a temporary file and renames it, so a failed
    /// save leaves no partial file. Throws Error, also for a world that holds a vessel
    /// beyond the motion bounds (which the scenario could not be loaded back with).
    void SaveScenario(const std::string& path);
    /// A vessel's saved lines (what clbkSaveState writes), without header and END.
    std::vector<std::string> SavedLines(const Vessel& v);
    /// Hands a vessel lines as a scenario block would (clbkLoadStateEx), then nothing else.
    void LoadVesselLines(const Vessel& v, const std::vector<std::string>& lines);
    /// The focus vessel's name (empty: none).
    const std::string& Focus() const { return focus_; }
    /// Makes a vessel the focus vessel.
    void SetFocus(const Vessel& v);

    // --- displays -------------------------------------------------------------------
    /// A registered display mode.
    struct MfdMode {
        int id;
        std::string name;
        DWORD key;
        OAPI_MSGTYPE (*msgproc)(UINT, UINT, WPARAM, LPARAM);
        /// The mode as the host hands it over with OAPI_MSG_MFD_OPENEDEX: the record and
        /// the name it points at, valid while the mode is registered.
        struct OpenSpec {
            std::vector<char> name;
            MFDMODESPECEX ex;
        };
        std::shared_ptr<OpenSpec> spec;
    };
    /// The registered modes, in the order registered.
    const std::vector<MfdMode>& MfdModes() const { return mfdModes_; }
    /// The number of open displays.
    std::size_t DisplayCount() const { return displays_.size(); }

private:
    friend struct internal::WorldAccess;
    /// The world's own record of a vessel it handed out; throws Error for one it no longer holds.
    Vessel& Own(const Vessel& v);
    /// Own(v) after the check that v is free (no parent).
    Vessel& OwnFree(const Vessel& v);
    /// Gives a new vessel its handle (a slot of its own) and its place in the name index.
    void Register(Vessel& v);
    /// Takes a vessel out of the name index and frees its slot: its handle names nothing.
    void Unregister(Vessel& v);
    /// Sets a vessel's interface, in its record and its slot.
    void SetInterface(Vessel& v, VESSEL* iface);
    /// Places the Sun from the date by a low-precision solar ephemeris.
    void UpdateSunFromDate();
    /// The Sun's global position at a date (the ephemeris).
    VECTOR3 SunAt(double mjd) const;
    /// Traces the host calling module code: "WHO: > CALLBACK(ARGS)".
    [[gnu::cold]] void TraceCallback(const char* callback, std::initializer_list<double> args) const;

    HostFolders folders_;
    std::function<void(const std::string&)> trace_;
    mutable std::vector<const std::string*> callers_;  ///< the module code running, innermost last
    std::function<void(const std::string&)> warn_;
    std::map<std::string, std::shared_ptr<const Mesh>> meshFiles_;  ///< read mesh files by path
    Body sun_, earth_;
    double simt_ = 0.0;       ///< simulation time, s
    long long frames_ = 0;    ///< frames run since the last Clear
    double mjd_ = 51544.5;    ///< date
    double timeAccel_ = 1.0;  ///< time acceleration
    bool sunPlaced_ = false;  ///< the Sun was placed: the ephemeris no longer moves it
    bool framePending_ = false;  ///< a frame's post-steps run: the new states are pending
    /// The frame has moved the free vessels but not yet placed their children in the new
    /// state: that is done once, after the post-steps, or before an attachment change
    /// in a post-step that needs it.
    bool placementPending_ = false;
    std::size_t links_ = 0;  ///< vessels attached to another (none: no tree to place)
    /// The vessels whose next holds a new state of their own this frame (nextSet), which
    /// becomes current after the post-steps; those left where they are are not visited.
    std::vector<Vessel*> posed_;
    std::uint32_t randState_ = 0;  ///< the C library's generator state
    std::deque<double> queuedRand_;
    int randCalls_ = 0;
    Vessel* definingVessel_ = nullptr;  ///< the vessel inside clbkSetClassCaps (oapiRand is recorded there)
    std::map<std::string, std::unique_ptr<Module>> modules_;  ///< loaded plug-ins by name
    std::map<std::string, VesselClass> classes_;              ///< read class files by name
    std::vector<std::unique_ptr<Vessel>> vessels_;            ///< index order = creation order
    std::vector<OBJHANDLE> handles_;  ///< each vessel's handle, in index order (kept with vessels_)
    /// A vessel handle is (generation << kSlotBits) | slot: the slot holds the live vessel
    /// and the generation its handle carries. Deleting a vessel empties its slot and moves
    /// its generation on, so a stale handle resolves to null and no handle is made twice
    /// (a slot whose generation would wrap is never used again). Generation 0 is never a
    /// vessel's: the bodies' handles have it.
    static constexpr unsigned kSlotBits = sizeof(std::uintptr_t) * 4;
    static constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kSlotBits) - 1;
    static constexpr std::uintptr_t kLastGeneration = kSlotMask;
    struct VesselSlot {
        Vessel* vessel = nullptr;
        std::uintptr_t generation = 1;
        VESSEL* iface = nullptr;  ///< the vessel's interface, once made (Vessel::iface)
        /// The interface as VESSEL2 when its class has a clbkPreStep (clbkPostStep) of its
        /// own, else null: the host's own does nothing, and a frame calls it only to trace it.
        VESSEL2* preStep = nullptr;
        VESSEL2* postStep = nullptr;
    };
    /// Which step of a frame's callbacks.
    enum class Step { Pre, Post };
    /// The interface a frame calls a step of for the vessel at an index, or null: every
    /// vessel with callbacks while a trace shows each call, else those whose class has
    /// its own step (from the vessel's slot: no vessel record is reached).
    VESSEL2* StepAt(std::size_t index, Step step) const {
        const VesselSlot& s = *LiveSlot(handles_[index]);
        if (Tracing()) [[unlikely]]
            return CallbacksOf(s.iface);
        return step == Step::Pre ? s.preStep : s.postStep;
    }
    std::vector<VesselSlot> slots_;
    /// The slot a handle names while its generation is the slot's, else null.
    const VesselSlot* LiveSlot(OBJHANDLE h) const {
        const std::uintptr_t token = reinterpret_cast<std::uintptr_t>(h);
        const std::size_t slot = static_cast<std::size_t>(token & kSlotMask);
        if (slot >= slots_.size()) return nullptr;
        const VesselSlot& s = slots_[slot];
        return s.generation == (token >> kSlotBits) ? &s : nullptr;
    }
    std::vector<std::uint64_t> slotNameHashes_;  ///< each slot's vessel's key in the name index (a module may write into its name)
    std::vector<std::size_t> freeSlots_;  ///< empty slots that may be used again
    /// The name index: vessels by the hash of their name with ASCII case folded.
    std::unordered_multimap<std::uint64_t, Vessel*> byName_;
    HolderReport holderReport_;
    std::vector<std::pair<int, FrameObserver>> frameObservers_;
    int lastObserver_ = 0;
    std::string focus_;                     ///< focus vessel name
    std::vector<std::string> description_;  ///< BEGIN_DESC lines, written back on saving
    std::vector<MfdMode> mfdModes_;         ///< registered modes
    int nextModeId_ = 1;
    std::vector<std::unique_ptr<Display>> displays_;  ///< open displays
    /// The live components that each transform object serves (a module's transforms).
    std::unordered_map<const MGROUP_TRANSFORM*, int> transformUses_;
};

/// The handle by which modules know an object, and a point.
inline OBJHANDLE HandleOf(const Object& o) { return o.handle; }
inline ATTACHMENTHANDLE HandleOf(const AttachPoint& p) { return const_cast<AttachPoint*>(&p); }

/// The part of the Sun's disc seen from a global position past the Earth's disc: 1 in
/// full sunlight, 0 in the umbra, in between in the penumbra (the host's own shadow:
/// the two discs' apparent radii and the angle between them).
double SunlitFraction(const World& w, const VECTOR3& pos);

namespace detail {
/// The world of this process: made when the host library is loaded, before any code
/// that uses it runs, so that it is reached without a guard.
extern World theWorld;
}  // namespace detail

/// The one world of this process.
inline World& TheWorld() { return detail::theWorld; }

/// Formats a double the way the host writes numbers in traces ("%g").
std::string FormatNumber(double v);

}  // namespace hostsim
