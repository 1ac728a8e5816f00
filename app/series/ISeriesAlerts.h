#pragma once
// The live alerts as the dated series see them: a followed file's pending matches taken and its alerts
// applied again, in a tab or without one. The alerts component implements it; it is here, not in
// app/alerts/, because the alerts reach the series through the incidents.

#include <cstdint>

namespace qv {
class DocumentSession;
struct NamePattern;
}  // namespace qv

namespace qv::app {

class ISeriesAlerts {
 public:
  virtual ~ISeriesAlerts() = default;

  // The matches of a document's live alerts handed to the engine.
  virtual void takeAlertMatches(std::uint32_t documentId) = 0;
  // A tab's document, and a document open without a tab (with the series' pattern when it has one).
  virtual void applyDocumentLiveAlerts(std::uint32_t documentId) = 0;
  virtual void applyBackgroundLiveAlerts(DocumentSession& session, const NamePattern* pattern) = 0;
};

}  // namespace qv::app
