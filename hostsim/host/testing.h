// testing.h - test-only controls of the host: states the host's own rules never
// produce but that modules must still handle. Not part of what modules see.
#pragma once

#include "hostsim/host/world.h"

namespace hostsim {
namespace testing {

/// From now on GetAttachmentStatus of the child's to-parent point reports holder
/// (null: the point's real status again); nothing moves and no link changes. The world's
/// Clear drops every forced holder. Returns false when the point is not one of the
/// child's to-parent points.
bool ForceHolder(const Vessel& child, const AttachPoint* point, const Vessel* holder);
/// Drops every forced holder.
void ClearForcedHolders();

}  // namespace testing
}  // namespace hostsim
