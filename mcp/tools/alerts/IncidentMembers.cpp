/*
 * Adds members about incidents to a JSON object that the caller has already opened and will close.
 * One function tells where an incident was captured, or gives a reason when that is unknown; the
 * other queries the incident store for one alert number and condenses the page it gets into counts
 * and the newest incident.
 */
#include "mcp/tools/alerts/IncidentMembers.h"

#include "core/time/TimeText.h"
#include "incidents/model/IncidentOrigin.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/json/JsonOut.h"

namespace qv {

void writeIncidentOrigin(mcp::JsonOut& out, const IncidentOrigin& origin) {
  const bool available = origin.known();
  out.key("origin").beginObject().boolMember("available", available);
  if (available)
    out.member("nodeId", origin.nodeId).member("instanceId", origin.instanceId);
  else
    out.textMember("reason", "captured by a Varnek that did not yet record where incidents were captured");
  out.endObject();
}

void writeIncidentsSummary(mcp::JsonOut& out, std::uint32_t alertNumber, const IncidentStore* store) {
  // Without a store the key itself is missing, so a reader can tell that from an alert with no
  // incidents.
  if (store == nullptr) return;
  IncidentQuery query;
  query.alertNumber = alertNumber;
  const IncidentPage page = store->summaries(query);
  std::uint64_t fresh = 0;
  const OccurrenceSummary* newest = nullptr;
  for (const OccurrenceSummary& summary : page.summaries) {
    if (!summary.acknowledged) ++fresh;
    // Points into page, which must outlive it; of equal times the first stays.
    if (newest == nullptr || summary.triggered > newest->triggered) newest = &summary;
  }
  out.key("incidents").beginObject().numberMember("total", page.total).numberMember("new", fresh);
  if (newest != nullptr)
    out.member("latestAt", formatIsoUtcMillis(newest->triggered)).member("latestId", newest->id);
  out.endObject();
}

}  // namespace qv
