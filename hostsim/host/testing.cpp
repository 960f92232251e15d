// testing.cpp - test-only controls of the host (forced attachment holders).
#include "hostsim/host/testing.h"

#include "hostsim/host/internal.h"

namespace hostsim {
namespace testing {

bool ForceHolder(Vessel& child, AttachPoint* point, Vessel* holder) {
    AttachPoint* p = internal::OwnPoint(child, point);
    if (!p || !p->toparent) return false;
    if (holder) TheWorld().forcedHolders[p] = holder;
    else TheWorld().forcedHolders.erase(p);
    return true;
}

void ClearForcedHolders() { TheWorld().forcedHolders.clear(); }

}  // namespace testing
}  // namespace hostsim
