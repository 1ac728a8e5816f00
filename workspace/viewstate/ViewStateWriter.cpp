/*
 * Builds the JSON object for one view by appending to the text of a JsonWriter, choosing the part
 * of the descriptor that matches its kind. The helpers write members into whichever object is
 * open, so their caller supplies the braces; nested objects and arrays are opened and closed by
 * hand. Optional values and many defaults are left out, so a missing member means unset or
 * default. The transfer fields of the descriptor, its kind included, are not written here.
 */
#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/json/JsonWriter.h"
#include "core/settings/SettingValues.h"
#include "workspace/viewstate/ViewStateJson.h"
#include "workspace/viewstate/ViewStateTexts.h"

namespace qv {
namespace {

void writeFind(JsonWriter& out, const FindSettings& find) {
  out.key(u"find");
  out.text += u'{';
  // A brace added by hand bypasses the writer's comma state. The flag is set so that no comma
  // precedes the first member, and cleared after the closing brace so that the next outer member
  // gets one.
  out.first = true;
  out.member(u"text", find.text);
  out.boolMemberText(u"regex", find.regex);
  out.boolMemberText(u"matchCase", find.matchCase);
  out.boolMemberText(u"wrap", find.wrap);
  out.boolMemberText(u"structured", find.structured);
  out.text += u'}';
  out.first = false;
}

void writeFile(JsonWriter& out, const FileViewState& file) {
  out.member(u"path", file.path);
  out.memberIfNotEmpty(u"format", file.format);
  if (file.encoding) out.member(u"encoding", encodingSettingName(*file.encoding));
  if (file.refresh) out.member(u"refresh", pollModeText(*file.refresh));
  out.boolMemberText(u"paused", file.paused);
  out.boolMemberText(u"wrap", file.wrap);
  if (file.identity) {
    out.numberMember(u"volume", file.identity->volumeSerial);
    out.member(u"fileId", fileIdHex(*file.identity));
  }
  out.numberMember(u"size", file.size);
  out.numberMember(u"caret", file.caret);
  out.numberMember(u"anchor", file.anchor);
  out.numberMember(u"top", file.top);
  out.numberMember(u"hScroll", file.hScroll);
  if (file.time && file.time->kind != 0) {
    out.member(u"timeKind", timePositionKindName(file.time->kind));
    out.intMember(u"time", file.time->value);
  }
  // With no search text the whole object is omitted, and the find flags go with it.
  if (!file.find.text.empty()) writeFind(out, file.find);
  // 0 (auto) is expressed by absence; 1 gives "on" and any other value "off".
  if (file.series != 0) out.member(u"series", file.series == 1 ? u"on" : u"off");
  if (file.seriesPattern) out.member(u"seriesPattern", *file.seriesPattern);
  if (file.seriesHistory) out.numberMember(u"seriesHistory", *file.seriesHistory);
  if (file.seriesFollowing) out.boolMemberText(u"seriesFollowing", true);
  if (file.seriesManaged) out.boolMemberText(u"seriesManaged", true);
  if (file.pinnedGeneration) out.boolMemberText(u"pinnedGeneration", true);
  if (file.stoppedByLimit) out.boolMemberText(u"stoppedByLimit", true);
}

void writeEvents(JsonWriter& out, const EventLogViewState& events) {
  out.member(u"source", events.source);
  out.member(u"history", historyModeName(events.history.kind));
  out.numberMember(u"count", events.history.count);
  out.intMember(u"since", events.history.since);
  if (events.filter.levels != 0) out.numberMember(u"levels", events.filter.levels);
  out.stringArrayMember(u"providers", events.filter.providers);
  out.memberIfNotEmpty(u"eventIds", events.filter.eventIds);
  out.memberIfNotEmpty(u"text", events.filter.text);
  out.memberIfNotEmpty(u"xpath", events.filter.xpath);
  out.boolMemberText(u"monitor", events.monitor);
  out.boolMemberText(u"paused", events.paused);
  if (events.selectedRecord) out.numberMember(u"selectedRecord", *events.selectedRecord);
}

void writeMetricList(JsonWriter& out, const std::vector<SavedMetric>& metrics) {
  out.key(u"metrics");
  out.text += u'[';
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    if (i > 0) out.text += u',';
    // Spliced in as it stands, with no escaping or check, so each definition must already be one
    // complete JSON value or the whole output breaks.
    out.text += metrics[i].definitionJson;
  }
  out.text += u']';
}

bool writerListsMetric(const std::vector<SavedMetric>& metrics, std::u16string_view key) {
  for (const SavedMetric& metric : metrics)
    if (metric.key == key) return true;
  return false;
}

// Only styles of metrics in the list, each metric once at its first style.
void writeStyles(JsonWriter& out, const MetricStyles& styles, const std::vector<SavedMetric>& metrics) {
  if (styles.overlay) out.boolMemberText(u"overlay", true);
  // These views point into the strings of `styles`, which stays unchanged for the whole call.
  std::vector<std::u16string_view> written;
  // Entries go into a separate writer first, because only after the loop is it known whether any
  // style survived; if none did, `out` gets no "styles" key at all.
  JsonWriter list;
  for (const SavedSeriesStyle& style : styles.styles) {
    if (!writerListsMetric(metrics, style.metric)) continue;
    if (std::find(written.begin(), written.end(), style.metric) != written.end()) continue;
    written.push_back(style.metric);
    list.comma();
    list.text += u'{';
    list.first = true;
    list.member(u"metric", style.metric);
    // The mask drops anything above the low 24 bits, and the padding keeps six digits: 0xFF00A0FF
    // becomes "#00A0FF".
    if (style.color) list.member(u"color", format(u"#{:06X}", *style.color & 0xFFFFFFu));
    list.memberIfNotEmpty(u"alias", style.alias);
    list.text += u'}';
    list.first = false;
  }
  if (written.empty()) return;
  out.key(u"styles");
  out.text += u'[' + list.text + u']';
}

void writeMetrics(JsonWriter& out, const MetricsViewState& metrics) {
  out.member(u"name", metrics.name);
  out.intMember(u"intervalMs", metrics.intervalMs);
  writeMetricList(out, metrics.metrics);
  writeStyles(out, metrics.styles, metrics.metrics);
  if (!metrics.origin.id.empty()) {
    out.key(u"origin");
    out.text += u'{';
    out.first = true;
    out.member(u"id", metrics.origin.id);
    out.boolMemberText(u"builtin", metrics.origin.builtin);
    writeMetricList(out, metrics.origin.metrics);
    // Checked against the origin's own metrics, not the view's, so a style stays here even if the
    // view no longer lists its metric.
    writeStyles(out, metrics.origin.styles, metrics.origin.metrics);
    out.text += u'}';
    out.first = false;
  }
  out.boolMemberText(u"live", metrics.live);
  out.intMember(u"end", metrics.end);
  out.intMember(u"span", metrics.span);
  if (metrics.cursor) out.intMember(u"cursor", *metrics.cursor);
  // Both ends are written together or not at all.
  if (metrics.range) {
    out.intMember(u"rangeFrom", metrics.range->first);
    out.intMember(u"rangeTo", metrics.range->second);
  }
  if (metrics.selected) out.numberMember(u"selected", *metrics.selected);
  out.boolMemberText(u"fit", metrics.fit);
  out.stringArrayMember(u"hidden", metrics.hidden);
}

}  // namespace

void writeViewStateJson(std::u16string& out, const ViewTransferDescriptor& descriptor) {
  JsonWriter writer;
  writer.text = u"{";
  switch (descriptor.kind) {
    case ViewKind::EventLog:
      writeEvents(writer, descriptor.events);
      break;
    case ViewKind::Metrics:
      writeMetrics(writer, descriptor.metrics);
      break;
    // An unknown kind is written as a file, in line with viewKindName, which names it "file".
    default:
      writeFile(writer, descriptor.file);
      break;
  }
  writer.text += u'}';
  // Appends, so whatever the caller has already put in `out` stays in front of the object.
  out += writer.text;
}

}  // namespace qv
