#pragma once
// The results of one finished search as an evidence capture takes them: the stored hits chosen, the
// sources they come from, and which open documents those are; and the capture request made of them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "search/scan/SourceRecord.h"
#include "search/scan/Stored.h"
#include "search/service/SearchSession.h"
#include "search/service/SessionSummary.h"

namespace qv {
struct EvidenceCaptureRequest;
}

namespace qv::app {

class CMainFrame;
struct SaveEvidenceChoices;

struct SearchEvidence {
  std::uint64_t searchId = 0;
  std::shared_ptr<SearchSession> session;
  SessionSummary summary;
  std::vector<scan::Stored> hits;
  bool truncated = false;
  std::vector<std::uint64_t> chosen;              // indexes into `hits`
  std::map<std::int32_t, SourceRecord> searched;  // by the search's source index
  std::set<std::uint32_t> covered;                // document ids of those sources
};

// A finished search's chosen results (all for an empty list); false with the reason when there is none.
bool collectSearchEvidence(CMainFrame& frame, std::uint64_t searchId,
                           const std::vector<std::uint64_t>& results, SearchEvidence& found,
                           std::u16string& problem);
// The request that captures them with the context the choices give; the caller names who asked and adds
// the redaction rules.
std::optional<EvidenceCaptureRequest> searchEvidenceRequest(CMainFrame& frame, const SearchEvidence& found,
                                                            const SaveEvidenceChoices& choices,
                                                            std::u16string& problem);

}  // namespace qv::app
