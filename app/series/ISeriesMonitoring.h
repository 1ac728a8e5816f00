#pragma once
// The background monitoring as the dated series see it: the documents it keeps open without a tab, the
// series it follows for its monitors, and its previous files closed once read. The monitoring component
// implements it; it is here, not in app/monitoring/, because the monitoring takes the series.

#include <cstdint>

namespace qv {
class DocumentSession;
struct SeriesSwitch;
}  // namespace qv

namespace qv::app {

struct SeriesBinding;

class ISeriesMonitoring {
 public:
  virtual ~ISeriesMonitoring() = default;

  // A tab's document or a background document; null for none.
  virtual DocumentSession* findAnySession(std::uint32_t documentId) const = 0;
  // A series that no tab shows moved to its next file: the alert or monitored source goes with it.
  virtual void followSeriesForMonitors(std::uint32_t seriesId, SeriesBinding& binding,
                                       const SeriesSwitch& next) = 0;
  // The monitored sources are opened again, less the files a tab reads.
  virtual void openMonitoredSources() = 0;
  virtual void closeReadBackgroundPreviousFiles(std::int64_t now) = 0;
};

}  // namespace qv::app
