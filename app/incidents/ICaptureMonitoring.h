#pragma once
// The monitoring as the incidents see it: the document an alert fired in, shown in a tab or watched in
// the background, and the metrics a capture keeps as the window's metric alerts define them.

#include <cstdint>

#include "alerts/definitions/CaptureItemMetrics.h"

namespace qv {
class DocumentSession;
struct CaptureItem;
}  // namespace qv

namespace qv::app {

class ICaptureMonitoring {
 public:
  virtual ~ICaptureMonitoring() = default;
  // A tab's document or a background document; null for any other id.
  virtual DocumentSession* findAnySession(std::uint32_t documentId) const = 0;
  // Called by captures in the background. None, with the reason in the note, while metrics are not
  // available.
  virtual CaptureItemMetrics metricsForCaptureItem(const CaptureItem& item) const = 0;
};

}  // namespace qv::app
