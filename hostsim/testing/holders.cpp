// holders.cpp - forced attachment holders, reported through the world's holder report.
#include "hostsim/testing/holders.h"

#include <map>
#include <memory>
#include <utility>

namespace hostsim {
namespace testing {

namespace {

/// A to-parent point, by its vessel's handle and its index among the vessel's
/// to-parent points (a handle is never made again, so a point that is gone never
/// names another).
using PointKey = std::pair<OBJHANDLE, std::size_t>;
/// Forced holders (their handles) by to-parent point.
using Holders = std::map<PointKey, OBJHANDLE>;

/// The key of one of a vessel's to-parent points.
PointKey KeyOf(const AttachPoint& point) {
    const Vessel& owner = *point.owner;
    std::size_t index = 0;
    while (index < owner.parentPoints.size() && owner.parentPoints[index] != &point) ++index;
    return {HandleOf(owner), index};
}

/// The forced holders while the world's holder report is the one that reads them; it
/// expires when the world drops that report (Clear, ClearForcedHolders).
std::weak_ptr<Holders>& Current() {
    static std::weak_ptr<Holders> current;
    return current;
}

}  // namespace

bool ForceHolder(const Vessel& child, const AttachPoint* point, const Vessel* holder) {
    bool own = false;
    for (const Link<AttachPoint>& p : child.parentPoints) own = own || p == point;
    if (!own) return false;
    std::shared_ptr<Holders> holders = Current().lock();
    if (!holders) {
        holders = std::make_shared<Holders>();
        Current() = holders;
        TheWorld().SetHolderReport([holders](const AttachPoint& p, const Vessel* attached) {
            auto forced = holders->find(KeyOf(p));
            if (forced != holders->end()) return forced->second;
            return attached ? HandleOf(*attached) : OBJHANDLE{nullptr};
        });
    }
    if (holder) (*holders)[KeyOf(*point)] = HandleOf(*holder);
    else holders->erase(KeyOf(*point));
    return true;
}

void ClearForcedHolders() { TheWorld().SetHolderReport(nullptr); }

}  // namespace testing
}  // namespace hostsim
