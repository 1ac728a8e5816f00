/*
 * Reads and writes the text of the metric sets file. Reading accepts two layouts, told apart by
 * the member that holds the version, while writing gives only the newer one. The reader goes from
 * the file to its sets, then to their metrics and styles, and the first fault ends the whole read,
 * so a caller gets every set or a refusal. The writer leaves out what the reader would refuse or
 * does not need, such as built-in sets and styles of metrics outside the set.
 */
#include "metrics/sets/MetricSetsJson.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonEscape.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/styles/SeriesColors.h"

namespace qv {
namespace {

// The first layout calls its version member "version" and knows no description, overlay or styles.
// Adding a member to the newer layout means extending the matching list here as well as the reader
// and the writer.
constexpr std::array<std::u16string_view, 2> kFirstTopMembers = {u"version", u"sets"};
constexpr std::array<std::u16string_view, 2> kTopMembers = {u"schemaVersion", u"sets"};
constexpr std::array<std::u16string_view, 3> kFirstSetMembers = {u"id", u"name", u"metrics"};
constexpr std::array<std::u16string_view, 6> kSetMembers = {u"id",      u"name",    u"description",
                                                            u"metrics", u"overlay", u"styles"};
constexpr std::array<std::u16string_view, 3> kStyleMembers = {u"metric", u"color", u"alias"};
// This bounds the raw id and name. A name must also pass checkMetricSetName, whose limit of 120
// characters is tighter.
constexpr std::size_t kMaxSetText = 1024;

// Holds the faults of one read. The read methods return false at the first fault and their callers
// pass that straight up, so nothing after it is looked at.
struct SetsReader {
  json::FieldFaults faults;

  bool fail(std::u16string message) { return faults.noteFirstFieldError(std::move(message)); }

  // A missing member and one that is not text both give null, which lets the caller cover the two
  // cases with one message.
  const JsonNode* textMember(const JsonNode& node, std::u16string_view name) {
    const JsonNode* member = JsonNode::member(node, name);
    return member != nullptr && member->kind == JsonKind::String ? member : nullptr;
  }

  // The set's metrics must have been read before this, because each style is matched against their
  // keys.
  bool readStyles(const JsonNode& list, const std::u16string& context, MetricSet& set) {
    if (list.kind != JsonKind::Array || list.children.size() > kMaxMetricsPerList)
      return fail(context + u": \"styles\" must be a list (one per metric at most)");
    std::vector<std::u16string> styled;
    for (std::size_t k = 0; k < list.children.size(); ++k) {
      const JsonNode& entry = list.children[k];
      // Positions count from 1 in messages: the first style of the second set is "set 2, style 1".
      const std::u16string styleContext = format(u"{}, style {}", context, k + 1);
      if (entry.kind != JsonKind::Object) return fail(styleContext + u": a style is an object");
      if (!faults.pass(json::checkObjectMembers(entry, kStyleMembers, styleContext))) return false;
      const JsonNode* metric = textMember(entry, u"metric");
      const JsonNode* colorNode = JsonNode::member(entry, u"color");
      const JsonNode* aliasNode = JsonNode::member(entry, u"alias");
      // A style needs its metric and at least one of the two settings. A member that is present
      // with the wrong kind is refused here, not ignored, so the code below can use the text of
      // both nodes.
      if (metric == nullptr || (colorNode == nullptr && aliasNode == nullptr) ||
          (colorNode != nullptr && colorNode->kind != JsonKind::String) ||
          (aliasNode != nullptr && aliasNode->kind != JsonKind::String))
        return fail(styleContext + u": \"metric\" and a \"color\" or an \"alias\" (text) are required");
      const bool known = std::any_of(set.metrics.begin(), set.metrics.end(),
                                     [&](const MetricDefinition& m) { return m.key == metric->text; });
      if (!known) return fail(styleContext + u": \"" + metric->text + u"\" is not a metric of this set");
      SeriesStyle style;
      if (colorNode != nullptr) {
        const std::optional<std::uint32_t> color = parseColorHex(colorNode->text);
        if (!color) return fail(styleContext + u": \"" + colorNode->text + u"\" is not a colour (#RRGGBB)");
        style.color = *color;
        style.hasColor = true;
      }
      if (aliasNode != nullptr) {
        const std::u16string& alias = aliasNode->text;
        const bool control = std::any_of(alias.begin(), alias.end(), [](char16_t c) { return c < u' '; });
        if (alias.empty() || alias.size() > kSeriesAliasMaxLength || control)
          return fail(format(u"{}: an alias has 1 to {} characters, no control characters", styleContext,
                             kSeriesAliasMaxLength));
        style.alias = alias;
      }
      // Without this test a second entry for the same metric would be handed to set() after the
      // first, and the file's order would decide the outcome.
      if (std::find(styled.begin(), styled.end(), metric->text) != styled.end())
        return fail(styleContext + u": the metric has a style already");
      styled.push_back(metric->text);
      set.styles.set(metric->text, std::move(style));
    }
    return true;
  }

  // The set is built in a local and appended only after every check has passed, so `sets` holds
  // complete sets alone, and the id test compares against those read earlier.
  bool readSet(const JsonNode& node, std::size_t index, bool firstVersion, std::vector<MetricSet>& sets) {
    const std::u16string context = format(u"set {}", index + 1);
    if (node.kind != JsonKind::Object) return fail(context + u": a set is an object");
    // The two arrays differ in length and so in type; the explicit spans give both branches of the
    // conditional one common type.
    if (!faults.pass(json::checkObjectMembers(node,
                                              firstVersion
                                                  ? std::span<const std::u16string_view>(kFirstSetMembers)
                                                  : std::span<const std::u16string_view>(kSetMembers),
                                              context)))
      return false;
    const JsonNode* id = textMember(node, u"id");
    const JsonNode* name = textMember(node, u"name");
    if (id == nullptr || id->text.empty() || id->text.size() > kMaxSetText)
      return fail(context + u": \"id\" must be a text of 1 to 1024 characters");
    if (name == nullptr || name->text.empty() || name->text.size() > kMaxSetText)
      return fail(context + u": \"name\" must be a text of 1 to 1024 characters");
    MetricSet set;
    set.id = id->text;
    set.name = name->text;
    if (const JsonNode* description = JsonNode::member(node, u"description")) {
      if (description->kind != JsonKind::String) return fail(context + u": \"description\" must be text");
      set.description = description->text;
    }
    if (const Checked<void> named = checkMetricSetName(set.name); !named)
      return fail(context + u": " + named.problem());
    if (set.description.size() > kMaxSetDescription) return fail(context + u": the description is too long");
    // The store looks up built-in sets first, so a user's set with such an id could be hidden
    // behind one of them and never be found or changed.
    if (set.id.starts_with(u"builtin:")) return fail(context + u": the id \"" + set.id + u"\" is reserved");
    if (std::any_of(sets.begin(), sets.end(), [&](const MetricSet& earlier) { return earlier.id == set.id; }))
      return fail(context + u": the id \"" + set.id + u"\" appears twice");
    const JsonNode* metrics = JsonNode::member(node, u"metrics");
    if (metrics == nullptr || metrics->kind != JsonKind::Array)
      return fail(context + u": no \"metrics\" list");
    if (metrics->children.size() > kMaxMetricsPerList)
      return fail(format(u"{}: more than {} metrics", context, kMaxMetricsPerList));
    for (std::size_t m = 0; m < metrics->children.size(); ++m) {
      const std::u16string metricContext = format(u"{}, metric {}", context, m + 1);
      std::optional<MetricDefinition> metric =
          faults.take(readMetricDefinition(metrics->children[m], metricContext));
      if (!metric) return false;
      // Styles refer to metrics by key, so two metrics with one key could not be told apart.
      if (std::any_of(set.metrics.begin(), set.metrics.end(),
                      [&](const MetricDefinition& earlier) { return earlier.key == metric->key; }))
        return fail(metricContext + u": listed twice");
      set.metrics.push_back(std::move(*metric));
    }
    if (const JsonNode* overlay = JsonNode::member(node, u"overlay")) {
      if (overlay->kind != JsonKind::Boolean) return fail(context + u": \"overlay\" must be true or false");
      // A boolean node carries its value as text. When the member is missing, the set keeps its
      // default.
      set.styles.overlay = overlay->text == u"true";
    }
    if (const JsonNode* styles = JsonNode::member(node, u"styles");
        styles != nullptr && !readStyles(*styles, context, set))
      return false;
    sets.push_back(std::move(set));
    return true;
  }

  // The mere presence of "version" selects the first layout: {"version":1,"sets":[]} is read by
  // the old member lists, and {"schemaVersion":2,"sets":[]} by the new ones. Both give an empty
  // list of sets, which is valid.
  bool read(std::u16string_view text, std::vector<MetricSet>& sets) {
    const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
    if (!parsed.node) return fail(u"not JSON: " + parsed.error);
    const JsonNode& top = *parsed.node;
    if (top.kind != JsonKind::Object) return fail(u"metric sets: the file holds no object");
    const JsonNode* first = JsonNode::member(top, u"version");
    const bool firstVersion = first != nullptr;
    if (!faults.pass(json::checkObjectMembers(top,
                                              firstVersion
                                                  ? std::span<const std::u16string_view>(kFirstTopMembers)
                                                  : std::span<const std::u16string_view>(kTopMembers),
                                              u"metric sets")))
      return false;
    const JsonNode* version = firstVersion ? first : JsonNode::member(top, u"schemaVersion");
    const std::u16string_view wanted = firstVersion ? u"1" : u"2";
    // The version is compared as text, not as a number, and has to match the layout: "version"
    // goes with 1 alone and "schemaVersion" with 2 alone.
    if (version == nullptr || version->kind != JsonKind::Number || version->text != wanted)
      return fail(format(u"metric sets: schema version {} is not supported (written by a newer Varnek?)",
                         version != nullptr ? version->text : std::u16string(u"(none)")));
    const JsonNode* list = JsonNode::member(top, u"sets");
    if (list == nullptr || list->kind != JsonKind::Array) return fail(u"metric sets: no \"sets\" list");
    if (list->children.size() > kMaxMetricSets)
      return fail(format(u"metric sets: more than {} sets", kMaxMetricSets));
    for (std::size_t i = 0; i < list->children.size(); ++i)
      if (!readSet(list->children[i], i, firstVersion, sets)) return false;
    return true;
  }
};

// The name is written without escaping, so it must be a plain literal; only the value goes through
// the JSON escaping. Commas between members are up to the caller.
void appendMember(std::string& out, const char* name, std::u16string_view text) {
  out += '"';
  out += name;
  out += "\":";
  appendJsonString(out, text);
}

}  // namespace

// Sets read before a fault are dropped with the local list, so a refusal never comes with a
// partial result.
Checked<std::vector<MetricSet>> parseMetricSets(std::u16string_view text) {
  SetsReader reader;
  std::vector<MetricSet> sets;
  if (!reader.read(text, sets)) return reader.faults.refusal();
  return sets;
}

// The text is put together as UTF-8 and converted once at the end. With nothing to write it is
// {"schemaVersion":2,"sets":[]} and a line break.
std::u16string metricSetsJson(const std::vector<MetricSet>& sets) {
  std::string out = "{\"schemaVersion\":2,\"sets\":[";
  bool firstSet = true;
  for (const MetricSet& set : sets) {
    if (set.builtin) continue;
    // A flag is used in place of the index because skipped built-in sets would otherwise leave a
    // leading comma.
    out += firstSet ? "\n" : ",\n";
    firstSet = false;
    out += '{';
    appendMember(out, "id", set.id);
    out += ',';
    appendMember(out, "name", set.name);
    if (!set.description.empty()) {
      out += ',';
      appendMember(out, "description", set.description);
    }
    out += ",\"metrics\":[";
    for (std::size_t i = 0; i < set.metrics.size(); ++i) {
      out += i == 0 ? "\n  " : ",\n  ";
      out += utf16ToUtf8(metricDefinitionJson(set.metrics[i]));
    }
    out += ']';
    // Only true is written; for false the member is left out and the reader falls back on the
    // default.
    if (set.styles.overlay) out += ",\"overlay\":true";
    bool firstStyle = true;
    for (const SeriesStyleEntry& entry : set.styles.entries()) {
      const bool ofSet = std::any_of(set.metrics.begin(), set.metrics.end(),
                                     [&](const MetricDefinition& m) { return m.key == entry.key; });
      // readStyles refuses a style whose metric is not in the set, or one without colour and
      // alias, and that would make the whole file unreadable on the next load.
      if (entry.style.empty() || !ofSet) continue;
      // The list is opened by the first style that is really written. With two of them the first
      // adds the member name, the bracket and a brace, and the second only a comma and a brace.
      out += firstStyle ? ",\"styles\":[\n  {" : ",\n  {";
      firstStyle = false;
      appendMember(out, "metric", entry.key);
      if (entry.style.hasColor) {
        out += ',';
        appendMember(out, "color", colorHexText(entry.style.color));
      }
      if (!entry.style.alias.empty()) {
        out += ',';
        appendMember(out, "alias", entry.style.alias);
      }
      out += '}';
    }
    // The bracket is closed only if a style opened it, so a set without styles gets no "styles"
    // member.
    if (!firstStyle) out += ']';
    out += '}';
  }
  out += "]}\n";
  return utf8ToUtf16(out);
}

}  // namespace qv
