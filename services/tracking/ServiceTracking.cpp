/*
 * Fans each call out to the registered trackers, held in one static list that all ServiceTracking
 * instances share. Each loop walks a copy, so a tracker registered during a call is first reached
 * by the next one.
 */
#include "services/tracking/ServiceTracking.h"

#include <algorithm>

namespace vorn {
namespace {
std::vector<std::shared_ptr<ITracking>>& List() {
    static std::vector<std::shared_ptr<ITracking>> list;
    return list;
}
}  // namespace

void ServiceTracking::Register(std::shared_ptr<ITracking> tracking) {
    // Duplicates are recognised by pointer, so two separate instances of one tracker type would
    // both be kept.
    if (!tracking || std::find(List().begin(), List().end(), tracking) != List().end()) return;
    List().push_back(std::move(tracking));
}

const std::vector<std::shared_ptr<ITracking>>& ServiceTracking::trackings() {
    return List();
}

void ServiceTracking::Initialize() {
    const auto list = List();  // a tracker may register another while called
    for (const auto& t : list) t->Initialize();
}
void ServiceTracking::SetInfo() {
    // The copied shared pointers also keep the trackers alive should ResetState clear the list
    // during the loop.
    const auto list = List();
    for (const auto& t : list) t->SetInfo();
}
void ServiceTracking::OnAdsRevenue(const AdRevenueInfo& adInfo) {
    const auto list = List();
    for (const auto& t : list) t->OnAdsRevenue(adInfo);
}

void ServiceTracking::ResetState() {
    List().clear();
}

}  // namespace vorn
