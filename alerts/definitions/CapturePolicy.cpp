/*
 * Reads, checks and writes the list of evidence items kept in an alert. Reading goes in two
 * stages: each entry is first turned into an item with its types and bounds tested, then the whole
 * list passes the same check that a save applies, so a parsed policy is also one that may be
 * saved. Both stages stop at the first problem and return it as a refusal. The writer leaves out
 * empty and zero fields, and the reader gives a missing member that same empty or zero value,
 * which is how the two stay in step.
 */
#include "alerts/definitions/CapturePolicy.h"

#include "alerts/definitions/AlertJson.h"
#include "alerts/definitions/WireNames.h"
#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonWriter.h"
#include "metrics/definition/MetricDefinitionJson.h"

namespace qv {

namespace {

constexpr std::uint32_t kMaxCaptureRecords = 500;
// 60 minutes in milliseconds; checkCaptureItem words this bound as "0 to 60 minutes", so the
// number and that message change together.
constexpr std::int64_t kMaxCaptureWindowMs = 3'600'000;
// Twelve digits fit easily in 64 bits, so a token that passes is judged by its bound and not by
// overflow.
constexpr std::size_t kMaxCaptureNumberDigits = 12;
constexpr std::size_t kMaxCapturePathLength = 32'767;
constexpr std::size_t kMaxCaptureProviders = 8;
constexpr std::size_t kMaxCaptureMetrics = 32;
// A closed list: a member not named here is refused before readCaptureItem looks at it, so a new
// field needs an entry here as well as code in the reader and the writer.
constexpr std::u16string_view kCaptureItemMembers[] = {
    u"kind", u"beforeMs", u"afterMs",   u"path",          u"levels",
    u"set",  u"metrics",  u"providers", u"recordsBefore", u"recordsAfter"};

// The fields of one entry, or the first problem's message with the entry's label.
Checked<CaptureItem> readCaptureItem(const JsonNode& entry, std::u16string_view label) {
  // The label goes in front of each message, which is why the texts passed in begin with ": " or
  // continue from it.
  const auto fail = [&](std::u16string_view text) { return Refusal{format(u"{}{}", label, text)}; };
  if (entry.kind != JsonKind::Object) return fail(u": an object expected");
  // Repeated names are refused here too, so the lookups below have at most one member to find.
  if (auto members = checkJsonMembers(entry, kCaptureItemMembers, label); !members) return members.refusal();
  CaptureItem item;
  // A missing "kind" and one that is not a string both give null here, and end in the same refusal
  // as an unlisted name.
  const JsonNode* kind = jsonTextMember(entry, u"kind");
  const auto kindValue =
      kind != nullptr ? wireValueOf<CaptureKind>(kCaptureKindNames, kind->text) : std::nullopt;
  if (!kindValue) return fail(u": unknown \"kind\"");
  item.kind = *kindValue;
  // Looked up with find, not jsonTextMember, so that a path of the wrong type is refused and does
  // not pass as absent.
  if (const JsonNode* path = JsonNode::find(&entry, u"path")) {
    if (path->kind != JsonKind::String || path->text.size() > kMaxCapturePathLength) {
      return fail(u": \"path\" must be text");
    }
    item.path = path->text;
  }
  // Absent counts as 0, while an empty result means a malformed token or one above the bound. For
  // recordsBefore, no member gives 0, 500 gives 500 and 501 gives nothing.
  const auto numberAtMost = [&](std::u16string_view name,
                                std::uint64_t bound) -> std::optional<std::uint64_t> {
    const JsonNode* member = JsonNode::find(&entry, name);
    if (member == nullptr) return 0;
    const auto value = digitsNumberOf(member, kMaxCaptureNumberDigits);
    if (!value || *value > bound) return std::nullopt;
    return value;
  };
  // Each number is read only if the one before it was good, so a failure travels down the chain:
  // with recordsBefore at 501, after, beforeMs and afterMs are all empty too. Testing afterMs
  // alone therefore covers all four, and the dereferences below rely on that.
  const auto before = numberAtMost(u"recordsBefore", kMaxCaptureRecords);
  const auto after = before ? numberAtMost(u"recordsAfter", kMaxCaptureRecords) : std::nullopt;
  const auto beforeMs = after ? numberAtMost(u"beforeMs", kMaxCaptureWindowMs) : std::nullopt;
  const auto afterMs = beforeMs ? numberAtMost(u"afterMs", kMaxCaptureWindowMs) : std::nullopt;
  if (!afterMs)
    return fail(
        format(u": records are 0 to {}, windows 0 to {} ms", kMaxCaptureRecords, kMaxCaptureWindowMs));
  // The casts lose nothing, since the values are at most 500 and 3,600,000 by now.
  item.recordsBefore = static_cast<std::uint32_t>(*before);
  item.recordsAfter = static_cast<std::uint32_t>(*after);
  item.beforeMs = static_cast<std::int64_t>(*beforeMs);
  item.afterMs = static_cast<std::int64_t>(*afterMs);
  if (const JsonNode* levels = JsonNode::find(&entry, u"levels")) {
    if (levels->kind != JsonKind::Array) return fail(u": \"levels\" must be a list");
    for (const JsonNode& level : levels->children) {
      const auto flag = level.kind == JsonKind::String
                            ? wireValueOf<std::uint8_t>(kCaptureLevelNames, level.text)
                            : std::nullopt;
      if (!flag) {
        return fail(u": unknown level " + (level.kind == JsonKind::String ? u"\"" + level.text + u"\""
                                                                          : std::u16string(u"(not text)")));
      }
      // Flags are combined, so order and repeats do not matter: "error" and "warning" give 4 | 8 =
      // 12. An empty list leaves 0, which stands for all levels.
      item.levels = static_cast<std::uint8_t>(item.levels | *flag);
    }
  }
  if (const JsonNode* providers = JsonNode::find(&entry, u"providers")) {
    if (providers->kind != JsonKind::Array || providers->children.size() > kMaxCaptureProviders) {
      return fail(format(u": \"providers\" is a list of at most {} names", kMaxCaptureProviders));
    }
    for (const JsonNode& provider : providers->children) {
      if (provider.kind != JsonKind::String || provider.text.empty()) return fail(u": a provider is a name");
      item.providers.push_back(provider.text);
    }
  }
  if (const JsonNode* set = JsonNode::find(&entry, u"set")) {
    if (set->kind != JsonKind::String || set->text.empty()) return fail(u": \"set\" is a Metric Set id");
    item.set = set->text;
  }
  if (const JsonNode* metrics = JsonNode::find(&entry, u"metrics")) {
    if (metrics->kind != JsonKind::Array || metrics->children.size() > kMaxCaptureMetrics) {
      return fail(format(u": \"metrics\" is a list of at most {} metric definitions", kMaxCaptureMetrics));
    }
    for (const JsonNode& metric : metrics->children) {
      auto definition = parseMetricDefinition(metric);
      // The metric parser's own message is kept and only gains the label of the capture item.
      if (!definition) return fail(u": " + definition.problem());
      item.metrics.push_back(std::move(*definition));
    }
  }
  return item;
}

// Whether one item may be kept; a refusal is said without its "Evidence n: " label.
Checked<void> checkCaptureItem(const CaptureItem& item) {
  // The bounds are tested again because an item may come from somewhere other than
  // readCaptureItem, and the fields are signed, so a negative window is possible here.
  const auto outsideWindow = [](std::int64_t ms) { return ms < 0 || ms > kMaxCaptureWindowMs; };
  if (outsideWindow(item.beforeMs) || outsideWindow(item.afterMs)) {
    return Refusal{u"a time window is 0 to 60 minutes on each side"};
  }
  // One side is enough: 0 records before and 10 after counts as having records.
  const bool hasRecords = item.recordsBefore != 0 || item.recordsAfter != 0;
  const bool hasWindow = item.beforeMs != 0 || item.afterMs != 0;
  const bool hasMetrics = !item.set.empty() || !item.metrics.empty();
  // Each kind demands the fields it uses and refuses those that belong to the others, so an item
  // does not carry settings that have no effect for its kind.
  switch (item.kind) {
    case CaptureKind::file:
      if (item.recordsBefore > kMaxCaptureRecords || item.recordsAfter > kMaxCaptureRecords) {
        return Refusal{format(u"at most {} records on each side", kMaxCaptureRecords)};
      }
      // A file may have records, a time window or both; its path may stay empty, unlike that of an
      // event log.
      if (!hasRecords && !hasWindow) return Refusal{u"choose records or a time window to keep"};
      if (item.levels != 0 || !item.providers.empty() || hasMetrics) {
        return Refusal{u"a file keeps records - levels, providers and metrics belong to other kinds"};
      }
      break;
    case CaptureKind::eventLog:
      if (item.path.empty())
        return Refusal{u"choose the event log (a channel such as System, or a saved .evtx)"};
      if (hasRecords) return Refusal{u"an event log keeps a time window, not records"};
      if (!hasWindow) return Refusal{u"choose the time window to keep"};
      if (item.providers.size() > kMaxCaptureProviders) {
        return Refusal{format(u"at most {} providers", kMaxCaptureProviders)};
      }
      if (hasMetrics) return Refusal{u"metrics belong to a Metrics item"};
      break;
    case CaptureKind::metrics:
      // A set and single metrics may be given together; one of them is enough.
      if (!hasMetrics) return Refusal{u"choose a Metric Set or metrics"};
      if (item.metrics.size() > kMaxCaptureMetrics)
        return Refusal{format(u"at most {} metrics", kMaxCaptureMetrics)};
      if (hasRecords || !item.path.empty() || item.levels != 0 || !item.providers.empty()) {
        return Refusal{u"metrics keep a time window only"};
      }
      if (!hasWindow) return Refusal{u"choose the time window to keep"};
      break;
  }
  return {};
}

}  // namespace

Checked<std::vector<CaptureItem>> parseCapturePolicy(const JsonNode& value) {
  if (value.kind != JsonKind::Object) return Refusal{u"capture: an object expected"};
  for (const JsonNode& member : value.children) {
    if (member.key != u"items") return Refusal{u"capture: unknown member \"" + member.key + u"\""};
  }
  const JsonNode* list = JsonNode::find(&value, u"items");
  if (list == nullptr || list->kind != JsonKind::Array) return Refusal{u"capture: no \"items\""};
  // The count is tested before any entry is read, so an oversized list costs no parsing and gets
  // the message for files.
  if (list->children.size() > kMaxCaptureItems) {
    return Refusal{format(u"capture: at most {} items", kMaxCaptureItems)};
  }
  std::vector<CaptureItem> items;
  for (std::size_t i = 0; i < list->children.size(); ++i) {
    // Labels count from 1, so the entry at index 0 is reported as "capture item 1".
    auto item = readCaptureItem(list->children[i], format(u"capture item {}", i + 1));
    if (!item) return item.refusal();
    items.push_back(std::move(*item));
  }
  // Catches entries that are well formed but keep nothing: {"kind":"file"} reads without a
  // problem, then is refused here with "Evidence 1: choose records or a time window to keep".
  if (Checked<void> policy = checkCapturePolicy(items); !policy) return policy.refusal();
  return items;
}

// An empty list passes. The count is checked here as well as in the parser, because a save may
// bring a list that was not read from JSON.
Checked<void> checkCapturePolicy(const std::vector<CaptureItem>& items) {
  if (items.size() > kMaxCaptureItems)
    return Refusal{format(u"An alert keeps evidence from at most {} sources", kMaxCaptureItems)};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Checked<void> item = checkCaptureItem(items[i]);
    if (!item) return Refusal{format(u"Evidence {}: {}", i + 1, item.problem())};
  }
  return {};
}

std::u16string_view occurrenceSourceKindName(std::uint8_t kind) {
  // The enumeration has a fixed underlying type, so casting any byte to it is well defined; a 7
  // matches no table entry and takes the fallback name.
  return wireNameOf<CaptureKind>(kCaptureKindNames, static_cast<CaptureKind>(kind), u"metrics");
}

// A file item with 10 records before and none after becomes
// {"items":[{"kind":"file","recordsBefore":10}]}.
std::u16string writeCapturePolicyJson(const std::vector<CaptureItem>& items) {
  JsonWriter out;
  out.text = u"{\"items\":[";
  for (const CaptureItem& item : items) {
    out.comma();
    out.text += u'{';
    // One flag serves both nesting levels. It is set for the first member of the new object and
    // cleared after the closing brace, so that the next item is separated from this one; without
    // the two assignments commas would be misplaced.
    out.first = true;
    out.member(u"kind", occurrenceSourceKindName(static_cast<std::uint8_t>(item.kind)));
    out.memberIfNotEmpty(u"path", item.path);
    if (item.recordsBefore != 0) out.numberMember(u"recordsBefore", item.recordsBefore);
    if (item.recordsAfter != 0) out.numberMember(u"recordsAfter", item.recordsAfter);
    if (item.beforeMs != 0) out.intMember(u"beforeMs", item.beforeMs);
    if (item.afterMs != 0) out.intMember(u"afterMs", item.afterMs);
    if (item.levels != 0) {
      std::vector<std::u16string> names;
      // Walking the table and not the bits gives a fixed order whatever order the file had: 12 is
      // written as "error", "warning".
      for (const auto& level : kCaptureLevelNames) {
        if ((item.levels & level.value) != 0) names.emplace_back(level.name);
      }
      out.stringArrayMember(u"levels", names);
    }
    out.stringArrayMember(u"providers", item.providers);
    out.memberIfNotEmpty(u"set", item.set);
    if (!item.metrics.empty()) {
      out.key(u"metrics");
      out.text += u'[';
      for (std::size_t m = 0; m < item.metrics.size(); ++m) {
        // The definitions arrive as finished JSON text, so the commas between them are placed by
        // index and not through the writer's flag.
        if (m > 0) out.text += u',';
        out.text += metricDefinitionJson(item.metrics[m]);
      }
      out.text += u']';
    }
    out.text += u'}';
    out.first = false;
  }
  out.text += u"]}";
  // The text is a member of a local object, so without the explicit move the return would copy it.
  return std::move(out.text);
}

}  // namespace qv
