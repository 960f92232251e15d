// holders.h - test-only controls of the host: attachment holders that the host's own
// rules never make but that modules must still handle. Linked by the tests alone.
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
