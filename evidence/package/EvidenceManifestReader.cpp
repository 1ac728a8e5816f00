#include <array>
#include <functional>
#include <unordered_set>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/text/Utf.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/ManifestLimits.h"
#include "evidence/zip/ZipNames.h"

namespace qv {
namespace {

using Names = std::span<const std::u16string_view>;

constexpr std::u16string_view kScopeArtifact = u"scope/sources.jsonl";
constexpr std::size_t kMaxLimitations = 200;
constexpr std::size_t kMaxReasons = 1000;
constexpr std::size_t kMaxRules = 1000;
constexpr std::size_t kMaxMetrics = 256;
constexpr std::size_t kMaxRanges = 10'000;
constexpr std::size_t kMaxHits = 5000;
constexpr std::size_t kMaxArtifacts = 10'000;
constexpr std::uint64_t kMaxInventoryEntries = 100'000;

constexpr std::array<std::u16string_view, 21> kSchema1Members{
    u"kind",      u"schemaVersion", u"packageId",  u"createdUtc", u"createdBy", u"origin",
    u"product",   u"note",          u"reason",     u"search",     u"context",   u"timeRange",
    u"hashes",    u"redaction",     u"sources",    u"hits",       u"artifacts", u"linkedIncident",
    u"shareable", u"derivedFrom",   u"limitations"};
constexpr std::array<std::u16string_view, 28> kSourceMembers{u"index",          u"scopeEntry",
                                                             u"kind",           u"role",
                                                             u"name",           u"path",
                                                             u"fileId",         u"generation",
                                                             u"formatId",       u"encoding",
                                                             u"sourceId",       u"series",
                                                             u"storage",        u"archiveFormat",
                                                             u"entry",          u"lengthAtCapture",
                                                             u"storedEncoding", u"exactSourceBytes",
                                                             u"state",          u"records",
                                                             u"events",         u"samples",
                                                             u"from",           u"to",
                                                             u"notes",          u"metricSet",
                                                             u"metrics",        u"ranges"};
constexpr std::array<std::u16string_view, 9> kRangeMembers{u"sourceStart",    u"sourceEnd", u"artifactOffset",
                                                           u"artifactLength", u"records",   u"lines",
                                                           u"firstLine",      u"firstTime", u"lastTime"};
constexpr std::array<std::u16string_view, 11> kHitMembers{
    u"source",     u"resultIndex", u"kind",  u"recordId", u"recordStart", u"lineStart",
    u"matchBegin", u"matchEnd",    u"range", u"line",     u"time"};
constexpr std::array<std::u16string_view, 10> kArtifactMembers{
    u"path",           u"role",           u"source",   u"bytes",        u"sha256",
    u"storedEncoding", u"sourceEncoding", u"redacted", u"replacements", u"exactSourceBytes"};

bool isLowerHex(std::u16string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (const char16_t c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

bool isHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The id text form: 16 hex digits, "-", 32 hex digits.
bool isManifestFileId(std::u16string_view text) {
  if (text.size() != 49 || text[16] != u'-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 16 && !isHex(text[i])) return false;
  }
  return true;
}

bool isInvestigationId(std::u16string_view text) {
  return text.size() == 20 && text.starts_with(u"inv-") && isLowerHex(text.substr(4), 16);
}

class ManifestReader {
 public:
  explicit ManifestReader(EvidenceManifest& m) : m_(m) {}

  // The first defect's sentence; empty when the manifest reads.
  std::u16string read(const JsonNode& root);
  bool unsupported = false;

 private:
  bool fail(std::u16string sentence) {
    if (error_.empty()) error_ = std::move(sentence);
    return false;
  }
  bool ok() const { return error_.empty(); }
  // Runs `body` with a fresh error, prefixing its sentence with the object's name.
  bool nested(std::u16string_view prefix, const std::function<bool(std::u16string&)>& body) {
    std::u16string local;
    if (body(local) && local.empty()) return true;
    // An element's own object ("range: ", "metric: ") names it more closely than its container.
    for (const std::u16string_view inner :
         {prefix, std::u16string_view(u"range"), std::u16string_view(u"metric")}) {
      if (local.starts_with(std::u16string(inner) + u": ")) return fail(std::move(local));
    }
    return fail(std::u16string(prefix) + u": " + local);
  }
  bool members(const JsonNode& node, Names allowed, std::u16string_view context, std::u16string& error) {
    return json::checkMembers(node, allowed, context, error);
  }
  // A list member with its limit; null when absent.
  std::optional<const JsonNode*> list(const JsonNode& object, std::u16string_view name, std::size_t limit) {
    const JsonNode* node = JsonNode::member(object, name);
    if (node == nullptr) return nullptr;
    if (node->kind != JsonKind::Array || node->children.size() > limit) {
      fail(format(u"\"{}\" must be a list of at most {}", name, limit));
      return std::nullopt;
    }
    return node;
  }

  bool readHeader(const JsonNode& root);
  bool readSmallObjects(const JsonNode& root);
  bool readCompleteness(const JsonNode& root);
  bool readScope(const JsonNode& root);
  bool readSources(const JsonNode& root);
  bool readSource(const JsonNode& node, ManifestSource& s, std::u16string& e);
  bool readRange(const JsonNode& node, ManifestRange& r, std::u16string& e);
  bool readHit(const JsonNode& node, ManifestHit& h, std::u16string& e);
  bool readArtifact(const JsonNode& node, ManifestArtifact& a, std::u16string& e);
  bool readTime(const JsonNode& object, std::u16string_view name, RecordTime& time, std::u16string& e);

  EvidenceManifest& m_;
  std::u16string error_;
};

bool ManifestReader::readTime(const JsonNode& object, std::u16string_view name, RecordTime& time,
                              std::u16string& e) {
  const JsonNode* node = JsonNode::member(object, name);
  if (node == nullptr) return true;
  static constexpr std::array<std::u16string_view, 3> kTimeMembers{u"text", u"kind", u"ticks"};
  if (!members(*node, kTimeMembers, name, e)) return false;
  std::u16string text;
  std::u16string kind;
  std::int64_t ticks = 0;
  if (!requireJsonText(*node, u"text", text, e) || !requireJsonText(*node, u"kind", kind, e, true) ||
      !json::readWholeNumberMember(*node, u"ticks", ticks, e)) {
    return false;
  }
  if (kind == u"none")
    time = {};
  else if (kind == u"utc")
    time = {TimeKind::instant, ticks};
  else if (kind == u"local")
    time = {TimeKind::local, ticks};
  else if (kind == u"timeOfDay")
    time = {TimeKind::timeOfDay, ticks};
  else {
    e = u"unknown time kind \"" + kind + u"\"";
    return false;
  }
  return true;
}

bool ManifestReader::readHeader(const JsonNode& root) {
  std::u16string kind;
  std::uint64_t schema = 0;
  if (!requireJsonText(root, u"kind", kind, error_, true) ||
      !readJsonIntegerField(root, u"schemaVersion", schema, error_, true)) {
    return false;
  }
  if (kind != kEvidenceManifestKind)
    return fail(u"not an evidence package manifest (kind \"" + kind + u"\")");
  if (schema == 0) return fail(format(u"manifest schema version {} is not known", schema));
  if (schema > kNewestManifestSchema) {
    unsupported = true;
    return fail(
        format(u"manifest schema version {} was written by a newer Varnek (this one reads up to {}) - the "
               u"package is left as it is",
               schema, kNewestManifestSchema));
  }
  m_.schemaVersion = static_cast<std::uint32_t>(schema);
  std::vector<std::u16string_view> allowed(kSchema1Members.begin(), kSchema1Members.end());
  if (schema >= 2) allowed.insert(allowed.end(), {u"completeness", u"scope"});
  if (schema >= 3) allowed.push_back(u"investigation");
  if (!members(root, allowed, u"manifest", error_)) return false;
  std::u16string hashes;
  if (!requireJsonText(root, u"packageId", m_.packageId, error_, true) ||
      !readJsonUtcTimeField(root, u"createdUtc", m_.created, error_) ||
      !requireJsonText(root, u"note", m_.note, error_) ||
      !requireJsonText(root, u"reason", m_.reason, error_) ||
      !requireJsonText(root, u"linkedIncident", m_.linkedIncident, error_) ||
      !readJsonBoolField(root, u"shareable", m_.shareable, error_) ||
      !readJsonTextListField(root, u"limitations", m_.limitations, error_, kMaxLimitations)) {
    return false;
  }
  if (!isEvidencePackageId(m_.packageId)) return fail(u"\"packageId\" is not an evidence package id");
  return true;
}

bool ManifestReader::readSmallObjects(const JsonNode& root) {
  const auto textObject = [&](std::u16string_view name,
                              std::initializer_list<std::pair<std::u16string_view, std::u16string*>> fields) {
    const JsonNode* node = JsonNode::member(root, name);
    if (node == nullptr) return true;
    std::vector<std::u16string_view> allowed;
    for (const auto& field : fields) allowed.push_back(field.first);
    return nested(name, [&](std::u16string& e) {
      if (!members(*node, allowed, name, e)) return false;
      for (const auto& [key, value] : fields) {
        if (!requireJsonText(*node, key, *value, e)) return false;
      }
      return true;
    });
  };
  std::u16string productName;
  if (!textObject(u"createdBy", {{u"requestedBy", &m_.createdBy.requestedBy},
                                 {u"via", &m_.createdBy.via},
                                 {u"client", &m_.createdBy.client}}) ||
      !textObject(u"origin", {{u"nodeId", &m_.origin.nodeId}, {u"instanceId", &m_.origin.instanceId}}) ||
      !textObject(
          u"product",
          {{u"name", &productName}, {u"version", &m_.product.version}, {u"commit", &m_.product.commit}})) {
    return false;
  }
  if (m_.schemaVersion == 3) {
    const JsonNode* node = JsonNode::member(root, u"investigation");
    if (node == nullptr) return fail(u"\"investigation\" is required in schema 3");
    auto& inv = m_.investigation;
    inv.present = true;
    const bool read = nested(u"investigation", [&](std::u16string& e) {
      static constexpr std::array<std::u16string_view, 4> kAllowed{u"id", u"origin", u"accessPolicy",
                                                                   u"activityEmbedded"};
      return members(*node, kAllowed, u"investigation", e) &&
             requireJsonText(*node, u"id", inv.id, e, true) &&
             requireJsonText(*node, u"origin", inv.origin, e) &&
             requireJsonText(*node, u"accessPolicy", inv.accessPolicy, e) &&
             readJsonBoolField(*node, u"activityEmbedded", inv.activityEmbedded, e);
    });
    if (!read) return false;
    if (!isInvestigationId(inv.id)) return fail(u"investigation: \"id\" is not an AI investigation id");
  }
  if (const JsonNode* node = JsonNode::member(root, u"search")) {
    const bool read = nested(u"search", [&](std::u16string& e) {
      static constexpr std::array<std::u16string_view, 3> kAllowed{u"searchId", u"query", u"definition"};
      if (!members(*node, kAllowed, u"search", e) ||
          !readJsonIntegerField(*node, u"searchId", m_.search.searchId, e) ||
          !requireJsonText(*node, u"query", m_.search.query, e)) {
        return false;
      }
      if (const JsonNode* definition = JsonNode::member(*node, u"definition")) {
        m_.search.definition = JsonNode::toText(*definition);
      }
      return true;
    });
    if (!read) return false;
  }
  if (const JsonNode* node = JsonNode::member(root, u"context")) {
    auto& c = m_.context;
    const bool read = nested(u"context", [&](std::u16string& e) {
      static constexpr std::array<std::u16string_view, 5> kAllowed{
          u"recordsBefore", u"recordsAfter", u"timeBeforeMs", u"timeAfterMs", u"parsedRecords"};
      return members(*node, kAllowed, u"context", e) &&
             readJsonInt32Member(*node, u"recordsBefore", c.recordsBefore, e) &&
             readJsonInt32Member(*node, u"recordsAfter", c.recordsAfter, e) &&
             json::readWholeNumberMember(*node, u"timeBeforeMs", c.timeBeforeMs, e) &&
             json::readWholeNumberMember(*node, u"timeAfterMs", c.timeAfterMs, e) &&
             readJsonBoolField(*node, u"parsedRecords", c.parsedRecords, e);
    });
    if (!read) return false;
  }
  if (const JsonNode* node = JsonNode::member(root, u"timeRange")) {
    auto& t = m_.timeRange;
    const bool read = nested(u"timeRange", [&](std::u16string& e) {
      static constexpr std::array<std::u16string_view, 3> kAllowed{u"from", u"to", u"note"};
      return members(*node, kAllowed, u"timeRange", e) && readJsonUtcTimeField(*node, u"from", t.from, e) &&
             readJsonUtcTimeField(*node, u"to", t.to, e) && requireJsonText(*node, u"note", t.note, e);
    });
    if (!read) return false;
  }
  if (const JsonNode* node = JsonNode::member(root, u"redaction")) {
    auto& r = m_.redaction;
    const bool read = nested(u"redaction", [&](std::u16string& e) {
      static constexpr std::array<std::u16string_view, 5> kAllowed{u"applied", u"profile", u"replacements",
                                                                   u"linesWithheld", u"rules"};
      if (!members(*node, kAllowed, u"redaction", e) || !readJsonBoolField(*node, u"applied", r.applied, e) ||
          !requireJsonText(*node, u"profile", r.profile, e) ||
          !readJsonIntegerField(*node, u"replacements", r.replacements, e) ||
          !readJsonIntegerField(*node, u"linesWithheld", r.linesWithheld, e)) {
        return false;
      }
      const JsonNode* rules = JsonNode::member(*node, u"rules");
      if (rules == nullptr) return true;
      if (rules->kind != JsonKind::Array || rules->children.size() > kMaxRules) {
        e = u"\"rules\" must be a list";
        return false;
      }
      for (const JsonNode& element : rules->children) {
        RedactionTally tally;
        std::u16string ruleError;
        static constexpr std::array<std::u16string_view, 6> kRule{
            u"id", u"name", u"version", u"builtin", u"replacements", u"linesWithheld"};
        if (!members(element, kRule, u"rule", ruleError) ||
            !requireJsonText(element, u"id", tally.id, ruleError, true) ||
            !requireJsonText(element, u"name", tally.name, ruleError) ||
            !readJsonInt32Member(element, u"version", tally.version, ruleError) ||
            !readJsonBoolField(element, u"builtin", tally.builtin, ruleError) ||
            !readJsonIntegerField(element, u"replacements", tally.replacements, ruleError) ||
            !readJsonIntegerField(element, u"linesWithheld", tally.linesWithheld, ruleError)) {
          e = ruleError.starts_with(u"rule: ") ? ruleError : u"rule: " + ruleError;
          return false;
        }
        r.rules.push_back(std::move(tally));
      }
      return true;
    });
    if (!read) return false;
  }
  return true;
}

bool ManifestReader::readCompleteness(const JsonNode& root) {
  const JsonNode* node = JsonNode::member(root, u"completeness");
  if (node == nullptr) return fail(u"\"completeness\" is required in schema 2");
  auto& c = m_.completeness;
  std::u16string state;
  const bool read = nested(u"completeness", [&](std::u16string& e) {
    static constexpr std::array<std::u16string_view, 2> kAllowed{u"state", u"reasons"};
    return members(*node, kAllowed, u"completeness", e) && requireJsonText(*node, u"state", state, e, true) &&
           readJsonTextListField(*node, u"reasons", c.reasons, e, kMaxReasons);
  });
  if (!read) return false;
  if (state != u"complete" && state != u"partial")
    return fail(u"completeness: \"state\" is complete or partial");
  c.established = true;
  c.complete = state == u"complete";
  if (c.complete != c.reasons.empty()) {
    return fail(u"completeness: a partial package names its reasons, a complete one has none");
  }
  return true;
}

bool ManifestReader::readScope(const JsonNode& root) {
  const JsonNode* node = JsonNode::member(root, u"scope");
  if (node == nullptr) return true;
  auto& s = m_.scope;
  s.present = true;
  std::u16string artifact;
  const bool read = nested(u"scope", [&](std::u16string& e) {
    static constexpr std::array<std::u16string_view, 7> kAllowed{
        u"artifact", u"inventory", u"search", u"sources", u"kinds", u"matches", u"matchesExact"};
    return members(*node, kAllowed, u"scope", e) && requireJsonText(*node, u"artifact", artifact, e, true) &&
           requireJsonText(*node, u"inventory", s.inventory, e, true) &&
           readJsonIntegerField(*node, u"matches", s.counts.matches, e, true) &&
           readJsonBoolField(*node, u"matchesExact", s.counts.matchesExact, e);
  });
  if (!read) return false;
  if (artifact != kScopeArtifact)
    return fail(u"scope: \"artifact\" is not " + std::u16string(kScopeArtifact));
  s.artifact = toUtf8(artifact);
  if (s.inventory != u"complete" && s.inventory != u"results" && s.inventory != u"cut") {
    return fail(u"scope: unknown \"inventory\" \"" + s.inventory + u"\"");
  }
  const JsonNode* sources = JsonNode::member(*node, u"sources");
  const JsonNode* kinds = JsonNode::member(*node, u"kinds");
  if (sources == nullptr || kinds == nullptr) return fail(u"scope: \"sources\" and \"kinds\" are required");
  auto& c = s.counts;
  const std::pair<std::u16string_view, std::uint64_t*> sourceCounts[] = {
      {u"entries", &c.entries}, {u"searched", &c.searched},       {u"incomplete", &c.incomplete},
      {u"failed", &c.failed},   {u"skipped", &c.skipped},         {u"excluded", &c.excluded},
      {u"notRead", &c.notRead}, {u"withMatches", &c.withMatches}, {u"evidenceSources", &c.evidenceSources}};
  const std::pair<std::u16string_view, std::uint64_t*> kindCounts[] = {
      {u"file", &c.file},       {u"compressed", &c.compressed}, {u"archiveEntry", &c.archiveEntry},
      {u"archive", &c.archive}, {u"folder", &c.folder},         {u"eventLog", &c.eventLog}};
  const auto counts = [&](const JsonNode& object, std::u16string_view name, auto& fields) {
    std::vector<std::u16string_view> allowed;
    for (const auto& field : fields) allowed.push_back(field.first);
    return nested(name, [&](std::u16string& e) {
      if (!members(object, allowed, name, e)) return false;
      for (const auto& [key, value] : fields) {
        if (!readJsonIntegerField(object, key, *value, e, true)) return false;
      }
      return true;
    });
  };
  if (!counts(*sources, u"scope sources", sourceCounts) || !counts(*kinds, u"scope kinds", kindCounts))
    return false;
  if (const JsonNode* search = JsonNode::member(*node, u"search")) {
    const bool searchRead = nested(u"scope search", [&](std::u16string& e) {
      static constexpr std::array<std::u16string_view, 5> kAllowed{u"state", u"message", u"matches",
                                                                   u"stored", u"truncated"};
      return members(*search, kAllowed, u"scope search", e) &&
             requireJsonText(*search, u"state", s.searchState, e) &&
             requireJsonText(*search, u"message", s.message, e) &&
             readJsonIntegerField(*search, u"matches", s.matches, e) &&
             readJsonIntegerField(*search, u"stored", s.stored, e) &&
             readJsonBoolField(*search, u"truncated", s.truncated, e);
    });
    if (!searchRead) return false;
  }
  if (c.entries > kMaxInventoryEntries) return fail(u"scope: more entries than an inventory holds");
  return true;
}

bool ManifestReader::readRange(const JsonNode& node, ManifestRange& r, std::u16string& e) {
  if (!members(node, kRangeMembers, u"range", e) ||
      !readJsonIntegerField(node, u"sourceStart", r.sourceStart, e, true) ||
      !readJsonIntegerField(node, u"sourceEnd", r.sourceEnd, e, true) ||
      !readJsonIntegerField(node, u"artifactOffset", r.artifactOffset, e, true) ||
      !readJsonIntegerField(node, u"artifactLength", r.artifactLength, e, true) ||
      !readJsonInt32Member(node, u"records", r.records, e) ||
      !readJsonInt32Member(node, u"lines", r.lines, e) ||
      !readJsonIntegerField(node, u"firstLine", r.firstLine, e) ||
      !readTime(node, u"firstTime", r.firstTime, e) || !readTime(node, u"lastTime", r.lastTime, e)) {
    return false;
  }
  if (r.sourceEnd < r.sourceStart) {
    e = u"it ends before it starts";
    return false;
  }
  return true;
}

bool ManifestReader::readSource(const JsonNode& node, ManifestSource& s, std::u16string& e) {
  std::vector<std::u16string_view> allowed(kSourceMembers.begin(), kSourceMembers.end());
  if (m_.schemaVersion < 2) std::erase(allowed, u"scopeEntry");
  std::u16string kind;
  if (!members(node, allowed, u"source", e) || !readJsonInt32Member(node, u"index", s.index, e, true) ||
      !readJsonIntegerField(node, u"scopeEntry", s.scopeEntry, e) ||
      !requireJsonText(node, u"kind", kind, e, true) || !requireJsonText(node, u"role", s.role, e) ||
      !requireJsonText(node, u"name", s.name, e, true)) {
    return false;
  }
  if (kind == u"file")
    s.kind = ManifestSourceKind::file;
  else if (kind == u"eventlog")
    s.kind = ManifestSourceKind::eventLog;
  else if (kind == u"metrics")
    s.kind = ManifestSourceKind::metrics;
  else {
    e = u"unknown kind \"" + kind + u"\"";
    return false;
  }
  const std::pair<std::u16string_view, std::u16string*> texts[] = {
      {u"path", &s.path},         {u"fileId", &s.fileId},
      {u"formatId", &s.formatId}, {u"encoding", &s.encoding},
      {u"sourceId", &s.sourceId}, {u"series", &s.series},
      {u"storage", &s.storage},   {u"archiveFormat", &s.archiveFormat},
      {u"entry", &s.entry},       {u"storedEncoding", &s.storedEncoding},
      {u"state", &s.state},       {u"metricSet", &s.metricSet}};
  for (const auto& [key, value] : texts) {
    if (!requireJsonText(node, key, *value, e)) return false;
  }
  if (!s.fileId.empty() && !isManifestFileId(s.fileId)) {
    e = u"unreadable \"fileId\"";
    return false;
  }
  if (!readJsonInt32Member(node, u"generation", s.generation, e) ||
      !readJsonIntegerField(node, u"lengthAtCapture", s.lengthAtCapture, e) ||
      !readJsonBoolField(node, u"exactSourceBytes", s.exactSourceBytes, e) ||
      !readJsonIntegerField(node, u"records", s.records, e) ||
      !readJsonIntegerField(node, u"events", s.events, e) ||
      !readJsonIntegerField(node, u"samples", s.samples, e) ||
      !readJsonUtcTimeField(node, u"from", s.from, e) || !readJsonUtcTimeField(node, u"to", s.to, e) ||
      !readJsonTextListField(node, u"notes", s.notes, e, kMaxManifestSourceNotes)) {
    return false;
  }
  if (const JsonNode* metrics = JsonNode::member(node, u"metrics")) {
    if (metrics->kind != JsonKind::Array || metrics->children.size() > kMaxMetrics) {
      e = u"\"metrics\" must be a list";
      return false;
    }
    for (const JsonNode& element : metrics->children) {
      static constexpr std::array<std::u16string_view, 3> kMetric{u"definition", u"label", u"problem"};
      ManifestMetric metric;
      std::u16string me;
      if (!members(element, kMetric, u"metric", me) ||
          !requireJsonText(element, u"label", metric.label, me) ||
          !requireJsonText(element, u"problem", metric.problem, me)) {
        e = me.starts_with(u"metric: ") ? me : u"metric: " + me;
        return false;
      }
      const JsonNode* definition = JsonNode::member(element, u"definition");
      if (definition == nullptr) {
        e = u"metric: no definition";
        return false;
      }
      metric.definition = JsonNode::toText(*definition);
      s.metrics.push_back(std::move(metric));
    }
  }
  if (const JsonNode* ranges = JsonNode::member(node, u"ranges")) {
    if (ranges->kind != JsonKind::Array || ranges->children.size() > kMaxRanges) {
      e = u"\"ranges\" must be a list";
      return false;
    }
    for (const JsonNode& element : ranges->children) {
      ManifestRange range;
      std::u16string re;
      if (!readRange(element, range, re)) {
        e = re.starts_with(u"range: ") ? re : u"range: " + re;
        return false;
      }
      s.ranges.push_back(range);
    }
  }
  return true;
}

bool ManifestReader::readHit(const JsonNode& node, ManifestHit& h, std::u16string& e) {
  std::vector<std::u16string_view> allowed(kHitMembers.begin(), kHitMembers.end());
  allowed.push_back(u"captured");
  std::u16string kind;
  if (!members(node, allowed, u"hit", e) || !readJsonInt32Member(node, u"source", h.source, e, true) ||
      !readJsonIntegerField(node, u"resultIndex", h.resultIndex, e) ||
      !requireJsonText(node, u"kind", kind, e, true)) {
    return false;
  }
  if (kind != u"event" && kind != u"record") {
    e = u"\"kind\" is record or event";
    return false;
  }
  h.event = kind == u"event";
  return readJsonIntegerField(node, u"recordId", h.recordId, e) &&
         readJsonIntegerField(node, u"recordStart", h.recordStart, e) &&
         readJsonIntegerField(node, u"lineStart", h.lineStart, e) &&
         readJsonIntegerField(node, u"matchBegin", h.matchBegin, e) &&
         readJsonIntegerField(node, u"matchEnd", h.matchEnd, e) &&
         readJsonInt32Member(node, u"range", h.range, e) && readJsonIntegerField(node, u"line", h.line, e) &&
         readTime(node, u"time", h.time, e) && readJsonBoolField(node, u"captured", h.captured, e);
}

bool ManifestReader::readArtifact(const JsonNode& node, ManifestArtifact& a, std::u16string& e) {
  std::vector<std::u16string_view> allowed(kArtifactMembers.begin(), kArtifactMembers.end());
  allowed.push_back(u"originalSha256");
  std::u16string path;
  if (!members(node, allowed, u"artifact", e) || !requireJsonText(node, u"path", path, e, true) ||
      !requireJsonText(node, u"role", a.role, e, true) ||
      !readJsonInt32Member(node, u"source", a.source, e) ||
      !readJsonIntegerField(node, u"bytes", a.bytes, e, true) ||
      !requireJsonText(node, u"sha256", a.sha256, e, true) ||
      !requireJsonText(node, u"storedEncoding", a.storedEncoding, e) ||
      !requireJsonText(node, u"sourceEncoding", a.sourceEncoding, e) ||
      !readJsonBoolField(node, u"redacted", a.redacted, e) ||
      !readJsonIntegerField(node, u"replacements", a.replacements, e) ||
      !readJsonBoolField(node, u"exactSourceBytes", a.exactSourceBytes, e) ||
      !requireJsonText(node, u"originalSha256", a.originalSha256, e)) {
    return false;
  }
  a.path = toUtf8(path);
  if (!isSafeZipEntryName(a.path) || a.path == "manifest.json") {
    e = u"an unsafe path";
    return false;
  }
  if (!isLowerHex(a.sha256, 64) || (!a.originalSha256.empty() && !isLowerHex(a.originalSha256, 64))) {
    e = u"a SHA-256 is not 64 lowercase hex digits";
    return false;
  }
  return true;
}

bool ManifestReader::readSources(const JsonNode& root) {
  const std::size_t sourceLimit = m_.schemaVersion == 1 ? 32 : 250'000;
  const auto each = [&](std::u16string_view name, std::size_t limit, std::u16string_view prefix,
                        auto&& readOne) {
    auto node = list(root, name, limit);
    if (!node) return false;
    if (*node == nullptr) return true;
    for (const JsonNode& element : (*node)->children) {
      if (!nested(prefix, [&](std::u16string& e) { return readOne(element, e); })) return false;
    }
    return true;
  };
  const bool read = each(u"sources", sourceLimit, u"source",
                         [&](const JsonNode& n, std::u16string& e) {
                           ManifestSource s;
                           if (!readSource(n, s, e)) return false;
                           m_.sources.push_back(std::move(s));
                           return true;
                         }) &&
                    each(u"hits", kMaxHits, u"hit",
                         [&](const JsonNode& n, std::u16string& e) {
                           ManifestHit h;
                           if (!readHit(n, h, e)) return false;
                           m_.hits.push_back(h);
                           return true;
                         }) &&
                    each(u"artifacts", kMaxArtifacts, u"artifact", [&](const JsonNode& n, std::u16string& e) {
                      ManifestArtifact a;
                      if (!readArtifact(n, a, e)) return false;
                      m_.artifacts.push_back(std::move(a));
                      return true;
                    });
  return read;
}

std::u16string ManifestReader::read(const JsonNode& root) {
  if (!readHeader(root) || !readSmallObjects(root)) return error_;
  if (m_.schemaVersion >= 2 && (!readCompleteness(root) || !readScope(root))) return error_;
  if (!readSources(root)) return error_;
  if (const JsonNode* node = JsonNode::member(root, u"derivedFrom")) {
    nested(u"derivedFrom", [&](std::u16string& e) {
      static constexpr std::array<std::u16string_view, 2> kAllowed{u"packageId", u"archiveSha256"};
      return members(*node, kAllowed, u"derivedFrom", e) &&
             requireJsonText(*node, u"packageId", m_.derivedFrom.packageId, e) &&
             requireJsonText(*node, u"archiveSha256", m_.derivedFrom.archiveSha256, e);
    });
    if (!ok()) return error_;
  }
  std::unordered_set<std::string_view> paths;
  for (const auto& artifact : m_.artifacts) {
    if (!paths.insert(artifact.path).second) return fail(u"two artifacts have the same path"), error_;
  }
  return error_;
}

}  // namespace

Result<EvidenceManifest> parseEvidenceManifest(std::u16string_view text, std::u16string* detail) {
  const auto refuse = [&](std::u16string sentence, ErrorKind kind) -> Error {
    if (detail != nullptr) *detail = std::move(sentence);
    return makeError(kind, "evidence manifest");
  };
  auto parsed = parseJson(text, kManifestJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) {
    return refuse(u"manifest.json is not a JSON object: " +
                      (parsed.node ? std::u16string(u"an object expected") : parsed.error),
                  ErrorKind::InvalidData);
  }
  EvidenceManifest manifest;
  ManifestReader reader(manifest);
  std::u16string sentence = reader.read(*parsed.node);
  if (!sentence.empty()) {
    return refuse(std::move(sentence), reader.unsupported ? ErrorKind::Unsupported : ErrorKind::InvalidData);
  }
  return manifest;
}

}  // namespace qv
