// internal.h - what the host library's own files share and nothing outside it uses:
// FILEHANDLE checks, the state of a vessel block being read, the definition record.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/host/text.h"
#include "hostsim/host/world.h"

namespace hostsim {

/// A text a module hands the host (a name, label or title), read up to its longest
/// length (255 characters); null reads as empty.
std::string Bounded(const char* s);

/// What a FILEHANDLE names while a vessel or display reads its scenario lines.
struct LineReader {
    std::uint32_t tag = kTag;  ///< tells a reader from a writer behind a FILEHANDLE
    static constexpr std::uint32_t kTag = 0x52454144;
    std::vector<std::string> lines;  ///< the block's lines, trimmed, without the end line
    std::size_t next = 0;
    std::vector<char> buffer;  ///< the line handed out last (writable, terminated)
    std::vector<int> lineNumbers;  ///< file line of each line, when read from a file
};

/// What a FILEHANDLE names while a vessel or display writes its scenario lines.
struct LineWriter {
    std::uint32_t tag = kTag;  ///< tells a writer from a reader behind a FILEHANDLE
    static constexpr std::uint32_t kTag = 0x57524954;
    std::vector<std::string> lines;  ///< each as written: "  KEY value"
};

namespace internal {

/// What the host library's own functions outside World need of its state.
struct WorldAccess {
    static std::vector<std::unique_ptr<Vessel>>& Vessels(World& w) { return w.vessels_; }
    static const std::vector<std::unique_ptr<Vessel>>& Vessels(const World& w) { return w.vessels_; }
    static std::map<std::string, std::unique_ptr<Module>>& Modules(World& w) { return w.modules_; }
    static Vessel*& DefiningVessel(World& w) { return w.definingVessel_; }
    static const World::HolderReport& HolderReport(const World& w) { return w.holderReport_; }
    static std::vector<World::MfdMode>& MfdModes(World& w) { return w.mfdModes_; }
    static int NextModeId(World& w) { return w.nextModeId_++; }
    static std::vector<std::unique_ptr<Display>>& Displays(World& w) { return w.displays_; }
    static std::unordered_map<const MGROUP_TRANSFORM*, int>& TransformUses(World& w) { return w.transformUses_; }
    /// True while the post-steps of a frame run: the vessels' new states are pending.
    static bool FramePending(const World& w) { return w.framePending_; }
    /// True while the children of a frame's new state are still to be placed.
    static bool& PlacementPending(World& w) { return w.placementPending_; }
    /// The number of vessels attached to another.
    static std::size_t& Links(World& w) { return w.links_; }
    /// The vessels whose next holds a new state of their own (Vessel::nextSet).
    static std::vector<Vessel*>& Posed(World& w) { return w.posed_; }
};

/// Storage of its own for records of one size that a frame passes over: chunks of a
/// large page (2 MiB, which the kernel is asked to back them with), each record at the
/// start of a cache line. A record is taken at the lowest free place, so that records
/// made one after another lie one after another; a freed place is taken again. The
/// chunks are kept for the process's life.
class RecordPool {
public:
    /// Storage for records of size bytes.
    explicit RecordPool(std::size_t size);
    /// A free place; throws std::bad_alloc when no memory is left.
    void* Take();
    /// Frees a place Take gave (anything else is ignored).
    void Give(void* p) noexcept;

private:
    struct Chunk {
        char* base;
        std::vector<std::uint64_t> used;  ///< a bit for each place, set while taken
        std::size_t free;                 ///< places not taken
    };
    std::size_t stride_;    ///< bytes from one place to the next
    std::size_t perChunk_;  ///< places in a chunk
    std::vector<Chunk> chunks_;
    std::size_t firstFree_ = 0;  ///< no chunk before this one has a free place
};

/// A pass over every vessel's state (the motion, the placement of children, the new
/// states made current) at vessel i asks for what it will read of the vessel a few
/// dozen places ahead, so that it is in the cache when the pass gets there: how the
/// vessel moves, whether it has a new state and holds children. (The passes of callbacks
/// ask for nothing: what a module reads is its own, and asking for its object ahead
/// cost more than it saved.) Always inlined: a function of prefetches alone has no
/// effect the compiler keeps a call of.
[[gnu::always_inline]] inline void PrefetchAhead(const World& w, std::size_t i) {
#if defined(__GNUC__)
    constexpr std::size_t kAhead = 48;  // vessels
    const std::vector<std::unique_ptr<Vessel>>& vessels = WorldAccess::Vessels(w);
    if (i + kAhead < vessels.size()) __builtin_prefetch(&vessels[i + kAhead]->motion);
#else
    (void)w;
    (void)i;
#endif
}

// Whether a class overrides a callback is read from its table of virtual functions, as
// GCC and Clang lay it out (the Itanium C++ ABI): the object begins with a pointer to
// the table, one slot per virtual function, the base class's slots first and in
// declaration order. A probe class that overrides the callback alone differs from its
// base in exactly that slot; an object overrides it when its slot differs from the base's.
static_assert(sizeof(void*) == sizeof(void (*)()), "table slots are function pointers");

/// The table of virtual functions of a polymorphic object.
inline const void* const* VirtualTable(const void* object) {
    const void* const* table = nullptr;
    std::memcpy(&table, object, sizeof table);
    return table;
}

/// True when object's class has its own version of the one callback that Probe
/// overrides in Base.
template <class Base, class Probe>
bool Overrides(const Base& object) {
    const Base base(nullptr);
    const Probe probe;
    const void* const* b = VirtualTable(&base);
    const void* const* p = VirtualTable(&probe);
    std::size_t slot = 0;
    while (b[slot] == p[slot]) ++slot;  // Probe differs in one slot, so this ends there
    return VirtualTable(&object)[slot] != b[slot];
}

/// The live vessel a handle names (the world's own, writable record), or null.
inline Vessel* Live(OBJHANDLE h) { return const_cast<Vessel*>(TheWorld().ResolveVessel(h)); }

/// The vector scaled to length 1; a zero vector stays zero (the host's unit() gives no
/// finite result there).
inline VECTOR3 UnitOrZero(const VECTOR3& a) {
    const double l = length(a);
    return l > 0.0 ? a / l : a;
}
/// Drops a vessel's animation components (before its module deletes their transforms).
void ReleaseComponents(World& w, Vessel& v);
/// Finds and reads the file of a vessel's mesh (each file once until the world is
/// cleared); no file found leaves the mesh without one. Throws Error("FILE:LINE:
/// message") for a malformed file.
void ReadVesselMesh(World& w, VesselMesh& mesh);
/// Warns once for each mesh of a vessel that lacks groups its animation components move.
void CheckMeshGroups(const World& w, const Vessel& v);
/// Calls every plug-in's ExitModule, then unloads them all.
void UnloadModules(World& w);
/// The module a class names (loaded once), or null for a class without one; throws Error
/// naming the class file and the line of its Module key when the module cannot be loaded.
const Module* LoadClassModule(World& w, const VesselClass& cls);

/// The reader behind a FILEHANDLE, or null when it names none.
LineReader* AsReader(FILEHANDLE f);
/// The writer behind a FILEHANDLE, or null when it names none.
LineWriter* AsWriter(FILEHANDLE f);

/// What the host knows while a vessel reads its scenario block: the first bad
/// standard line is kept here (module calls never throw) and raised afterwards.
struct BlockLoad {
    Vessel* vessel = nullptr;
    LineReader* reader = nullptr;
    std::string error;  ///< first problem, "line N: ..." style text without file
    int errorLine = 0;  ///< its file line (0: not from a file)
};
/// The block being read now, or null.
BlockLoad*& CurrentBlockLoad();

/// Reads a vessel block through its clbkLoadStateEx (or the host's reader for a plain
/// vessel) and throws Error("PREFIX:LINE: message" or the message alone) on a bad line.
void ReadVesselBlock(Vessel& v, const std::vector<std::string>& lines, const std::vector<int>& lineNumbers,
                     const std::string& file);
/// Makes the attachments of a vessel's ATTACHED lines; throws Error naming file and line.
void MakePendingAttachments(World& w, Vessel& v, const std::string& file);
/// Which state of the vessels an operation works on: the current one, or the new one
/// that a frame has computed and makes current after its post-steps.
enum class Slot { Current, Next };
/// The position, velocity and attitude of a vessel in a slot.
struct PoseRef {
    VECTOR3& pos;
    VECTOR3& vel;
    MATRIX3& rot;
};
/// Marks that a vessel's next holds its new state for the frame being run, which becomes
/// current after the post-steps. Out of line, so that the placement stays small.
[[gnu::noinline]] void MarkNewState(Vessel& v);
/// A vessel's pose in a slot. The new state of a vessel that the frame has left where it
/// is reads as its current one: asked for, it is copied into next first, so that what is
/// written there becomes current after the post-steps.
inline PoseRef PoseIn(Vessel& v, Slot slot) {
    if (slot == Slot::Current) return {v.pos, v.vel, v.rot};
    if (!v.nextSet) [[unlikely]] {
        MarkNewState(v);
        v.next = Pose{v.pos, v.vel, v.rot};
    }
    return {v.next.pos, v.next.vel, v.next.rot};
}
/// PoseIn for a caller that writes the whole pose (position, velocity and attitude): the
/// new state is not first copied from the current one.
inline PoseRef PoseToWrite(Vessel& v, Slot slot) {
    if (slot == Slot::Next && !v.nextSet) [[unlikely]]
        MarkNewState(v);
    return slot == Slot::Next ? PoseRef{v.next.pos, v.next.vel, v.next.rot} : PoseRef{v.pos, v.vel, v.rot};
}
/// Places a vessel's children (and their descendants) from its points, in a slot.
void PlaceChildren(Vessel& parent, Slot slot = Slot::Current);
/// Places the children of every tree in the frame's new state, if the frame has left
/// that for later.
void SettlePlacement(World& w);
/// The slot that attachment changes (attaching, detaching, moving a point) place vessels
/// in: the new state while a frame's post-steps run (which still see the frame's start),
/// else the current one.
Slot PlacingSlot();
/// The host's standard vessel lines (what the base clbkSaveState writes).
void WriteStandardLines(const Vessel& v, LineWriter& out);
/// The host's reading of one standard line; problems go to the current BlockLoad.
void ParseStandardLine(Vessel& v, const std::string& line);

/// True when an attachment point's vectors (vessel frame) may be taken: all finite, the
/// position within MotionBounds::kDistance of the vessel's centre (PointProblem says what
/// is wrong otherwise). Inline and without a text: a module may move a point every frame.
inline bool PointWithin(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot) {
    return Finite(pos) && Finite(dir) && Finite(rot) && dotp(pos, pos) <= MotionBounds::kDistance * MotionBounds::kDistance;
}
/// What is wrong with an attachment point's vectors (vessel frame), or empty when
/// PointWithin takes them: a value that is not finite, or a position beyond
/// MotionBounds::kDistance from the vessel's centre.
std::string PointProblem(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot);
/// The point of a vessel that a handle names, or null when it is not the vessel's own.
AttachPoint* OwnPoint(Vessel& v, const void* h);
/// Emits a trace line made by make(), out of the way of the call being traced (the
/// calls modules make every frame stay lean: a caller makes no part of the line unless
/// a trace is set).
template <class Make>
[[gnu::noinline, gnu::cold]] void TraceNow(const Vessel* v, const Make& make) {
    TheWorld().Trace(v, make());
}
/// Records a definition call (and traces it).
void Record(Vessel& v, const char* name, std::vector<double> values, const std::string& text = "");
/// "a b c" of numbers, for traces.
std::string Join(const std::vector<double>& values);

/// True while the host calls module code makes are traced (a trace is set and module code
/// runs). The calls modules make every frame test this last and then make their line in a
/// cold function of their own with plain arguments, so that they need no stack frame.
inline bool Traced() {
    const World& w = TheWorld();
    return w.Tracing() && w.InModule();
}
/// Traces a host call that module code makes (on vessel v, or none): the text is made only
/// while tracing and module code runs, so that the host's own calls stay out of the trace.
/// Off, it costs one test of a flag; the line is made out of the way (TraceNow).
template <typename Text>
inline void TraceCall(const Vessel* v, const Text& text) {
    if (Traced()) [[unlikely]]
        TraceNow(v, text);
}

}  // namespace internal
}  // namespace hostsim
