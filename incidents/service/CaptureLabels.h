#pragma once
// How the items of an alert's capture policy are named for people.

#include <string>
#include <string_view>
#include <vector>

#include "alerts/definitions/CaptureItem.h"

namespace qv {

// "{} before / {} after" of the two durations, empty when both are 0.
std::u16string captureWindowText(const CaptureItem& item);
// The item's name, ": " and its details; `ownFileName` names the alert's own file.
std::u16string captureItemLabel(const CaptureItem& item, std::u16string_view ownFileName);
// "the trigger only" for an empty policy, else the labels joined by "; ".
std::u16string capturePolicySummary(const std::vector<CaptureItem>& items, std::u16string_view ownFileName);

}  // namespace qv
