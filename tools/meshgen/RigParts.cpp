// RigParts.cpp - recognising the parts of an array segment's rig from its component tree.
#include "RigParts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace meshgen {

using Kind = RigComponent::Kind;

namespace {

const double kFullTurn = 2.0 * PI;
constexpr double kAngleTol = 1e-4;  ///< rad; the module hands angles over as floats

bool IsFullTurn(const RigComponent& c) { return c.kind == Kind::Rotate && std::fabs(std::fabs(c.angle) - kFullTurn) < kAngleTol; }

void Require(bool ok, const std::string& what) {
    if (!ok) throw RigError("the rig does not fit the stand-in meshes: " + what);
}

/// The one child of i for which pick holds; throws unless there is exactly one.
template <class Pick>
int OnlyChild(const RigParts& r, int i, Pick pick, const char* what) {
    int found = -1;
    for (int k : r.Children(i)) {
        if (!pick(k)) continue;
        Require(found < 0, std::string("more than one ") + what + " on component " + std::to_string(i));
        found = k;
    }
    Require(found >= 0, std::string("no ") + what + " on component " + std::to_string(i));
    return found;
}

/// A blanket half from its box turn: panels, each the one grouped child of the one
/// before, down to the end piece, which carries nothing; an empty component beside the
/// end piece carries the tip piece.
BlanketHalfParts Half(const RigParts& r, int box) {
    BlanketHalfParts h;
    h.box = box;
    int cur = box;
    for (;;) {
        int next = OnlyChild(r, cur, [&](int k) { return r.Group(k) >= 0; }, "blanket panel");
        if (r.Children(next).empty()) {
            h.end = next;
            break;
        }
        h.panels.push_back(next);
        cur = next;
    }
    Require(h.panels.size() >= 2, "a blanket half of fewer than two panels");
    for (int k : r.Children(cur)) {
        if (r.Group(k) >= 0) continue;
        h.tip = OnlyChild(r, k, [&](int t) { return r.Group(t) >= 0; }, "tip piece");
    }
    return h;
}

/// A wing from its gimbal: the carrier above it, the driving link above that and the
/// link that moves alike beside it; the mast and the two blanket halves below.
WingParts Wing(const RigParts& r, int gimbal) {
    WingParts w;
    w.gimbal = gimbal;
    w.carrier = r.comps[gimbal].parent;
    Require(w.carrier >= 0 && r.comps[w.carrier].kind == Kind::Rotate, "a gimbal not on a turning carrier");
    w.drivingLink = r.comps[w.carrier].parent;
    Require(w.drivingLink >= 0 && r.comps[w.drivingLink].kind == Kind::Rotate, "a carrier not on a turning link");
    const RigComponent& d = r.comps[w.drivingLink];
    for (int k : r.Children(d.parent)) {
        const RigComponent& c = r.comps[k];
        if (k == w.drivingLink || c.kind != Kind::Rotate || c.anim != d.anim || c.s0 != d.s0 || c.s1 != d.s1) continue;
        if (length(crossp(c.axis, d.axis)) > 1e-9 || c.angle != d.angle || !r.Children(k).empty()) continue;
        Require(w.parallelLink < 0, "two links beside a driving link");
        w.parallelLink = k;
    }
    Require(w.parallelLink >= 0, "a driving link without its parallel link");

    w.mastBase = OnlyChild(r, gimbal, [&](int k) { return r.comps[k].kind == Kind::Translate; }, "mast base");
    for (int cur = w.mastBase; !r.Children(cur).empty();) {
        cur = OnlyChild(r, cur, [&](int k) { return r.comps[k].kind == Kind::Translate; }, "mast bay");
        w.bays.push_back(cur);
    }
    Require(!w.bays.empty(), "a mast without bays");

    int n = 0;
    for (int k : r.Children(gimbal)) {
        if (r.comps[k].kind != Kind::Rotate) continue;
        Require(n < 2, "more than two blanket boxes on a gimbal");
        w.halves[n++] = Half(r, k);
    }
    Require(n == 2, "a wing without two blanket halves");
    if (w.halves[0].tip >= 0) std::swap(w.halves[0], w.halves[1]);
    Require(w.halves[1].tip >= 0 && w.halves[0].tip < 0, "a wing without exactly one tip piece");
    return w;
}

}  // namespace

int RigParts::Group(int i) const {
    const RigComponent& c = comps.at(static_cast<std::size_t>(i));
    return c.groups.empty() ? -1 : static_cast<int>(c.groups[0]);
}

std::vector<int> RigParts::Children(int i) const {
    std::vector<int> out;
    for (std::size_t k = 0; k < comps.size(); ++k)
        if (comps[k].parent == i) out.push_back(static_cast<int>(k));
    return out;
}

RigParts RecogniseRig(const std::vector<RigComponent>& comps) {
    RigParts r;
    r.comps = comps;
    Require(!comps.empty(), "no animation components");
    std::vector<int> named;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Require(comps[i].mesh == 0 && comps[i].groups.size() <= 1, "a component that names other than one group of mesh 0");
        if (IsFullTurn(comps[i])) r.jointAnims.push_back(comps[i].anim);
        for (UINT g : comps[i].groups) named.push_back(static_cast<int>(g));
    }
    std::sort(named.begin(), named.end());
    Require(std::adjacent_find(named.begin(), named.end()) == named.end(), "a group named by two components");
    r.groupCount = static_cast<UINT>(named.back() + 1);
    for (UINT g = 0; g < r.groupCount; ++g)
        if (!std::binary_search(named.begin(), named.end(), static_cast<int>(g))) r.fixedGroups.push_back(g);
    Require(!r.fixedGroups.empty(), "no group left for the fixed structure");

    // The structure the linkages and radiator chains hang on: the rotary joint when the
    // one full-turn root joint has children, else the vessel itself.
    int base = -1;
    for (int k : r.Children(-1))
        if (IsFullTurn(comps[k]) && !r.Children(k).empty()) r.rotaryJoint = base = k;

    for (std::size_t i = 0; i < comps.size(); ++i)
        if (IsFullTurn(comps[i]) && static_cast<int>(i) != r.rotaryJoint) r.wings.push_back(Wing(r, static_cast<int>(i)));
    Require(!r.wings.empty(), "no wing");

    for (int k : r.Children(base)) {
        bool link = false;
        for (const WingParts& w : r.wings) link = link || k == w.drivingLink || k == w.parallelLink;
        if (link || comps[k].kind != Kind::Rotate) continue;
        std::vector<int> chain{k};
        while (!r.Children(chain.back()).empty())
            chain.push_back(OnlyChild(r, chain.back(), [](int) { return true; }, "radiator panel"));
        r.radiatorChains.push_back(chain);
    }
    Require(r.radiatorChains.size() == 2, "not two radiator chains");
    return r;
}

}  // namespace meshgen
