// StandInTest.cpp - the committed stand-in meshes against the rigs of the real plug-ins,
// every group placed by the world's own rule as the modules' animation states move it:
// the numbering, the faces, the compact stowed pose, flat blankets, straight masts
// reaching their tips, a spread radiator, and no part through another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "RigParts.h"
#include "StandIns.h"
#include "hostsim/host/mesh.h"

using namespace hostsim;
using meshgen::RigComponent;
using meshgen::RigParts;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

constexpr double kSheetTol = 0.002;     ///< m: a blanket's panels off its plane at most
constexpr double kEdgeTol = 0.003;      ///< m: neighbouring panel edges apart at most
constexpr double kPassTol = 0.002;      ///< m: one part into another at most
constexpr double kStowedMargin = 1.5;   ///< m: round the truss structure, the stowed envelope

struct Box3 {
    VECTOR3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    void Take(const VECTOR3& p) {
        lo = _V(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = _V(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    bool Holds(const Box3& b, double margin) const {
        return b.lo.x >= lo.x - margin && b.lo.y >= lo.y - margin && b.lo.z >= lo.z - margin &&
               b.hi.x <= hi.x + margin && b.hi.y <= hi.y + margin && b.hi.z <= hi.z + margin;
    }
    bool Meets(const Box3& b, double tol) const {
        return lo.x < b.hi.x - tol && b.lo.x < hi.x - tol && lo.y < b.hi.y - tol && b.lo.y < hi.y - tol &&
               lo.z < b.hi.z - tol && b.lo.z < hi.z - tol;
    }
};

/// A convex part of a group: its vertices, face normals and edge directions.
struct Piece {
    int group;
    std::vector<int> vertices;
    std::vector<std::array<int, 3>> triangles;
};

/// The group's parts: vertices joined by triangles or by standing at the same place.
std::vector<Piece> PiecesOf(const MeshGroup& g, int group) {
    std::vector<int> root(g.vertices.size());
    for (std::size_t i = 0; i < root.size(); ++i) root[i] = static_cast<int>(i);
    std::function<int(int)> find = [&](int i) { return root[i] == i ? i : root[i] = find(root[i]); };
    auto join = [&](int a, int b) { root[find(a)] = find(b); };
    std::map<std::array<double, 3>, int> at;
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        const VECTOR3& p = g.vertices[i].pos;
        auto [it, fresh] = at.emplace(std::array<double, 3>{p.x, p.y, p.z}, static_cast<int>(i));
        if (!fresh) join(static_cast<int>(i), it->second);
    }
    for (const auto& t : g.triangles) join(t[0], t[1]), join(t[1], t[2]);
    std::map<int, Piece> byRoot;
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        Piece& p = byRoot[find(static_cast<int>(i))];
        p.group = group;
        p.vertices.push_back(static_cast<int>(i));
    }
    for (const auto& t : g.triangles) byRoot[find(t[0])].triangles.push_back(t);
    std::vector<Piece> out;
    for (auto& [r, p] : byRoot) out.push_back(std::move(p));
    return out;
}

/// How far two convex point sets overlap along their separating-axis candidates (face
/// normals of both, crosses of their edges): the depth one passes into the other.
double Penetration(const std::vector<VECTOR3>& a, const std::vector<VECTOR3>& na, const std::vector<VECTOR3>& ea,
                   const std::vector<VECTOR3>& b, const std::vector<VECTOR3>& nb, const std::vector<VECTOR3>& eb) {
    double depth = 1e300;
    auto along = [&](const VECTOR3& axis) {
        const double l = length(axis);
        if (l < 1e-9) return;
        const VECTOR3 u = axis / l;
        double a0 = 1e300, a1 = -1e300, b0 = 1e300, b1 = -1e300;
        for (const VECTOR3& p : a) a0 = std::min(a0, dotp(p, u)), a1 = std::max(a1, dotp(p, u));
        for (const VECTOR3& p : b) b0 = std::min(b0, dotp(p, u)), b1 = std::max(b1, dotp(p, u));
        depth = std::min(depth, std::min(a1, b1) - std::max(a0, b0));
    };
    for (const VECTOR3& n : na) along(n);
    for (const VECTOR3& n : nb) along(n);
    for (const VECTOR3& x : ea)
        for (const VECTOR3& y : eb)
            if (depth > kPassTol) along(crossp(x, y));
    return depth;
}

/// Directions without repeats (either sign counts once).
std::vector<VECTOR3> Distinct(const std::vector<VECTOR3>& dirs) {
    std::vector<VECTOR3> out;
    for (const VECTOR3& d : dirs) {
        const VECTOR3 u = UnitOrZero(d);
        if (length(u) == 0.0) continue;
        bool seen = false;
        for (const VECTOR3& o : out) seen = seen || length(crossp(o, u)) < 1e-7;
        if (!seen) out.push_back(u);
    }
    return out;
}

class StandIn : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        World& w = TheWorld();
        meshgen::Reset(w, TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR);
        v_ = &w.CreateVessel(GetParam(), GetParam());
        mesh_ = ReadMeshFile(std::string(TRUSS_SOURCE_DIR) + "/Meshes/" + v_->meshes.at(0).name + ".msh");
        rig_ = meshgen::RecogniseRig(hostsim::RigOf(*v_));
        for (std::size_t g = 0; g < mesh_.groups.size(); ++g) {
            for (Piece& p : PiecesOf(mesh_.groups[g], static_cast<int>(g))) pieces_.push_back(std::move(p));
        }
    }
    void TearDown() override { meshgen::Reset(TheWorld(), TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR); }

    /// deploy 0: all states 0; 1: every state 1 but the joints', which stay 0.
    void Pose(double deploy) {
        for (UINT a = 0; a < v_->animations.size(); ++a) {
            const bool joint = std::count(rig_.jointAnims.begin(), rig_.jointAnims.end(), a) > 0;
            v_->iface->SetAnimation(a, joint ? 0.0 : deploy);
        }
    }
    /// Where group g's vertices are now.
    std::vector<VECTOR3> Points(int g) const {
        const GroupTransform t = TheWorld().GroupTransformOf(*v_, 0, static_cast<UINT>(g));
        std::vector<VECTOR3> out;
        for (const MeshVertex& v : mesh_.groups.at(static_cast<std::size_t>(g)).vertices) out.push_back(t.apply(v.pos));
        return out;
    }
    Box3 BoundsOf(int g) const {
        Box3 b;
        for (const VECTOR3& p : Points(g)) b.Take(p);
        return b;
    }
    static VECTOR3 Centre(const std::vector<VECTOR3>& pts) {
        VECTOR3 c{0, 0, 0};
        for (const VECTOR3& p : pts) c += p;
        return c / static_cast<double>(pts.size());
    }
    int G(int component) const { return rig_.Group(component); }

    /// The deepest passing of one group's part into another group's, and where.
    double DeepestPassing(std::string& where) const {
        struct Placed {
            std::vector<VECTOR3> pts, normals, edges;
            Box3 box;
        };
        std::vector<Placed> placed;
        std::map<int, std::vector<VECTOR3>> groupPoints;
        for (const Piece& p : pieces_) {
            auto it = groupPoints.find(p.group);
            if (it == groupPoints.end()) it = groupPoints.emplace(p.group, Points(p.group)).first;
            const std::vector<VECTOR3>& all = it->second;
            Placed q;
            for (int i : p.vertices) q.pts.push_back(all[static_cast<std::size_t>(i)]), q.box.Take(all[static_cast<std::size_t>(i)]);
            std::vector<VECTOR3> n, e;
            for (const auto& t : p.triangles) {
                const VECTOR3 &a = all[t[0]], &b = all[t[1]], &c = all[t[2]];
                n.push_back(crossp(b - a, c - a));
                e.push_back(b - a), e.push_back(c - b), e.push_back(a - c);
            }
            q.normals = Distinct(n);
            q.edges = Distinct(e);
            placed.push_back(std::move(q));
        }
        double deepest = 0.0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                if (pieces_[i].group == pieces_[j].group || !placed[i].box.Meets(placed[j].box, kPassTol)) continue;
                const Placed &a = placed[i], &b = placed[j];
                const double d = Penetration(a.pts, a.normals, a.edges, b.pts, b.normals, b.edges);
                if (d > deepest) {
                    deepest = d;
                    where = mesh_.groups[pieces_[i].group].label + " into " + mesh_.groups[pieces_[j].group].label;
                }
            }
        }
        return deepest;
    }

    const Vessel* v_ = nullptr;
    Mesh mesh_;
    RigParts rig_;
    std::vector<Piece> pieces_;
};

INSTANTIATE_TEST_SUITE_P(ArraySegments, StandIn, ::testing::Values("kvt_trs34", "kvt_trs6"));

// Every group a component moves exists and is drawn; the groups no component names are
// the fixed structure: group 8 on P3/P4, groups 8 and 9 on P6.
TEST_P(StandIn, GroupsFollowTheRigsNumbering) {
    EXPECT_EQ(rig_.groupCount, 406u);
    const std::vector<UINT> fixed = std::string(GetParam()) == "kvt_trs34" ? std::vector<UINT>{8} : std::vector<UINT>{8, 9};
    EXPECT_EQ(rig_.fixedGroups, fixed);
    ASSERT_GE(mesh_.groups.size(), rig_.groupCount);
    for (std::size_t g = 0; g < mesh_.groups.size(); ++g) EXPECT_FALSE(mesh_.groups[g].triangles.empty()) << g;
    for (const RigComponent& c : rig_.comps)
        for (UINT g : c.groups) EXPECT_LT(g, mesh_.groups.size());
}

// Unit normals; every face clockwise seen from the side its normals point to; every
// closed part (not a plate) enclosing a positive volume, its faces pointing out.
TEST_P(StandIn, FacesAreClockwiseAndFaceOutward) {
    for (const Piece& p : pieces_) {
        const MeshGroup& g = mesh_.groups[p.group];
        double volume = 0.0, area = 0.0;
        for (const auto& t : p.triangles) {
            const VECTOR3 &a = g.vertices[t[0]].pos, &b = g.vertices[t[1]].pos, &d = g.vertices[t[2]].pos;
            const VECTOR3 n = g.vertices[t[0]].normal;
            ASSERT_NEAR(length(n), 1.0, 1e-5) << g.label;
            ASSERT_GT(dotp(crossp(b - a, d - a), n), 0.0) << g.label;
            volume += dotp(a, crossp(b, d)) / 6.0;
            area += length(crossp(b - a, d - a)) / 2.0;
        }
        // A plate's two sides enclose nothing; a solid's volume is a fair part of its area.
        if (std::fabs(volume) > 1e-9 * area) {
            EXPECT_GT(volume, 0.0) << g.label << " faces inward";
        }
    }
}

// Stowed, every group lies near the truss structure (the fixed groups and the truss the
// rotary joint turns); deployed, the wings reach far out.
TEST_P(StandIn, StowedPoseIsCompactAroundTheTruss) {
    Pose(0.0);
    std::vector<int> structure(rig_.fixedGroups.begin(), rig_.fixedGroups.end());
    if (rig_.rotaryJoint >= 0) structure.push_back(G(rig_.rotaryJoint));
    Box3 truss;
    for (int g : structure)
        for (const VECTOR3& p : Points(g)) truss.Take(p);
    for (std::size_t g = 0; g < mesh_.groups.size(); ++g)
        EXPECT_TRUE(truss.Holds(BoundsOf(static_cast<int>(g)), kStowedMargin)) << mesh_.groups[g].label;
    Pose(1.0);
    int outside = 0;
    for (std::size_t g = 0; g < mesh_.groups.size(); ++g) outside += !truss.Holds(BoundsOf(static_cast<int>(g)), kStowedMargin);
    EXPECT_GT(outside, 300);
}

// Deployed, each blanket half is one flat sheet, 82 panels of 0.5 m edge to edge, 41 m
// long, its cell side facing along the gimbal's zero direction.
TEST_P(StandIn, DeployedBlanketHalvesAreFlatContinuousSheets) {
    Pose(1.0);
    for (const meshgen::WingParts& w : rig_.wings) {
        for (const meshgen::BlanketHalfParts& h : w.halves) {
            const std::vector<VECTOR3> first = Points(G(h.panels.front()));
            const VECTOR3 n = unit(crossp(first[1] - first[0], first[3] - first[0]));
            const double d0 = dotp(first[0], n);
            Box3 sheet;
            for (std::size_t i = 0; i < h.panels.size(); ++i) {
                const std::vector<VECTOR3> pts = Points(G(h.panels[i]));
                for (const VECTOR3& p : pts) {
                    ASSERT_NEAR(dotp(p, n), d0, kSheetTol) << "panel " << i;
                    sheet.Take(p);
                }
                if (i == 0) continue;
                const std::vector<VECTOR3> before = Points(G(h.panels[i - 1]));
                int meeting = 0;
                for (const VECTOR3& p : pts) {
                    double nearest = 1e300;
                    for (const VECTOR3& q : before) nearest = std::min(nearest, dist(p, q));
                    meeting += nearest < kEdgeTol;
                }
                EXPECT_GE(meeting, 2) << "panel " << i << " does not meet panel " << i - 1;
            }
            const VECTOR3 span = sheet.hi - sheet.lo;
            EXPECT_NEAR(std::max({span.x, span.y, span.z}), 41.0, 0.01);
        }
    }
}

// Deployed, every mast bay stands on the gimbal's axis, the bays follow each other
// outward, and the outermost one ends at the tip piece, 41 m out.
TEST_P(StandIn, DeployedMastsAreStraightAndReachTheirTips) {
    Pose(1.0);
    for (const meshgen::WingParts& w : rig_.wings) {
        const RigComponent& gimbal = rig_.comps[w.gimbal];
        const VECTOR3 out = unit(rig_.comps[w.bays.front()].shift);
        // The axis as the deployed carrier moved it.
        const VECTOR3 axisPoint = TheWorld().GroupTransformOf(*v_, 0, G(w.gimbal)).apply(gimbal.ref);
        double last = -1e300;
        for (int c : w.bays) {
            const VECTOR3 centre = Centre(Points(G(c)));
            const VECTOR3 off = centre - axisPoint;
            EXPECT_LT(length(off - out * dotp(off, out)), 0.001) << "bay off the axis";
            EXPECT_GT(dotp(off, out), last + 1.9);
            last = dotp(off, out);
        }
        double baseStart = 1e300, bayEnd = -1e300, tipStart = 1e300;
        for (const VECTOR3& p : Points(G(w.mastBase))) baseStart = std::min(baseStart, dotp(p - axisPoint, out));
        for (const VECTOR3& p : Points(G(w.bays.back()))) bayEnd = std::max(bayEnd, dotp(p - axisPoint, out));
        for (const VECTOR3& p : Points(G(w.halves[1].tip))) tipStart = std::min(tipStart, dotp(p - axisPoint, out));
        EXPECT_NEAR(tipStart - bayEnd, 0.0, 0.002);
        EXPECT_GT(bayEnd - baseStart, 41.0);
    }
}

// Stowed, the radiator panels stand folded beside the truss; deployed, each chain
// reaches out panel by panel.
TEST_P(StandIn, DeployedRadiatorIsSpread) {
    for (const std::vector<int>& chain : rig_.radiatorChains) {
        Pose(0.0);
        Box3 folded;
        for (int c : chain) folded.Take(Centre(Points(G(c))));
        EXPECT_LT(folded.hi.x - folded.lo.x, 0.4);
        Pose(1.0);
        double last = -1e300;
        for (int c : chain) {
            const double x = Centre(Points(G(c))).x;
            EXPECT_GT(x, last + 0.3);
            last = x;
        }
        EXPECT_GT(last, 12.0);
    }
}

// Neither stowed nor deployed does a part of one group pass into another's.
TEST_P(StandIn, NoPartPassesThroughAnother) {
    for (double deploy : {0.0, 1.0}) {
        Pose(deploy);
        std::string where;
        EXPECT_LE(DeepestPassing(where), kPassTol) << "deploy " << deploy << ": " << where;
    }
}

// The spacer joins along z from its inboard point to its own "MP"; the arm's end
// effector ends at its "EE" point and the arm stands on the side it faces away from.
TEST(StandInPlain, SpacerAndArmFitTheirPoints) {
    World& w = TheWorld();
    meshgen::Reset(w, TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR);
    auto meshOf = [&](const Vessel& v) { return ReadMeshFile(std::string(TRUSS_SOURCE_DIR) + "/Meshes/" + v.meshes.at(0).name + ".msh"); };
    auto point = [&](const Vessel& v, const std::string& id) {
        for (const auto* list : {&v.parentPoints, &v.childPoints})
            for (const AttachPoint* p : *list)
                if (p->id == id) return *p;
        ADD_FAILURE() << "no point " << id;
        return AttachPoint{};
    };
    const Vessel& p5 = w.CreateVessel("P5", "kvt_trs5");
    Box3 spacer;
    for (const MeshGroup& g : meshOf(p5).groups)
        for (const MeshVertex& v : g.vertices) spacer.Take(v.pos);
    EXPECT_NEAR(spacer.lo.z, point(p5, "MMINBD").pos.z, 0.002);
    EXPECT_NEAR(spacer.hi.z, point(p5, "MP").pos.z, 0.002);

    const Vessel& arm = w.CreateVessel("Arm", "TrussArm");
    const AttachPoint ee = point(arm, "EE");
    double nearest = 1e300, lowest = 1e300;
    for (const MeshGroup& g : meshOf(arm).groups) {
        for (const MeshVertex& v : g.vertices) {
            nearest = std::min(nearest, dist(v.pos, ee.pos));
            lowest = std::min(lowest, dotp(v.pos - ee.pos, -ee.dir));
        }
    }
    EXPECT_LT(nearest, 0.3);
    EXPECT_NEAR(lowest, 0.0, 1e-6);
    meshgen::Reset(w, TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR);
}

}  // namespace
