// StandIns.cpp - the stand-in meshes: a truss lattice, the rotary joint, two wings (arm
// linkage, gimbal, telescoping mast, two accordion blankets in their boxes, tip piece)
// and the folding radiator on each array segment; the spacer; the robotic arm. Every
// group number, hinge, pivot, axis and shift comes from the rig the plug-in built;
// the sizes below are the stand-ins' own.
#include "StandIns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "MeshBuilder.h"
#include "RigParts.h"
#include "hostsim/host/mesh.h"

namespace meshgen {

using hostsim::AttachPoint;
using hostsim::GroupTransform;
using hostsim::Mesh;
using hostsim::MeshGroup;
using hostsim::Vessel;
using hostsim::World;

namespace {

// --- sizes of the stand-ins (m) -------------------------------------------------------
constexpr double kLongeronHalf = 0.06;     ///< truss longerons, half width
constexpr double kFrameHalf = 0.05;        ///< truss frame beams, half width
constexpr double kDiagonalHalf = 0.03;     ///< truss face diagonals, half width
constexpr double kMaxBay = 2.2;            ///< longest truss bay between frames
constexpr double kBulkheadThick = 0.05;    ///< plates on both sides of the rotary joint
constexpr double kApart = 0.001;           ///< between the corners of beams that meet
constexpr double kRingRadius = 1.2;        ///< rotary joint ring
constexpr double kRingHalf = 0.149;        ///< half length of the ring
constexpr double kRingGap = 0.001;         ///< between the ring and the bulkheads
constexpr int kRingSides = 24;

constexpr double kNestHalf = 0.25;         ///< mast canister, half width; the bays nest inside it
constexpr double kNestStep = 0.008;        ///< each bay this much narrower than the one before
constexpr double kBayOverlap = 0.05;       ///< a deployed bay reaches this far into the next
constexpr double kSheetGap = 0.14;         ///< between the canister and the blanket panels
constexpr double kBlanketWidth = 4.5;      ///< along the hinge lines
constexpr double kBoxGap = 0.01;           ///< between the canister and boxes, end pieces, tip
constexpr double kLayerGap = 0.001;        ///< between layers stacked along the mast
constexpr double kBoxThick = 0.05;         ///< blanket boxes, end pieces and tip pieces
constexpr double kTurntableHalf = 0.30;    ///< gimbal turntable, half width
constexpr double kTurntableThick = 0.15;
constexpr double kCarrierHalf = 0.04;      ///< carrier post and beam, half width
constexpr double kCarrierBeamThick = 0.10;
constexpr double kCarrierBeamGap = 0.01;   ///< the beam passes this far beyond the links' ends
constexpr double kLinkHalf = 0.04;         ///< linkage arms, half width
constexpr double kLinkOffset = 0.09;       ///< linkage arms beside the carrier post, toward the mast
constexpr double kPivotGap = 0.002;        ///< between the truss front and the linkage arms' ends

constexpr double kRadiatorGap = 0.005;     ///< between the radiator chains and at their roots
constexpr double kRadiatorClearance = 0.03;  ///< between the truss side and the radiator's first hinge
constexpr double kStackClearance = 0.025;  ///< between the truss and the stowed blanket boxes
constexpr double kBracketHalf = 0.04;      ///< radiator root brackets, half height

constexpr double kFixtureHalf = 0.08;      ///< grapple fixture post, half width
constexpr double kFixturePlateHalf = 0.15;
constexpr double kFixturePlateThick = 0.06;

constexpr double kArmEffector = 0.8;       ///< arm end effector length
constexpr double kArmEffectorHalf = 0.18;
constexpr double kArmJoint = 0.5;          ///< wrist, elbow and shoulder: length and
constexpr double kArmJointHalf = 0.28;     ///<   half width
constexpr double kArmBoom = 7.5;           ///< each boom
constexpr double kArmBoomHalf = 0.17;

constexpr double kSameTol = 1e-6;          ///< m or rad: a deployed transform taken as a pure shift

// --- materials -------------------------------------------------------------------------
enum Material { Truss = 1, Joint, Blanket, BlanketBox, Radiator, Mast, ArmBoom, MaterialCount };

hostsim::MeshMaterial MakeMaterial(const char* name, double r, double g, double b, double spec, double power) {
    hostsim::MeshMaterial m;
    m.name = name;
    m.diffuse = {r, g, b, 1};
    m.ambient = {r, g, b, 1};
    m.specular = {spec, spec, spec, 1};
    m.power = power;
    m.emissive = {0, 0, 0, 1};
    return m;
}

/// The materials, in the order of Material.
std::vector<hostsim::MeshMaterial> Materials() {
    return {
        MakeMaterial("truss", 0.62, 0.63, 0.65, 0.2, 5),
        MakeMaterial("joint", 0.55, 0.57, 0.62, 0.9, 30),
        MakeMaterial("blanket", 1, 1, 1, 0.3, 10),  // the colours come from the blanket texture
        MakeMaterial("blanket_box", 0.80, 0.68, 0.35, 0.3, 10),
        MakeMaterial("radiator", 0.95, 0.95, 0.93, 0.1, 5),
        MakeMaterial("mast", 0.78, 0.78, 0.74, 0.3, 10),
        MakeMaterial("arm_boom", 0.92, 0.92, 0.90, 0.2, 5),
    };
}

/// The blanket texture: its left half the cell side, its right half the lighter back.
const char* kBlanketTexture = "KVT_TRS/kvt_trs_blanket.dds";
constexpr std::uint8_t kCellSide[3] = {38, 58, 150};    ///< r g b
constexpr std::uint8_t kBackSide[3] = {158, 171, 209};  ///< r g b
constexpr int kTextureSize = 8;                          ///< pixels each way
constexpr SideUv kBlanketUv = {0.25, 0.5, 0.75, 0.5};

/// An uncompressed 32-bit DDS image of the two blanket colours.
std::string BlanketTexture() {
    std::string out = "DDS ";
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const std::uint32_t n = kTextureSize;
    put32(124);                           // header size
    put32(0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    put32(n);
    put32(n);
    put32(n * 4);  // pitch
    put32(0);      // depth
    put32(0);      // mipmaps
    for (int i = 0; i < 11; ++i) put32(0);
    put32(32);           // pixel format size
    put32(0x40 | 0x1);   // RGB with alpha
    put32(0);            // no four-cc
    put32(32);           // bits
    put32(0x00FF0000);   // red mask
    put32(0x0000FF00);   // green mask
    put32(0x000000FF);   // blue mask
    put32(0xFF000000);   // alpha mask
    put32(0x1000);       // texture
    for (int i = 0; i < 4; ++i) put32(0);
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            const std::uint8_t* c = x < n / 2 ? kCellSide : kBackSide;
            out += static_cast<char>(c[2]);
            out += static_cast<char>(c[1]);
            out += static_cast<char>(c[0]);
            out += static_cast<char>(0xFF);
        }
    }
    return out;
}

// --- small geometry helpers ---------------------------------------------------------------

bool IsShift(const GroupTransform& t) {
    const MATRIX3& r = t.rot;
    const double off = std::fabs(r.m12) + std::fabs(r.m13) + std::fabs(r.m21) + std::fabs(r.m23) + std::fabs(r.m31) +
                       std::fabs(r.m32);
    return off < kSameTol && std::fabs(r.m11 - 1) < kSameTol && std::fabs(r.m22 - 1) < kSameTol &&
           std::fabs(r.m33 - 1) < kSameTol;
}

void Require(bool ok, const std::string& what) {
    if (!ok) throw RigError("stand-in layout: " + what);
}

/// The point of a vessel with an id, among its points to a parent or its child points.
const AttachPoint& PointWithId(const Vessel& v, const std::string& id, bool toParent) {
    for (const AttachPoint* p : toParent ? v.parentPoints : v.childPoints)
        if (p->id == id) return *p;
    throw RigError("vessel " + v.name + " has no point " + id);
}

/// A truss cross-section in a vessel frame (m).
struct Section {
    double x0, x1, y0, y1;
};

/// The mesh being made: its groups by number, each with its material and label.
class MeshMaker {
public:
    explicit MeshMaker(std::size_t groups) { mesh_.groups.resize(groups); }
    MeshBuilder In(int group, Material material, const std::string& label) {
        MeshGroup& g = mesh_.groups.at(static_cast<std::size_t>(group));
        g.material = material;
        if (g.label.empty()) g.label = label;
        if (material == Blanket) g.texture = 1;
        return MeshBuilder(g);
    }
    /// The finished mesh; every group must have received some geometry.
    Mesh Done(bool textured) {
        for (std::size_t i = 0; i < mesh_.groups.size(); ++i)
            Require(!mesh_.groups[i].triangles.empty(), "group " + std::to_string(i) + " has no part");
        mesh_.materials = Materials();
        if (textured) mesh_.textures = {kBlanketTexture};
        return mesh_;
    }

private:
    Mesh mesh_;
};

/// Two digits, for labels.
std::string Two(std::size_t i) { return (i < 10 ? "0" : "") + std::to_string(i); }

/// The frames, longerons and face diagonals of a truss bay run between stations.
struct Lattice {
    Section s;
    double longeron0, longeron1;  ///< longerons run along z over this range
    std::vector<double> stations;  ///< frame centres along z, rising
    bool sideDiagonals = true;     ///< on the faces at x0 and x1
    bool flatDiagonals = true;     ///< on the faces at y0 and y1
};

/// Stations from z0 to z1, with every station of extra between them, no bay longer than kMaxBay.
std::vector<double> Stations(double z0, double z1, std::vector<double> extra) {
    std::vector<double> fixed{z0};
    std::sort(extra.begin(), extra.end());
    for (double z : extra)
        if (z > z0 + kMaxBay / 4 && z < z1 - kMaxBay / 4) fixed.push_back(z);
    fixed.push_back(z1);
    std::vector<double> out;
    for (std::size_t i = 0; i + 1 < fixed.size(); ++i) {
        const int n = static_cast<int>(std::ceil((fixed[i + 1] - fixed[i]) / kMaxBay));
        for (int k = 0; k < n; ++k) out.push_back(fixed[i] + (fixed[i + 1] - fixed[i]) * k / n);
    }
    out.push_back(z1);
    return out;
}

// Beams that meet keep kApart between their corners, so that each stays a part of its own.
void BuildLattice(MeshBuilder b, const Lattice& l) {
    const Section& s = l.s;
    const double h = kLongeronHalf;
    const double xs[2] = {s.x0 + h, s.x1 - h}, ys[2] = {s.y0 + h, s.y1 - h};
    for (double x : xs)
        for (double y : ys) b.Bar(_V(x, y, l.longeron0 + kApart), _V(x, y, l.longeron1 - kApart), h, _V(1, 0, 0));
    const double f = kFrameHalf * 2;
    for (double z : l.stations) {
        const double z0 = z - kFrameHalf, z1 = z + kFrameHalf;
        b.AlignedBox(_V(s.x0, s.y0, z0), _V(s.x1, s.y0 + f, z1));
        b.AlignedBox(_V(s.x0, s.y1 - f, z0), _V(s.x1, s.y1, z1));
        b.AlignedBox(_V(s.x0, s.y0 + f + kApart, z0), _V(s.x0 + f, s.y1 - f - kApart, z1));
        b.AlignedBox(_V(s.x1 - f, s.y0 + f + kApart, z0), _V(s.x1, s.y1 - f - kApart, z1));
    }
    for (std::size_t k = 0; k + 1 < l.stations.size(); ++k) {
        const double za = l.stations[k], zb = l.stations[k + 1];
        const int i = static_cast<int>(k % 2), j = 1 - i;
        if (l.flatDiagonals) {
            for (double y : ys) b.Bar(_V(xs[i], y, za), _V(xs[j], y, zb), kDiagonalHalf, _V(0, 1, 0));
        }
        if (l.sideDiagonals) {
            for (double x : xs) b.Bar(_V(x, ys[i], za), _V(x, ys[j], zb), kDiagonalHalf, _V(1, 0, 0));
        }
    }
}

/// A grapple fixture: a post from the truss face at height y0 up to the point.
void BuildFixture(MeshBuilder b, const AttachPoint& p, double y0) {
    Require(p.dir.y > 0.999 && p.pos.y > y0, "a grapple fixture that does not stand on top of the truss");
    const double top = p.pos.y - kFixturePlateThick;
    b.Bar(_V(p.pos.x, y0, p.pos.z), _V(p.pos.x, top, p.pos.z), kFixtureHalf, _V(1, 0, 0));
    b.AlignedBox(_V(p.pos.x - kFixturePlateHalf, top, p.pos.z - kFixturePlateHalf),
                 _V(p.pos.x + kFixturePlateHalf, p.pos.y, p.pos.z + kFixturePlateHalf));
}

// --- the array segments -------------------------------------------------------------------

/// Everything the layout of one array segment reads: the rig and where its groups go
/// fully deployed with every joint at zero.
struct Segment {
    const Vessel& vessel;
    RigParts rig;
    std::vector<GroupTransform> deployed;  ///< by group

    const RigComponent& C(int i) const { return rig.comps.at(static_cast<std::size_t>(i)); }
    /// The deployed transform of component i's group as seen from component rel's group,
    /// which the deployed arm linkage has only shifted.
    GroupTransform Relative(int i, int rel) const {
        const GroupTransform& base = deployed.at(static_cast<std::size_t>(rig.Group(rel)));
        Require(IsShift(base), "a wing that its arm linkage turns");
        GroupTransform t = deployed.at(static_cast<std::size_t>(rig.Group(i)));
        t.shift = t.shift - base.shift;
        return t;
    }
};

/// A wing's own frame: origin on the gimbal axis, o outward along the mast, h along the
/// blanket hinges away from the truss, c across.
struct WingFrame {
    VECTOR3 b, o, h, c;
    VECTOR3 At(double lo, double lh, double lc) const { return b + o * lo + h * lh + c * lc; }
    double Lo(const VECTOR3& p) const { return dotp(p - b, o); }
    double Lh(const VECTOR3& p) const { return dotp(p - b, h); }
    double Lc(const VECTOR3& p) const { return dotp(p - b, c); }
    /// A box between the given ranges of the wing frame's coordinates.
    void Box(MeshBuilder& m, double lo0, double lo1, double lh0, double lh1, double lc0, double lc1) const {
        m.Box(At((lo0 + lo1) / 2, (lh0 + lh1) / 2, (lc0 + lc1) / 2), Axes{o, h, c},
              _V(std::fabs(lo1 - lo0), std::fabs(lh1 - lh0), std::fabs(lc1 - lc0)) * 0.5);
    }
};

/// What the truss layout needs to know of a wing once it is laid out.
struct WingEnvelope {
    double trayLow = 1e9, trayHigh = -1e9;  ///< stowed boxes' lowest and highest y
    double linkX = 0.0;                      ///< the linkage arms' x
    double pivotZ = 0.0;                     ///< the arms' pivots' z on the truss
};

WingEnvelope BuildWing(MeshMaker& mk, const Segment& seg, const WingParts& w, const std::string& name) {
    const RigParts& rig = seg.rig;
    WingFrame f;
    f.b = seg.C(w.gimbal).ref;
    f.o = unit(seg.C(w.bays.front()).shift);
    f.h = unit(seg.C(w.halves[0].panels.front()).axis);
    if (dotp(f.h, f.b) < 0) f.h = -f.h;
    f.c = crossp(f.o, f.h);
    WingEnvelope env;

    // Blanket halves: panel i from its hinge to the next, at its hinge's level; the box
    // on the inner side of panel 0, the end piece beyond the last panel.
    const double hB = -(kNestHalf + kSheetGap), hA = hB - kBlanketWidth, hBox = -(kNestHalf + kBoxGap);
    double sheetFront = 0.0;
    for (int k = 0; k < 2; ++k) {
        const BlanketHalfParts& half = w.halves[k];
        const std::string hn = name + "_half" + std::to_string(k + 1);
        std::vector<VECTOR3> hinge;
        for (int p : half.panels) hinge.push_back(seg.C(p).ref);
        hinge.push_back(seg.C(half.end).ref);
        const double lc0 = f.Lc(hinge[0]), lc1 = f.Lc(hinge[1]);
        for (std::size_t i = 0; i < half.panels.size(); ++i) {
            const int group = rig.Group(half.panels[i]);
            const double lo = f.Lo(hinge[i]), a = f.Lc(hinge[i]), b = f.Lc(hinge[i + 1]);
            const VECTOR3 p[4] = {f.At(lo, hA, a), f.At(lo, hA, b), f.At(lo, hB, b), f.At(lo, hB, a)};
            // The cell side faces along h once deployed.
            const VECTOR3 front = tmul(seg.Relative(half.panels[i], w.gimbal).rot, f.h);
            mk.In(group, Blanket, hn + "_panel_" + Two(i)).Plate(p, front, &kBlanketUv);
        }
        const double lo0 = f.Lo(hinge[0]), loEnd = f.Lo(hinge.back());
        MeshBuilder box = mk.In(rig.Group(half.box), BlanketBox, hn + "_box");
        f.Box(box, lo0 - kLayerGap - kBoxThick, lo0 - kLayerGap, hA, hBox, lc0, lc1);
        MeshBuilder end = mk.In(rig.Group(half.end), BlanketBox, hn + "_end");
        f.Box(end, loEnd, loEnd + kBoxThick, hA, hBox, lc0, lc1);
        for (double lo : {lo0 - kLayerGap - kBoxThick, lo0 - kLayerGap, loEnd, loEnd + kBoxThick}) {
            const double y = f.At(lo, 0, 0).y;
            env.trayLow = std::min(env.trayLow, y);
            env.trayHigh = std::max(env.trayHigh, y);
        }
        // Where hinge 0 stands once the box has turned: the sheet's plane.
        sheetFront = std::max(sheetFront, f.Lh(seg.Relative(half.box, w.gimbal).apply(hinge[0])));
    }

    // The tip piece rides with the blankets' ends; the mast's outermost bay must end at it.
    const int tipHalf = 1;
    const GroupTransform tipMove = seg.Relative(w.halves[tipHalf].tip, w.gimbal);
    Require(IsShift(tipMove), "the tip piece does not move as a pure shift");
    const GroupTransform bayMove = seg.Relative(w.bays.back(), w.gimbal);
    Require(IsShift(bayMove), "the mast's outermost bay does not move as a pure shift");
    const double loTip = f.Lo(seg.C(w.halves[tipHalf].end).ref);
    MeshBuilder tip = mk.In(rig.Group(w.halves[tipHalf].tip), BlanketBox, name + "_tip");
    f.Box(tip, loTip, loTip + kBoxThick, -kNestHalf, sheetFront, -kNestHalf, kNestHalf);

    // The mast: nested square tubes, the outermost bay innermost, all stowed in the
    // canister; deployed, each reaches kBayOverlap into the next.
    const double pitch = length(seg.C(w.bays.front()).shift);
    const double len = pitch + kBayOverlap;
    const double mastEnd = loTip + dotp(tipMove.shift, f.o) - dotp(bayMove.shift, f.o) - kLayerGap;
    const double mastRoot = mastEnd - len;
    std::vector<int> tubes{w.mastBase};
    tubes.insert(tubes.end(), w.bays.begin(), w.bays.end());
    for (std::size_t u = 0; u < tubes.size(); ++u) {
        const std::string label = u == 0 ? name + "_mast_base" : name + "_mast_bay_" + Two(u);
        const double half = kNestHalf - kNestStep * static_cast<double>(u + 1);
        Require(half > kNestStep, "too many mast bays to nest");
        mk.In(rig.Group(tubes[u]), Mast, label).Tube(f.b, f.o, f.h, mastRoot, mastEnd, half);
    }

    // The gimbal: the canister round the stowed mast and the turntable at its root.
    const double baseShift = length(seg.C(w.mastBase).shift);
    MeshBuilder gimbal = mk.In(rig.Group(w.gimbal), Joint, name + "_gimbal");
    gimbal.Tube(f.b, f.o, f.h, mastRoot, mastRoot + baseShift + kBayOverlap, kNestHalf);
    const double tt0 = mastRoot - kLayerGap - kTurntableThick, tt1 = mastRoot - kLayerGap;
    f.Box(gimbal, tt0, tt1, -kTurntableHalf, kTurntableHalf, -kTurntableHalf, kTurntableHalf);

    // The carrier: a post through its two pivots and a beam over the turntable, passing
    // beyond the linkage arms' ends; the arms beside the post, toward the mast.
    const VECTOR3 A = seg.C(w.drivingLink).ref, C = seg.C(w.parallelLink).ref, B = seg.C(w.carrier).ref;
    const VECTOR3 D = C + (B - A);
    const double side = f.Lc(B) < 0 ? -1.0 : 1.0;
    const double beam1 = tt0 - kLayerGap, beam0 = beam1 - kCarrierBeamThick;
    const double beamH0 = f.Lh(B) + kLinkHalf + kCarrierBeamGap;
    MeshBuilder carrier = mk.In(rig.Group(w.carrier), Joint, name + "_carrier");
    f.Box(carrier, beam0, std::max(f.Lo(B), f.Lo(D)) + kCarrierHalf, f.Lh(B) - kCarrierHalf,
          beamH0 + kCarrierHalf, f.Lc(B) - kCarrierHalf, f.Lc(B) + kCarrierHalf);
    f.Box(carrier, beam0, beam1, beamH0, beamH0 + 2 * kCarrierHalf, f.Lc(B) - side * kCarrierHalf,
          -side * kTurntableHalf / 2);
    const double lcLink = f.Lc(B) - side * kLinkOffset;
    auto onLinkLine = [&](const VECTOR3& p) { return p + f.c * (lcLink - f.Lc(p)); };
    mk.In(rig.Group(w.drivingLink), Joint, name + "_link").Bar(onLinkLine(A), onLinkLine(B), kLinkHalf, f.c);
    mk.In(rig.Group(w.parallelLink), Joint, name + "_link_parallel").Bar(onLinkLine(C), onLinkLine(D), kLinkHalf, f.c);
    env.linkX = onLinkLine(A).x;
    env.pivotZ = std::min(A.z, C.z);
    return env;
}

/// Lays out one array segment: its wings, then the truss that fits between them, the
/// rotary joint, the radiator and the grapple fixture. Returns the truss cross-section.
Section BuildArraySegment(MeshMaker& mk, const Segment& seg) {
    const RigParts& rig = seg.rig;
    std::vector<WingEnvelope> wings;
    for (std::size_t i = 0; i < rig.wings.size(); ++i)
        wings.push_back(BuildWing(mk, seg, rig.wings[i], "wing" + std::to_string(i + 1)));

    const AttachPoint& mp = PointWithId(seg.vessel, "MP", false);
    const double zOut = mp.pos.z;
    const double zIn = PointWithId(seg.vessel, "MMINBD", true).pos.z;
    const AttachPoint& fixture = PointWithId(seg.vessel, "GSFIX", true);

    // The radiator chains stand beside the truss; the lower chain's root sets the truss side.
    std::vector<std::vector<int>> chains = rig.radiatorChains;
    std::sort(chains.begin(), chains.end(),
              [&](const std::vector<int>& a, const std::vector<int>& b) { return seg.C(a[0]).ref.z < seg.C(b[0]).ref.z; });
    double radiatorX = 1e9;
    for (const auto& ch : chains) radiatorX = std::min(radiatorX, seg.C(ch[0]).ref.x);

    Section s{mp.pos.x, radiatorX - kRadiatorClearance, mp.pos.y - kLongeronHalf, 1e9};
    for (const WingEnvelope& e : wings)
        if (e.trayLow > s.y0) s.y1 = std::min(s.y1, e.trayLow - kStackClearance);
    for (const WingEnvelope& e : wings)
        Require(e.trayLow > s.y0 ? e.trayLow > s.y1 : e.trayHigh < s.y0 - kStackClearance,
                "the stowed blanket boxes do not clear the truss");
    Require(s.y1 < 1e8 && s.y1 > s.y0 + 1.0, "no room for the truss between the wings");

    double pivotZ = 1e9;
    for (const WingEnvelope& e : wings) pivotZ = std::min(pivotZ, e.pivotZ);
    const double front = pivotZ - kLinkHalf - kPivotGap - kFrameHalf;  // the front frame's centre

    // The fixed truss and, with a rotary joint, the turning one outboard of it.
    const int fixedGroup = static_cast<int>(rig.fixedGroups.at(0));
    int outboardGroup = fixedGroup;
    Lattice outboard{s, zIn, zOut, {}};
    if (rig.rotaryJoint >= 0) {
        const RigComponent& j = seg.C(rig.rotaryJoint);
        Require(std::fabs(std::fabs(unit(j.axis).z) - 1) < kSameTol, "a rotary joint not along the truss");
        outboardGroup = rig.Group(rig.rotaryJoint);
        const double z = j.ref.z;
        const double ring = kRingHalf + kRingGap;
        MeshBuilder fixed = mk.In(fixedGroup, Truss, "truss_inboard");
        Lattice inboard{s, zIn, z - ring - kBulkheadThick, Stations(zIn + kFrameHalf, z - ring - kBulkheadThick - kFrameHalf, {})};
        BuildLattice(fixed, inboard);
        fixed.AlignedBox(_V(s.x0, s.y0, z - ring - kBulkheadThick), _V(s.x1, s.y1, z - ring));
        // The ring does not change as it turns: one fixed part in a group of its own, so
        // that it can be of metal beside the grey truss.
        mk.In(static_cast<int>(rig.groupCount), Joint, "rotary_joint").Prism(j.ref, j.axis, kRingRadius, kRingHalf, kRingSides);
        MeshBuilder turning = mk.In(outboardGroup, Truss, "truss_outboard");
        turning.AlignedBox(_V(s.x0, s.y0, z + ring), _V(s.x1, s.y1, z + ring + kBulkheadThick));
        outboard.longeron0 = z + ring + kBulkheadThick;
        outboard.stations = Stations(outboard.longeron0 + kFrameHalf, front, {fixture.pos.z});
    } else {
        outboard.stations = Stations(zIn + kFrameHalf, front, {fixture.pos.z});
    }
    const std::string outboardLabel = rig.rotaryJoint >= 0 ? "truss_outboard" : "truss";
    MeshBuilder truss = mk.In(outboardGroup, Truss, outboardLabel);
    BuildLattice(truss, outboard);
    // The linkage arms' pivots stand on beams across the truss front.
    for (const WingEnvelope& e : wings)
        truss.AlignedBox(_V(e.linkX - kLinkHalf, s.y0, front - kFrameHalf), _V(e.linkX + kLinkHalf, s.y1, front + kFrameHalf));

    // The radiator: two chains of panels side by side along the truss, each panel from
    // its hinge to the next; the last panel as long as the one two before it.
    const double split = (seg.C(chains[0][0]).ref.z + seg.C(chains[1][0]).ref.z) / 2;
    const double width = front - split - kRadiatorGap;
    for (std::size_t k = 0; k < chains.size(); ++k) {
        const double z0 = k == 0 ? split - kRadiatorGap - width : split + kRadiatorGap;
        const double z1 = z0 + width;
        std::vector<VECTOR3> hinge;
        for (int p : chains[k]) hinge.push_back(seg.C(p).ref);
        Require(hinge.size() >= 3, "a radiator chain of fewer than three panels");
        const std::size_t n = hinge.size();
        hinge.push_back(hinge[n - 1] + (hinge[n - 2] - hinge[n - 3]));
        for (std::size_t i = 0; i < n; ++i) {
            const VECTOR3 p[4] = {_V(hinge[i].x, hinge[i].y, z0), _V(hinge[i + 1].x, hinge[i + 1].y, z0),
                                  _V(hinge[i + 1].x, hinge[i + 1].y, z1), _V(hinge[i].x, hinge[i].y, z1)};
            mk.In(rig.Group(chains[k][i]), Radiator, "radiator" + std::to_string(k + 1) + "_panel_" + std::to_string(i))
                .Plate(p, _V(1, 0, 0));
        }
        const VECTOR3& root = hinge[0];
        const int base = seg.C(chains[k][0]).parent;
        mk.In(base >= 0 ? rig.Group(base) : fixedGroup, Truss, "")
            .AlignedBox(_V(s.x1, root.y - kBracketHalf, z0), _V(root.x - kRadiatorGap, root.y + kBracketHalf, z1));
    }

    // The grapple fixture: on the turning truss when it stands there, else in the
    // second fixed group when there is one.
    int fixtureGroup = outboardGroup;
    if (rig.rotaryJoint < 0) {
        Require(rig.fixedGroups.size() >= 2, "no group for the grapple fixture");
        fixtureGroup = static_cast<int>(rig.fixedGroups[1]);
    }
    BuildFixture(mk.In(fixtureGroup, Truss, "grapple_fixture"), fixture, s.y1);
    Require(rig.fixedGroups.size() <= (rig.rotaryJoint < 0 ? 2u : 1u), "more fixed groups than fixed parts");
    return s;
}

/// The deployed transforms of every group: every animation at 1, the joints at 0 (set
/// through the vessel's interface, as its module sets them).
std::vector<GroupTransform> Deployed(const World& w, const Vessel& v, const RigParts& rig) {
    const UINT n = static_cast<UINT>(v.animations.size());
    for (UINT a = 0; a < n; ++a) {
        const bool joint = std::find(rig.jointAnims.begin(), rig.jointAnims.end(), a) != rig.jointAnims.end();
        v.iface->SetAnimation(a, joint ? 0.0 : 1.0);
    }
    std::vector<GroupTransform> out;
    for (UINT g = 0; g < rig.groupCount; ++g) out.push_back(w.GroupTransformOf(v, 0, g));
    for (UINT a = 0; a < n; ++a) v.iface->SetAnimation(a, 0.0);
    return out;
}

/// "Meshes/<name>.msh" of a vessel's first mesh.
std::string MeshPath(const Vessel& v) {
    Require(!v.meshes.empty(), "vessel " + v.name + " has no mesh name");
    return "Meshes/" + v.meshes[0].name + ".msh";
}

/// The spacer: a lattice whose cross-section is the array segment's, as it lies when
/// the spacer hangs on that segment; frames and diagonals only where the segment's
/// wings leave room.
Mesh BuildSpacer(World& w, const Vessel& spacer, const Vessel& segment, const Section& segmentSection) {
    const AttachPoint& inboard = PointWithId(spacer, "MMINBD", true);
    const double zIn = inboard.pos.z;
    const double zOut = PointWithId(spacer, "MP", false).pos.z;
    Require(w.Attach(segment, &PointWithId(segment, "MP", false), spacer, &inboard),
            "the spacer does not attach to the segment");
    // A point of the segment's frame in the spacer's frame.
    auto toSpacer = [&](double x, double y) { return spacer.toLocal(segment.toGlobal(_V(x, y, 0))); };
    const VECTOR3 a = toSpacer(segmentSection.x0, segmentSection.y0), b = toSpacer(segmentSection.x1, segmentSection.y1);
    const Section s{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
    MeshMaker mk(1);
    Lattice l{s, zIn, zOut, {(zIn + zOut) / 2, zOut - kFrameHalf}};
    l.flatDiagonals = false;
    BuildLattice(mk.In(0, Truss, "truss"), l);
    BuildFixture(mk.In(0, Truss, ""), PointWithId(spacer, "GSFIX", true), s.y1);
    return mk.Done(false);
}

/// The robotic arm: end effector at its point, wrist, a boom up, elbow, a boom across, shoulder.
Mesh BuildArm(const Vessel& arm) {
    const AttachPoint& ee = PointWithId(arm, "EE", false);
    const VECTOR3 up = -unit(ee.dir), across = unit(crossp(up, ee.rot));
    MeshMaker mk(3);
    MeshBuilder joints = mk.In(1, Joint, "joints");
    VECTOR3 p = ee.pos;
    // Each piece from p along dir, its faces turned toward side; p moves to its end.
    auto along = [&](MeshBuilder m, const VECTOR3& dir, const VECTOR3& side, double len, double half) {
        m.Bar(p, p + dir * len, half, side);
        p = p + dir * len;
    };
    along(mk.In(0, Joint, "end_effector"), up, across, kArmEffector, kArmEffectorHalf);
    along(joints, up, across, kArmJoint, kArmJointHalf);
    along(mk.In(2, ArmBoom, "booms"), up, across, kArmBoom, kArmBoomHalf);
    along(joints, up, across, kArmJoint, kArmJointHalf);
    p = p - up * (kArmJoint / 2) + across * kArmJointHalf;
    along(mk.In(2, ArmBoom, "booms"), across, up, kArmBoom, kArmBoomHalf);
    along(joints, across, up, kArmJoint, kArmJointHalf);
    return mk.Done(false);
}

}  // namespace

void Reset(World& w, const std::string& root, const std::string& moduleDir) {
    w.Clear();
    w.SetFolders({root, moduleDir, {}});
}

std::map<std::string, std::string> MakeStandIns(World& w, const std::string& root, const std::string& moduleDir) {
    Reset(w, root, moduleDir);
    std::map<std::string, std::string> files;
    Section p34Section{};
    for (const char* cls : {"kvt_trs34", "kvt_trs6"}) {
        const Vessel& v = w.CreateVessel(cls, cls);
        RigParts rig = RecogniseRig(hostsim::RigOf(v));
        std::vector<GroupTransform> deployed = Deployed(w, v, rig);
        Segment seg{v, std::move(rig), std::move(deployed)};
        // With a rotary joint, its ring takes one group after the rig's.
        MeshMaker mk(seg.rig.groupCount + (seg.rig.rotaryJoint >= 0 ? 1 : 0));
        const Section s = BuildArraySegment(mk, seg);
        if (seg.rig.rotaryJoint >= 0) p34Section = s;
        files[MeshPath(v)] = hostsim::FormatMesh(mk.Done(true));
    }
    const Vessel& spacer = w.CreateVessel("kvt_trs5", "kvt_trs5");
    files[MeshPath(spacer)] = hostsim::FormatMesh(BuildSpacer(w, spacer, w.GetVessel("kvt_trs34"), p34Section));
    const Vessel& arm = w.CreateVessel("TrussArm", "TrussArm");
    files[MeshPath(arm)] = hostsim::FormatMesh(BuildArm(arm));
    files[std::string("Textures/") + kBlanketTexture] = BlanketTexture();
    Reset(w, root, moduleDir);
    return files;
}

}  // namespace meshgen
