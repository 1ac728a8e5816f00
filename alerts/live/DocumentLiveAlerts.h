#pragma once
// Hands a document the live alerts that apply to it, as a scanner its job runs on every new line.

#include <memory>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "documents/session/DocumentSession.h"
#include "search/livealerts/LiveAlertScanner.h"
#include "series/patterns/NamePattern.h"

namespace qv {

// Replaces the document's live alerts with those of `definitions` that apply to its path (and series
// pattern); none stops them. The scanner, whose matches the alert engine takes, or null when none apply.
std::shared_ptr<LiveAlertScanner> applyLiveAlerts(DocumentSession& session,
                                                  const std::vector<AlertDefinition>& definitions,
                                                  const NamePattern* seriesPattern);

}  // namespace qv
