#pragma once
// The incidents as the Alert Events view reaches them: the incident an event started or joined, an
// event's incidents acknowledged when it is read, the store and its service, and an incident shown in
// its view, as its evaluation trace or as a log. The incidents implement it; it lives here because the
// incidents already build on the alert events' actions.

#include <cstdint>
#include <memory>
#include <string>

namespace qv {
class IncidentService;
class IncidentStore;
struct OccurrenceSummary;
}  // namespace qv

namespace qv::app {

class IEventIncidents {
 public:
  virtual ~IEventIncidents() = default;

  // The incident this session's event (by sequence) started or joined; empty when none.
  virtual std::u16string incidentOfEvent(std::uint64_t sequence) const = 0;
  // Every incident of the history record that is not acknowledged yet; 0 names none.
  virtual void acknowledgeIncidentsOfEvent(std::uint64_t historyRecord) = 0;
  // Null until the store is opened.
  virtual const std::shared_ptr<IncidentStore>& incidentStore() const = 0;
  virtual IncidentService* incidentService() const = 0;
  virtual bool hasIncidentsView() const = 0;
  // The Incidents view shown with the keyboard focus, at the incident; nothing without the view.
  virtual void showIncidentInView(const std::u16string& incidentId) = 0;
  virtual void showEvaluationTrace(const std::u16string& incidentId) = 0;
  virtual void openIncident(const OccurrenceSummary& summary) = 0;
};

}  // namespace qv::app
