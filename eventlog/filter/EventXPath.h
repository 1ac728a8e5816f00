#pragma once
// The query an event log runs for a filter: levels, providers, event IDs and a time range as one
// XPath expression, or the user's own XPath, checked and used unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "eventlog/filter/EventFilter.h"

namespace qv {

inline constexpr std::size_t kMaxEventXPathLength = 32'768;

struct XPathBuild {
  std::u16string xpath;
  std::u16string error;  // empty when the query was built
  bool timeInQuery = false;
};

// Bounds are UTC ticks (100 ns since 1601), absent when not set.
XPathBuild buildEventXPath(const EventFilter& filter, std::optional<std::int64_t> from,
                           std::optional<std::int64_t> to);

}  // namespace qv
