#pragma once
// The one description of a search session every search tool answers with: its state, counts and scope,
// what closed to make room for it, its analysis and, on request, a page of its results; and the wait
// for a running search.

#include <cstdint>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/search/SearchArguments.h"
#include "search/ledger/StorageKind.h"
#include "search/scan/SourceRecord.h"
#include "search/service/SearchSession.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

inline constexpr std::uint64_t kAiClientUnpinnedLimit = 5;
inline constexpr std::uint64_t kPinLimit = 20;
// Results stop once the answer passes this many bytes.
inline constexpr std::size_t kResultPageBytes = 237'568;
inline constexpr std::size_t kPreviewBytes = 512;
inline constexpr std::size_t kDefinitionBytes = 32'768;

// The answer of session `number`, or the not_found answer when no session holds it.
void writeSearchAnswer(ToolOutcome& outcome, const InvestigationEnvironment& environment,
                       Workspace& workspace, std::uint64_t number, const PagingOptions& paging);
// A pending search while it runs and `waitMs` is above 0, else the answer now.
ToolStart answerOrWait(const InvestigationEnvironment& environment, Workspace& workspace,
                       std::uint64_t number, const PagingOptions& paging, std::uint32_t waitMs);
ToolOutcome noWindowForSearch();

// How a result source that is a file read through a container (a compressed file or an archive entry)
// is stored.
struct SourceStorage {
  StorageKind kind = StorageKind::plainFile;
  ArchiveKind archive = ArchiveKind::None;
  std::u16string container;
  std::u16string entry;  // empty for a compressed file
  FileIdentity containerIdentity;
  std::uint64_t size = 0;  // bytes searched
};
// Nothing for an event log or a plain file.
std::optional<SourceStorage> resultSourceStorage(const qv::SourceRecord& source);
// "running", "completed", "cancelled", "failed", "incomplete" or "notRun".
std::string_view searchStateName(SessionState state);
// "aiClient" or "user".
std::string_view requesterName(SearchRequest::Requester requester);

class PendingSearch final : public PendingTool {
 public:
  PendingSearch(InvestigationEnvironment environment, std::uint64_t number, PagingOptions paging,
                std::uint32_t waitMs);
  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override;
  // Only the wait ends: the search runs on and the client finds it again by its number; the next poll
  // answers its state now.
  void cancel() override;

 private:
  InvestigationEnvironment environment_;
  std::uint64_t number_;
  PagingOptions paging_;
  bool stopWaiting_ = false;
};

}  // namespace qv::mcp::detail
