// The Evaluation Trace window: why an incident's alert fired, condition by condition, as a read-only
// text.

#include "app/dialogs/TextViewDlg.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/IncidentsComponent.h"
#include "incidents/report/EvaluationTraceText.h"
#include "incidents/store/IncidentStore.h"

namespace qv::app {

void IncidentsComponent::showEvaluationTrace(const std::u16string& id) {
  if (!incidentStore_ || id.empty()) {
    status_.setStatus(u"This alert event has no incident: its evaluation trace was not recorded.", true);
    return;
  }
  showTextViewDlg(host_.dialogOwner(), u"Evaluation Trace - why the alert fired",
                  evaluationTraceReport(*incidentStore_, id));
}

}  // namespace qv::app
