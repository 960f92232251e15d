// TrussRig.cpp - the animation rig of the array segments' truss: nine animations and
// 407 mesh-group transforms arranged as a tree, block by block (the P3/P4 segment);
// without the rotary joint, eight and 406 (the P6 segment).
#include "TrussRig.h"

#include <array>
#include <optional>

namespace {

/// The rig's animations, in the order they are created.
enum Anim { AbMast, CdMast, Sarj, Motors, AbBlanket, CdBlanket, AbBga, CdBga, Radiator, AnimCount };

/// Where each animation's id is kept in the state record, in creation order.
constexpr UINT ArrayState::*kAnimId[AnimCount] = {
    &ArrayState::abMastAnim,    &ArrayState::cdMastAnim,    &ArrayState::sarjAnim,
    &ArrayState::motorsAnim,    &ArrayState::abBlanketAnim, &ArrayState::cdBlanketAnim,
    &ArrayState::abBgaAnim,     &ArrayState::cdBgaAnim,     &ArrayState::radAnim,
};

constexpr UINT kMesh = 0;              ///< the segment's one mesh
constexpr int kComponentCount = 407;   ///< components are numbered 1 to 407
constexpr int kNoParent = 0;           ///< "component 0": hangs on the vessel itself
constexpr int kNoGroup = -1;           ///< an empty component, moving no group

constexpr int kMastBays = 20;          ///< bays u = 1..20 after the mast base
constexpr double kMastBaseStart = 0.9756;  ///< mast base runs over 0.9756..1
constexpr double kMastBayRange = 0.04878;  ///< state range of one bay

constexpr int kPanels = 82;            ///< panels i = 0..81 of a blanket half
constexpr double kPanelZ = 3.7567;     ///< hinge line z of every panel, m
constexpr double kPanelStepY = 0.001;  ///< hinge y grows by this per panel, m

constexpr VECTOR3 kSarjAt = {0.0182, 0.438665, -1.825};        ///< SARJ axis point, m
constexpr VECTOR3 kAbBgaAt = {-0.649, -1.560572, 4.691436};    ///< AB BGA axis point, m
constexpr VECTOR3 kCdBgaAt = {0.65036, 1.6195, 4.689622};      ///< CD BGA axis point, m

/// One rotation component as the tables state it.
struct RotateRow {
    int no;           ///< component number, in the order of adding
    Anim anim;
    double s0, s1;    ///< state sub-range
    int group;        ///< mesh group, or kNoGroup
    double angleDeg;  ///< full angle, degrees
    VECTOR3 axis;     ///< unit vector
    VECTOR3 at;       ///< reference point, m
    int parent;       ///< component number, or kNoParent
};

/// A mast: its base, then bays u = 1..20, each carried by the one before, so that
/// the outermost bay moves first over the start of the state range.
struct MastRule {
    int baseNo;         ///< component of the base; bay u is baseNo + u
    Anim anim;
    int baseGroup;
    VECTOR3 baseShift;  ///< m
    int bayGroup0;      ///< bay u is group bayGroup0 + u
    VECTOR3 bayShift;   ///< m
    int parent;         ///< what the base hangs on
};

/// The 82 hinged panels of one blanket half, all over the blanket's range 0..1.
struct PanelRule {
    int firstNo;         ///< component of panel 0; panel i is firstNo + i
    int firstGroup;      ///< panel i is group firstGroup + i
    double xEven, xOdd;  ///< hinge x of even and odd panels, m
    double ySign, y0;    ///< hinge y = ySign * (y0 + 0.001 * i), m
    double evenAxisZ;    ///< z of an even panel's axis; odd panels turn the other way
};

/// One accordion-folded blanket half: the box turn it hangs on, its panels, its end
/// piece on the last panel; a wing's second half also has the tip piece, carried by
/// an empty copy of the end piece's rotation hung on the last panel.
struct BlanketHalf {
    RotateRow box;
    Anim blanket;
    PanelRule panels;
    RotateRow end;
    std::optional<RotateRow> tip;
};

// Block 1 - SARJ.
const RotateRow kSarjBlock[] = {
    {1, Sarj, 0.0, 1.0, 9, 360.0, {0, 0, 1}, kSarjAt, kNoParent},
};

// Block 2 - AB arm linkage (3 and 4 a parallel linkage) and AB BGA.
const RotateRow kAbArmBlock[] = {
    {2, Motors, 0.5, 0.75, 26, 115.0, {1, 0, 0}, {-1.245437, -0.134542, 3.998551}, 1},
    {3, Motors, 0.5, 0.75, 25, 115.0, {1, 0, 0}, {-1.245437, -0.70742, 3.998551}, 1},
    {4, Motors, 0.5, 0.75, 29, -115.0, {1, 0, 0}, {-1.245457, 0.425581, 4.690571}, 3},
    {5, AbBga, 0.0, 1.0, 363, 360.0, {0, 1, 0}, kAbBgaAt, 4},
};

// Block 3 - AB mast, extending along -y.
const MastRule kAbMastBlock = {6, AbMast, 405, {0, -1, 0}, 384, {0, -2, 0}, 5};

// Block 4 - AB blanket, first half.
const BlanketHalf kAbBlanket1Block = {
    {27, Motors, 0.8, 0.95, 27, 90.0, {0, 1, 0}, kAbBgaAt, 5},
    AbBlanket,
    {28, 33, -1.19137, -0.69137, -1.0, 1.210363, -1.0},
    {110, AbBlanket, 0.0, 1.0, 31, 90.0, {0, 0, -1}, {-1.19137, -1.292363, 3.75677}, 109},
    std::nullopt,
};

// Block 5 - AB blanket, second half, and the AB tip piece.
const BlanketHalf kAbBlanket2Block = {
    {111, Motors, 0.8, 0.95, 28, 90.0, {0, -1, 0}, kAbBgaAt, 5},
    AbBlanket,
    {112, 115, -0.112372, -0.612372, -1.0, 1.210363, 1.0},
    {194, AbBlanket, 0.0, 1.0, 30, 90.0, {0, 0, 1}, {-0.112372, -1.292363, 3.75677}, 193},
    RotateRow{196, Motors, 0.8, 0.95, 32, 90.0, {0, 1, 0}, kAbBgaAt, 195},
};

// Block 6 - CD arm linkage (198 and 199 a parallel linkage) and CD BGA.
const RotateRow kCdArmBlock[] = {
    {197, Motors, 0.0, 0.25, 19, 115.0, {-1, 0, 0}, {0, 0.399882, 3.998551}, 1},
    {198, Motors, 0.0, 0.25, 18, 115.0, {-1, 0, 0}, {0, 0.97276, 3.998551}, 1},
    {199, Motors, 0.0, 0.25, 361, 115.0, {1, 0, 0}, {0, -0.154175, 4.690571}, 198},
    {200, CdBga, 0.0, 1.0, 362, 360.0, {0, 1, 0}, kCdBgaAt, 199},
};

// Block 7 - CD mast, extending along +y.
const MastRule kCdMastBlock = {201, CdMast, 384, {0, 1, 0}, 363, {0, 2, 0}, 200};

// Block 8 - CD blanket, first half.
const BlanketHalf kCdBlanket1Block = {
    {222, Motors, 0.3, 0.45, 20, 90.0, {0, -1, 0}, kCdBgaAt, 200},
    CdBlanket,
    {223, 197, 1.19137, 0.69137, 1.0, 1.475704, -1.0},
    {305, CdBlanket, 0.0, 1.0, 23, 90.0, {0, 0, -1}, {1.19137, 1.557703, 3.7567}, 304},
    std::nullopt,
};

// Block 9 - CD blanket, second half, and the CD tip piece.
const BlanketHalf kCdBlanket2Block = {
    {306, Motors, 0.3, 0.45, 21, 90.0, {0, 1, 0}, kCdBgaAt, 200},
    CdBlanket,
    {307, 279, 0.112372, 0.612372, 1.0, 1.475704, 1.0},
    {389, CdBlanket, 0.0, 1.0, 22, 90.0, {0, 0, 1}, {0.112372, 1.557703, 3.7567}, 388},
    RotateRow{391, Motors, 0.3, 0.45, 24, 90.0, {0, -1, 0}, kCdBgaAt, 390},
};

// Block 10 - radiator: two chains of eight panels on the SARJ.
const RotateRow kRadiatorBlock[] = {
    {392, Radiator, 0.0, 1.0, 0, 90.0, {0, 0, -1}, {1.43527, 0.55088, 2.9281}, 1},
    {393, Radiator, 0.0, 1.0, 1, 165.0, {0, 0, 1}, {1.48078, 1.25162, 2.9364}, 392},
    {394, Radiator, 0.0, 1.0, 2, 150.0, {0, 0, -1}, {1.52074, -0.51763, 2.9364}, 393},
    {395, Radiator, 0.0, 1.0, 3, 150.0, {0, 0, 1}, {1.55592, 1.25166, 2.9438}, 394},
    {396, Radiator, 0.0, 1.0, 4, 150.0, {0, 0, -1}, {1.59638, -0.51766, 2.9438}, 395},
    {397, Radiator, 0.0, 1.0, 5, 150.0, {0, 0, 1}, {1.63662, 1.25156, 2.9438}, 396},
    {398, Radiator, 0.0, 1.0, 6, 150.0, {0, 0, -1}, {1.68244, -0.51763, 2.9364}, 397},
    {399, Radiator, 0.0, 1.0, 7, 150.0, {0, 0, 1}, {1.72338, 1.25182, 2.9364}, 398},
    {400, Radiator, 0.0, 1.0, 17, 90.0, {0, 0, 1}, {1.4938, 0.086, 2.9595}, 1},
    {401, Radiator, 0.0, 1.0, 16, -165.0, {0, 0, 1}, {1.5188, -0.41499, 2.9594}, 400},
    {402, Radiator, 0.0, 1.0, 15, 150.0, {0, 0, 1}, {1.5438, 1.36499, 2.9595}, 401},
    {403, Radiator, 0.0, 1.0, 14, -150.0, {0, 0, 1}, {1.56882, -0.41499, 2.9596}, 402},
    {404, Radiator, 0.0, 1.0, 13, 150.0, {0, 0, 1}, {1.58878, 1.36499, 2.9596}, 403},
    {405, Radiator, 0.0, 1.0, 12, -150.0, {0, 0, 1}, {1.61882, -0.41499, 2.9396}, 404},
    {406, Radiator, 0.0, 1.0, 11, 150.0, {0, 0, 1}, {1.6438, 1.36499, 2.9596}, 405},
    {407, Radiator, 0.0, 1.0, 10, -150.0, {0, 0, 1}, {1.66881, -0.415, 2.9596}, 406},
};

/// Adds the rig's components to one vessel, keeping each component's handle by
/// its number so that later components can name it as their parent.
class RigBuilder {
public:
    RigBuilder(const VESSEL& vessel, ArrayState& s, bool withSarj, RigTransforms& store)
        : v(vessel), transforms(store) {
        for (int a = 0; a < AnimCount; ++a) {
            if (a == Sarj && !withSarj) continue;
            ids[a] = v.CreateAnimation(0.0);
            s.*kAnimId[a] = *ids[a];
        }
    }

    void Add(const RotateRow& r) {
        Component(r.no, r.anim, r.s0, r.s1, [&] { return Rotation(r.group, r.angleDeg, r.axis, r.at); }, r.parent);
    }

    template <std::size_t N>
    void Add(const RotateRow (&rows)[N]) {
        for (const RotateRow& r : rows) Add(r);
    }

    void Add(const MastRule& m) {
        Component(m.baseNo, m.anim, kMastBaseStart, 1.0, [&] { return Shift(m.baseGroup, m.baseShift); }, m.parent);
        for (int u = 1; u <= kMastBays; ++u) {
            Component(m.baseNo + u, m.anim, kMastBaseStart - kMastBayRange * u,
                      kMastBaseStart - kMastBayRange * (u - 1), [&] { return Shift(m.bayGroup0 + u, m.bayShift); },
                      m.baseNo + u - 1);
        }
    }

    void Add(const BlanketHalf& h) {
        Add(h.box);
        const PanelRule& p = h.panels;
        for (int i = 0; i < kPanels; ++i) {
            const bool even = i % 2 == 0;
            const VECTOR3 at = {even ? p.xEven : p.xOdd, p.ySign * (p.y0 + kPanelStepY * i), kPanelZ};
            const VECTOR3 axis = {0.0, 0.0, even ? p.evenAxisZ : -p.evenAxisZ};
            Component(p.firstNo + i, h.blanket, 0.0, 1.0,
                      [&] { return Rotation(p.firstGroup + i, i == 0 ? 90.0 : 180.0, axis, at); },
                      i == 0 ? h.box.no : p.firstNo + i - 1);
        }
        Add(h.end);
        if (h.tip) {
            Component(h.end.no + 1, h.end.anim, h.end.s0, h.end.s1,
                      [&] { return Rotation(kNoGroup, h.end.angleDeg, h.end.axis, h.end.at); }, h.end.parent);
            Add(*h.tip);
        }
    }

private:
    /// A rotation of one group (or of none) by an angle in degrees, handed over in
    /// radians as a single-precision number.
    MGROUP_ROTATE* Rotation(int group, double angleDeg, const VECTOR3& axis, const VECTOR3& at) {
        const std::optional<UINT> g = group == kNoGroup ? std::nullopt : std::optional<UINT>(static_cast<UINT>(group));
        return transforms.Rotation(kMesh, g, at, axis, static_cast<float>(angleDeg * RAD));
    }

    /// A translation of one group by a shift in metres.
    MGROUP_TRANSLATE* Shift(int group, const VECTOR3& shift) {
        return transforms.Translation(kMesh, static_cast<UINT>(group), shift);
    }

    /// Adds one component unless its animation is not part of this rig (the SARJ's
    /// one component in a rig without it); make() makes its transform only when it is.
    template <class Make>
    void Component(int no, Anim anim, double s0, double s1, Make make, int parent) {
        if (!ids[anim]) return;
        handles.at(no) = v.AddAnimationComponent(*ids[anim], s0, s1, make(), handles.at(parent));
    }

    const VESSEL& v;
    RigTransforms& transforms;
    std::array<std::optional<UINT>, AnimCount> ids{};
    std::array<ANIMATIONCOMPONENT_HANDLE, kComponentCount + 1> handles{};  // [0]: no parent
};

}  // namespace

void BuildTrussRig(const VESSEL& v, ArrayState& s, bool withSarj, RigTransforms& transforms) {
    RigBuilder rig(v, s, withSarj, transforms);
    rig.Add(kSarjBlock);
    rig.Add(kAbArmBlock);
    rig.Add(kAbMastBlock);
    rig.Add(kAbBlanket1Block);
    rig.Add(kAbBlanket2Block);
    rig.Add(kCdArmBlock);
    rig.Add(kCdMastBlock);
    rig.Add(kCdBlanket1Block);
    rig.Add(kCdBlanket2Block);
    rig.Add(kRadiatorBlock);
}
