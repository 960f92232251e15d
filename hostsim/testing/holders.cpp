// holders.cpp - forced attachment holders, reported through the world's holder report.
#include "hostsim/testing/holders.h"

#include <map>
#include <memory>

namespace hostsim {
namespace testing {

namespace {

/// Forced holders by to-parent point.
using Holders = std::map<const AttachPoint*, const Vessel*>;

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
            auto forced = holders->find(&p);
            return forced != holders->end() ? forced->second : attached;
        });
    }
    if (holder) (*holders)[point] = holder;
    else holders->erase(point);
    return true;
}

void ClearForcedHolders() { TheWorld().SetHolderReport(nullptr); }

}  // namespace testing
}  // namespace hostsim
