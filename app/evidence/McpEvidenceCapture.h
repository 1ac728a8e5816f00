#pragma once
// Evidence an AI client saves: the results of a search it pinned, captured as the user's Save as
// Evidence captures them, named as the client's and, when asked, carrying its investigation's activity.

namespace qv::mcp {
struct EvidenceAsk;
struct EvidenceStart;
}  // namespace qv::mcp

namespace qv::app {

class EvidenceComponent;
class IEvidenceHost;

// Admitted to the window's Evidence Store without a dialog; the job-list number of the capture, or why
// it did not start.
mcp::EvidenceStart captureSearchEvidenceForAi(EvidenceComponent& evidence, IEvidenceHost& window,
                                              const mcp::EvidenceAsk& ask);

}  // namespace qv::app
