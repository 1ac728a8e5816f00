/*
 * Builds the JSON pieces about incidents that go into larger answers. The two Json functions each
 * return a complete object as text; the two write functions put such an object under its key in a
 * writer the caller already has open. The summary is taken from the store's index, so no manifest
 * is read.
 */
#include "incidents/store/IncidentAnswers.h"

#include "core/json/JsonWriter.h"
#include "core/time/TimeText.h"
#include "incidents/store/IncidentStore.h"

namespace qv {

std::u16string incidentOriginJson(const IncidentOrigin& origin) {
  JsonWriter writer;
  writer.text += u'{';
  writer.first = true;
  const bool available = origin.known();
  writer.boolMemberText(u"available", available);
  if (available) {
    writer.member(u"nodeId", origin.nodeId);
    writer.member(u"instanceId", origin.instanceId);
  } else {
    writer.member(u"reason", u"captured by a Varnek that did not yet record where incidents were captured");
  }
  writer.text += u'}';
  return std::move(writer.text);
}

void writeIncidentOrigin(JsonWriter& writer, const IncidentOrigin& origin) {
  writer.key(u"origin");
  writer.text += incidentOriginJson(origin);
  // The object went in as raw text, past the writer's own member calls, so first is cleared by
  // hand for the member that follows.
  writer.first = false;
}

std::u16string incidentsSummaryJson(std::uint32_t alertNumber, const IncidentStore& store) {
  IncidentQuery query;
  query.alertNumber = alertNumber;
  const IncidentPage page = store.summaries(query);
  std::uint64_t fresh = 0;
  const OccurrenceSummary* newest = nullptr;
  for (const OccurrenceSummary& summary : page.summaries) {
    if (!summary.acknowledged) ++fresh;
    // The strict comparison keeps the earlier entry on equal times; the store lists higher ids
    // first, so the higher id wins. The pointer is good only while page lives.
    if (newest == nullptr || summary.triggered > newest->triggered) newest = &summary;
  }
  JsonWriter writer;
  writer.text += u'{';
  writer.first = true;
  writer.numberMember(u"total", page.total);
  writer.numberMember(u"new", fresh);
  if (newest != nullptr) {
    writer.member(u"latestAt", formatIsoUtcMillis(newest->triggered));
    writer.member(u"latestId", newest->id);
  }
  writer.text += u'}';
  return std::move(writer.text);
}

void writeIncidentsSummary(JsonWriter& writer, std::uint32_t alertNumber, const IncidentStore* store) {
  // Without a store the key is left out too, so the caller's object stays well formed.
  if (store == nullptr) return;
  writer.key(u"incidents");
  writer.text += incidentsSummaryJson(alertNumber, *store);
  writer.first = false;
}

}  // namespace qv
