/*
 * Turns the JSON text of a package's manifest into an EvidenceManifest, or refuses it with a
 * sentence for the first defect found. parseEvidenceManifest parses the text and hands the root
 * object to a ManifestReader, which fills the manifest section by section through a reference. The
 * header has to be read first, because the schema version it stores decides which members are
 * allowed and which sections are required. Nested objects and list elements collect faults in a
 * FieldFaults of their own, and the sentence moves up with the object's name in front until it
 * reaches faults_. A failed read can leave the manifest half filled, so the caller then drops it.
 */
#include <array>
#include <functional>
#include <unordered_set>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/ManifestLimits.h"
#include "evidence/zip/ZipNames.h"

namespace qv {
namespace {

using Names = std::span<const std::u16string_view>;

// The one value accepted for the scope's "artifact" member; readManifestScope refuses a manifest
// that names another path.
constexpr std::u16string_view kScopeArtifact = u"scope/sources.jsonl";
constexpr std::size_t kMaxLimitations = 200;
constexpr std::size_t kMaxReasons = 1000;
// Exactly 1000 rules still pass, since the size check refuses only what lies above the limit. The
// limits for metrics, ranges, hits and artifacts work the same way.
constexpr std::size_t kMaxRules = 1000;
// Applied per source, as is kMaxRanges: readSource checks the lists of one source at a time, so
// the total over a manifest can be much larger.
constexpr std::size_t kMaxMetrics = 256;
constexpr std::size_t kMaxRanges = 10'000;
constexpr std::size_t kMaxHits = 5000;
constexpr std::size_t kMaxArtifacts = 10'000;
// Bounds a number that the manifest states, the "entries" count in its scope, and not the length
// of a list read here.
constexpr std::uint64_t kMaxInventoryEntries = 100'000;

// The array size is written out and has to grow with the names. A size larger than the list would
// leave empty names at the end, and the member check would take those as allowed. Members that
// came with later schemas are added in readHeader, not here.
constexpr std::array<std::u16string_view, 21> kSchema1Members{
    u"kind",      u"schemaVersion", u"packageId",  u"createdUtc", u"createdBy", u"origin",
    u"product",   u"note",          u"reason",     u"search",     u"context",   u"timeRange",
    u"hashes",    u"redaction",     u"sources",    u"hits",       u"artifacts", u"linkedIncident",
    u"shareable", u"derivedFrom",   u"limitations"};
// Holds the names for the newer schemas; readSource takes "scopeEntry" out again for schema 1.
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
constexpr std::array<std::u16string_view, 10> kRangeMembers{
    u"sourceStart", u"sourceEnd", u"artifactOffset", u"artifactLength", u"records",
    u"lines",       u"firstLine", u"firstTime",      u"lastTime",       u"changed"};
// The members of one element of a range's "changed" list; they use the same four position names as
// the range itself.
constexpr std::array<std::u16string_view, 4> kSpanMembers{u"sourceStart", u"sourceEnd", u"artifactOffset",
                                                          u"artifactLength"};
// readManifestHit adds "captured" to these before it checks a hit.
constexpr std::array<std::u16string_view, 11> kHitMembers{
    u"source",     u"resultIndex", u"kind",  u"recordId", u"recordStart", u"lineStart",
    u"matchBegin", u"matchEnd",    u"range", u"line",     u"time"};
// readArtifact adds "originalSha256" to these before it checks an artifact.
constexpr std::array<std::u16string_view, 10> kArtifactMembers{
    u"path",           u"role",           u"source",   u"bytes",        u"sha256",
    u"storedEncoding", u"sourceEncoding", u"redacted", u"replacements", u"exactSourceBytes"};

// Wants exactly `length` characters, with A to F refused. isHex below takes both cases, so the two
// can't be swapped without changing which ids and digests are accepted.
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
  // 16 + 1 + 32 = 49 characters. The size is tested first, so text[16] is within the text when it
  // is read.
  if (text.size() != 49 || text[16] != u'-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the dash at index 16, which was checked above and would fail as a hex digit.
    if (i != 16 && !isHex(text[i])) return false;
  }
  return true;
}

bool isInvestigationId(std::u16string_view text) {
  // "inv-" takes 4 characters and the hex part 16, which makes 20. Uppercase hex digits are
  // refused.
  return text.size() == 20 && text.starts_with(u"inv-") && isLowerHex(text.substr(4), 16);
}

// An element's sentence named by its object, unless it already starts with that name.
std::u16string prefixed(std::u16string_view prefix, const std::u16string& sentence) {
  // With the prefix "range: ", the sentence "it ends before it starts" becomes "range: it ends
  // before it starts", while one that already begins with "range: " is returned as it is and
  // doesn't get the name twice.
  return sentence.starts_with(prefix) ? sentence : std::u16string(prefix) + sentence;
}

// Reads one manifest into the object it was given. Faults stay recorded and list elements are
// appended, so a second document needs a new reader and a new manifest.
class ManifestReader {
 public:
  // Keeps a reference, so the manifest has to outlive the reader.
  explicit ManifestReader(EvidenceManifest& m) : m_(m) {}

  // The first defect's sentence; empty when the manifest reads.
  std::u16string read(const JsonNode& root);
  // Set when the schema version is above the newest known one. It has meaning after read() has
  // returned a sentence, and parseEvidenceManifest uses it to choose the error kind.
  bool unsupported = false;

 private:
  // Callers return the result directly as their own failure, so recording the sentence and leaving
  // the method take one statement.
  bool fail(std::u16string sentence) { return faults_.noteFirstFieldError(std::move(sentence)); }
  bool ok() const { return !faults_.any(); }
  // Runs `body` with a fresh error, prefixing its sentence with the object's name.
  bool nested(std::u16string_view prefix, const std::function<bool(json::FieldFaults&)>& body) {
    // A separate fault object lets the sentence be given the object's name before it is recorded
    // in faults_.
    json::FieldFaults local;
    // Both tests are needed to pass: a body that returns true but has recorded a fault still
    // counts as failed.
    if (body(local) && !local.any()) return true;
    // An element's own object ("range: ", "metric: ") names it more closely than its container.
    for (const std::u16string_view inner :
         {prefix, std::u16string_view(u"range"), std::u16string_view(u"metric")}) {
      // With the prefix "source", the sentence "range: it ends before it starts" goes up
      // unchanged, not as "source: range: ...". Names missing from this list do get the
      // container's name, so a bad redaction rule reads "redaction: rule: ...".
      if (local.first().starts_with(std::u16string(inner) + u": ")) return fail(local.first());
    }
    return fail(std::u16string(prefix) + u": " + local.first());
  }
  // The context is the name that the check uses for the object, and the fault goes to the object
  // passed in, which inside nested() is the local one and not faults_.
  bool members(const JsonNode& node, Names allowed, std::u16string_view context, json::FieldFaults& faults) {
    return faults.pass(json::checkObjectMembers(node, allowed, context));
  }
  // A list member with its limit; null when absent.
  std::optional<const JsonNode*> list(const JsonNode& object, std::u16string_view name, std::size_t limit) {
    // The result has three states: nullopt means a fault has been recorded, a null pointer means
    // the member is absent, and any other pointer is a list within its limit. Callers have to test
    // the optional before the pointer inside it.
    const JsonNode* node = JsonNode::member(object, name);
    // Returns an optional that holds a null pointer, which is not the same as an empty optional.
    // Returning nullopt here would turn a missing list into a failure without a sentence.
    if (node == nullptr) return nullptr;
    // The limit is tested before an element is read, so an oversized list is refused without
    // filling the manifest.
    if (node->kind != JsonKind::Array || node->children.size() > limit) {
      fail(format(u"\"{}\" must be a list of at most {}", name, limit));
      return std::nullopt;
    }
    return node;
  }

  bool readHeader(const JsonNode& root);
  bool readSmallObjects(const JsonNode& root);
  bool readManifestCompleteness(const JsonNode& root);
  bool readManifestScope(const JsonNode& root);
  bool readSources(const JsonNode& root);
  bool readSource(const JsonNode& node, ManifestSource& s, json::FieldFaults& e);
  bool readRange(const JsonNode& node, ManifestRange& r, json::FieldFaults& e);
  bool readManifestHit(const JsonNode& node, ManifestHit& h, json::FieldFaults& e);
  bool readArtifact(const JsonNode& node, ManifestArtifact& a, json::FieldFaults& e);
  bool readTime(const JsonNode& object, std::u16string_view name, RecordTime& time, json::FieldFaults& e);

  // Filled while reading, not at the end. m_.schemaVersion is also the state that later methods
  // consult, so it has to be set by readHeader before they run.
  EvidenceManifest& m_;
  // Holds the manifest's own faults. Those of nested objects reach it through nested(), which
  // calls fail() with the finished sentence.
  json::FieldFaults faults_;
};

// Reads an optional time object made of a kind and a tick count. Faults go to `e`, the fault
// object of the element being read, so that the time's sentence gets the element's name too.
bool ManifestReader::readTime(const JsonNode& object, std::u16string_view name, RecordTime& time,
                              json::FieldFaults& e) {
  const JsonNode* node = JsonNode::member(object, name);
  // An absent time is no defect and leaves `time` with the value the caller gave it.
  if (node == nullptr) return true;
  static constexpr std::array<std::u16string_view, 3> kTimeMembers{u"text", u"kind", u"ticks"};
  if (!members(*node, kTimeMembers, name, e)) return false;
  // Read so that a value of the wrong type is refused; the time itself is built from the kind and
  // the ticks alone.
  std::u16string text;
  std::u16string kind;
  std::int64_t ticks = 0;
  if (!e.read(text, requireJsonText(*node, u"text")) ||
      !e.read(kind, requireJsonText(*node, u"kind", true)) ||
      !e.read(ticks, json::readWholeNumberMember(*node, u"ticks"))) {
    return false;
  }
  // For "none" the ticks are read but dropped, and the time goes back to its default value. In the
  // other three cases the ticks are stored unchanged, and the kind says how they are to be taken.
  if (kind == u"none")
    time = {};
  else if (kind == u"utc")
    time = {TimeKind::instant, ticks};
  else if (kind == u"local")
    time = {TimeKind::local, ticks};
  else if (kind == u"timeOfDay")
    time = {TimeKind::timeOfDay, ticks};
  else {
    // An unknown kind is refused instead of falling back to "none", which would silently lose the
    // time.
    return e.noteFirstFieldError(u"unknown time kind \"" + kind + u"\"");
  }
  return true;
}

// Identifies the document, settles the schema version, then checks the root's members and reads
// its plain fields. The kind and version come before the member check on purpose of order: a newer
// manifest may hold members unknown here, and it has to be reported as newer, not as malformed.
bool ManifestReader::readHeader(const JsonNode& root) {
  std::u16string kind;
  std::uint64_t schema = 0;
  if (!faults_.read(kind, requireJsonText(root, u"kind", true)) ||
      !faults_.read(schema, readJsonIntegerField(root, u"schemaVersion", true))) {
    return false;
  }
  if (kind != kEvidenceManifestKind)
    return fail(u"not an evidence package manifest (kind \"" + kind + u"\")");
  // Zero gets its own sentence, because it is below the known versions and not a newer one.
  if (schema == 0) return fail(format(u"manifest schema version {} is not known", schema));
  if (schema > kNewestManifestSchema) {
    // Has to be set before the return; without it the caller would report a newer manifest as
    // invalid data.
    unsupported = true;
    return fail(
        format(u"manifest schema version {} was written by a newer Varnek (this one reads up to {}) - the "
               u"package is left as it is",
               schema, kNewestManifestSchema));
  }
  // The upper bound is tested on the 64-bit value before this cast, so a huge version is refused
  // as too new and isn't cut down to a small number that looks valid.
  m_.schemaVersion = static_cast<std::uint32_t>(schema);
  std::vector<std::u16string_view> allowed(kSchema1Members.begin(), kSchema1Members.end());
  // The allowed names add up by version: schema 1 has the 21 base names, schema 2 has 23 and
  // schema 3 has 24. A "scope" member in a schema 1 manifest is therefore refused, not ignored.
  if (schema >= 2) allowed.insert(allowed.end(), {u"completeness", u"scope"});
  if (schema >= 3) allowed.push_back(u"investigation");
  if (!members(root, allowed, u"manifest", faults_)) return false;
  std::u16string hashes;
  // The reads are chained with ||, so the first bad field stops the rest and its sentence is the
  // one reported.
  if (!faults_.read(m_.packageId, requireJsonText(root, u"packageId", true)) ||
      !faults_.read(m_.created, readJsonUtcTimeField(root, u"createdUtc")) ||
      !faults_.read(m_.note, requireJsonText(root, u"note")) ||
      !faults_.read(m_.reason, requireJsonText(root, u"reason")) ||
      !faults_.read(m_.linkedIncident, requireJsonText(root, u"linkedIncident")) ||
      !faults_.read(m_.shareable, readJsonBoolField(root, u"shareable")) ||
      !faults_.read(m_.limitations, readJsonTextListField(root, u"limitations", kMaxLimitations))) {
    return false;
  }
  // The text was read above; this tests its form, so later code can take packageId as a
  // well-formed id.
  if (!isEvidencePackageId(m_.packageId)) return fail(u"\"packageId\" is not an evidence package id");
  return true;
}

// Reads the optional objects directly under the root, plus "investigation", which schema 3
// requires. Absent optional objects leave their part of the manifest at its defaults.
bool ManifestReader::readSmallObjects(const JsonNode& root) {
  // Reads an object made up of text members. The same table gives both the allowed names and the
  // targets, so a new member needs one new pair and can't be allowed without being read.
  const auto textObject = [&](std::u16string_view name,
                              std::initializer_list<std::pair<std::u16string_view, std::u16string*>> fields) {
    const JsonNode* node = JsonNode::member(root, name);
    if (node == nullptr) return true;
    std::vector<std::u16string_view> allowed;
    for (const auto& field : fields) allowed.push_back(field.first);
    // The body runs before nested() returns, so it can capture the locals and the table by
    // reference.
    return nested(name, [&](json::FieldFaults& e) {
      if (!members(*node, allowed, name, e)) return false;
      for (const auto& [key, value] : fields) {
        if (!e.read(*value, requireJsonText(*node, key))) return false;
      }
      return true;
    });
  };
  // "name" has to be in the product table to be accepted; its value stays in this local and isn't
  // copied to the manifest.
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
  // For schema 1 and 2 the member was already refused by readHeader, so this block has nothing to
  // check there.
  if (m_.schemaVersion == 3) {
    const JsonNode* node = JsonNode::member(root, u"investigation");
    if (node == nullptr) return fail(u"\"investigation\" is required in schema 3");
    auto& inv = m_.investigation;
    inv.present = true;
    const bool read = nested(u"investigation", [&](json::FieldFaults& e) {
      static constexpr std::array<std::u16string_view, 4> kAllowed{u"id", u"origin", u"accessPolicy",
                                                                   u"activityEmbedded"};
      return members(*node, kAllowed, u"investigation", e) &&
             e.read(inv.id, requireJsonText(*node, u"id", true)) &&
             e.read(inv.origin, requireJsonText(*node, u"origin")) &&
             e.read(inv.accessPolicy, requireJsonText(*node, u"accessPolicy")) &&
             e.read(inv.activityEmbedded, readJsonBoolField(*node, u"activityEmbedded"));
    });
    if (!read) return false;
    // Runs outside nested(), so the sentence spells out "investigation: " itself.
    if (!isInvestigationId(inv.id)) return fail(u"investigation: \"id\" is not an AI investigation id");
  }
  if (const JsonNode* node = JsonNode::member(root, u"search")) {
    const bool read = nested(u"search", [&](json::FieldFaults& e) {
      static constexpr std::array<std::u16string_view, 3> kAllowed{u"searchId", u"query", u"definition"};
      if (!members(*node, kAllowed, u"search", e) ||
          !e.read(m_.search.searchId, readJsonIntegerField(*node, u"searchId")) ||
          !e.read(m_.search.query, requireJsonText(*node, u"query"))) {
        return false;
      }
      // The definition may be any kind of JSON value. It is turned back into text and kept without
      // being interpreted.
      if (const JsonNode* definition = JsonNode::member(*node, u"definition")) {
        m_.search.definition = JsonNode::toText(*definition);
      }
      return true;
    });
    if (!read) return false;
  }
  if (const JsonNode* node = JsonNode::member(root, u"context")) {
    auto& c = m_.context;
    const bool read = nested(u"context", [&](json::FieldFaults& e) {
      static constexpr std::array<std::u16string_view, 5> kAllowed{
          u"recordsBefore", u"recordsAfter", u"timeBeforeMs", u"timeAfterMs", u"parsedRecords"};
      return members(*node, kAllowed, u"context", e) &&
             e.read(c.recordsBefore, readJsonInt32Member(*node, u"recordsBefore")) &&
             e.read(c.recordsAfter, readJsonInt32Member(*node, u"recordsAfter")) &&
             e.read(c.timeBeforeMs, json::readWholeNumberMember(*node, u"timeBeforeMs")) &&
             e.read(c.timeAfterMs, json::readWholeNumberMember(*node, u"timeAfterMs")) &&
             e.read(c.parsedRecords, readJsonBoolField(*node, u"parsedRecords"));
    });
    if (!read) return false;
  }
  if (const JsonNode* node = JsonNode::member(root, u"timeRange")) {
    auto& t = m_.timeRange;
    const bool read = nested(u"timeRange", [&](json::FieldFaults& e) {
      static constexpr std::array<std::u16string_view, 3> kAllowed{u"from", u"to", u"note"};
      return members(*node, kAllowed, u"timeRange", e) &&
             e.read(t.from, readJsonUtcTimeField(*node, u"from")) &&
             e.read(t.to, readJsonUtcTimeField(*node, u"to")) &&
             e.read(t.note, requireJsonText(*node, u"note"));
    });
    if (!read) return false;
  }
  if (const JsonNode* node = JsonNode::member(root, u"redaction")) {
    auto& r = m_.redaction;
    const bool read = nested(u"redaction", [&](json::FieldFaults& e) {
      static constexpr std::array<std::u16string_view, 5> kAllowed{u"applied", u"profile", u"replacements",
                                                                   u"linesWithheld", u"rules"};
      if (!members(*node, kAllowed, u"redaction", e) ||
          !e.read(r.applied, readJsonBoolField(*node, u"applied")) ||
          !e.read(r.profile, requireJsonText(*node, u"profile")) ||
          !e.read(r.replacements, readJsonIntegerField(*node, u"replacements")) ||
          !e.read(r.linesWithheld, readJsonIntegerField(*node, u"linesWithheld"))) {
        return false;
      }
      const JsonNode* rules = JsonNode::member(*node, u"rules");
      // A redaction object without rules is accepted, and the rules list stays empty.
      if (rules == nullptr) return true;
      // One sentence covers both cases: a value that isn't a list and a list with more than
      // kMaxRules elements.
      if (rules->kind != JsonKind::Array || rules->children.size() > kMaxRules) {
        return e.noteFirstFieldError(u"\"rules\" must be a list");
      }
      for (const JsonNode& element : rules->children) {
        RedactionTally tally;
        // A fresh fault object per rule keeps the rule's sentence apart, so it can be given "rule:
        // " before it goes to the redaction object's faults.
        json::FieldFaults ruleFaults;
        static constexpr std::array<std::u16string_view, 6> kRule{
            u"id", u"name", u"version", u"builtin", u"replacements", u"linesWithheld"};
        if (!members(element, kRule, u"rule", ruleFaults) ||
            !ruleFaults.read(tally.id, requireJsonText(element, u"id", true)) ||
            !ruleFaults.read(tally.name, requireJsonText(element, u"name")) ||
            !ruleFaults.read(tally.version, readJsonInt32Member(element, u"version")) ||
            !ruleFaults.read(tally.builtin, readJsonBoolField(element, u"builtin")) ||
            !ruleFaults.read(tally.replacements, readJsonIntegerField(element, u"replacements")) ||
            !ruleFaults.read(tally.linesWithheld, readJsonIntegerField(element, u"linesWithheld"))) {
          return e.noteFirstFieldError(prefixed(u"rule: ", ruleFaults.first()));
        }
        // Added after its fields have been read, so a rule that fails partway never enters the
        // list.
        r.rules.push_back(std::move(tally));
      }
      return true;
    });
    if (!read) return false;
  }
  return true;
}

// Called for schema 2 and up, where the member is required.
bool ManifestReader::readManifestCompleteness(const JsonNode& root) {
  const JsonNode* node = JsonNode::member(root, u"completeness");
  if (node == nullptr) return fail(u"\"completeness\" is required in schema 2");
  auto& c = m_.completeness;
  std::u16string state;
  const bool read = nested(u"completeness", [&](json::FieldFaults& e) {
    static constexpr std::array<std::u16string_view, 2> kAllowed{u"state", u"reasons"};
    return members(*node, kAllowed, u"completeness", e) &&
           e.read(state, requireJsonText(*node, u"state", true)) &&
           e.read(c.reasons, readJsonTextListField(*node, u"reasons", kMaxReasons));
  });
  if (!read) return false;
  // Tested before `complete` is derived below; otherwise a misspelled state would count as
  // partial.
  if (state != u"complete" && state != u"partial")
    return fail(u"completeness: \"state\" is complete or partial");
  // Tells a stated completeness from an unknown one: this method isn't called for schema 1, so the
  // flag isn't set for such a manifest.
  c.established = true;
  c.complete = state == u"complete";
  // State and reasons have to agree. "complete" with one reason gives true != false and is
  // refused; "partial" with no reasons gives false != true and is refused as well.
  if (c.complete != c.reasons.empty()) {
    return fail(u"completeness: a partial package names its reasons, a complete one has none");
  }
  return true;
}

// The scope is optional even where the schema allows it. When it is present, its "sources" and
// "kinds" objects are required, while "search" may be absent.
bool ManifestReader::readManifestScope(const JsonNode& root) {
  const JsonNode* node = JsonNode::member(root, u"scope");
  if (node == nullptr) return true;
  auto& s = m_.scope;
  s.present = true;
  std::u16string artifact;
  const bool read = nested(u"scope", [&](json::FieldFaults& e) {
    static constexpr std::array<std::u16string_view, 7> kAllowed{
        u"artifact", u"inventory", u"search", u"sources", u"kinds", u"matches", u"matchesExact"};
    // The allowed names include "search", "sources" and "kinds", which are read further down,
    // because the member check covers the whole object at once.
    return members(*node, kAllowed, u"scope", e) &&
           e.read(artifact, requireJsonText(*node, u"artifact", true)) &&
           e.read(s.inventory, requireJsonText(*node, u"inventory", true)) &&
           e.read(s.counts.matches, readJsonIntegerField(*node, u"matches", true)) &&
           e.read(s.counts.matchesExact, readJsonBoolField(*node, u"matchesExact"));
  });
  if (!read) return false;
  if (artifact != kScopeArtifact)
    return fail(u"scope: \"artifact\" is not " + std::u16string(kScopeArtifact));
  // Stored as UTF-8, the same form in which readArtifact stores artifact paths.
  s.artifact = toUtf8(artifact);
  if (s.inventory != u"complete" && s.inventory != u"results" && s.inventory != u"cut") {
    return fail(u"scope: unknown \"inventory\" \"" + s.inventory + u"\"");
  }
  const JsonNode* sources = JsonNode::member(*node, u"sources");
  const JsonNode* kinds = JsonNode::member(*node, u"kinds");
  if (sources == nullptr || kinds == nullptr) return fail(u"scope: \"sources\" and \"kinds\" are required");
  auto& c = s.counts;
  // Each pair ties a member name to its field in s.counts. The counts lambda takes both the
  // allowed names and the targets from this table, so a new count is one new pair.
  const std::pair<std::u16string_view, std::uint64_t*> sourceCounts[] = {
      {u"entries", &c.entries}, {u"searched", &c.searched},       {u"incomplete", &c.incomplete},
      {u"failed", &c.failed},   {u"skipped", &c.skipped},         {u"excluded", &c.excluded},
      {u"notRead", &c.notRead}, {u"withMatches", &c.withMatches}, {u"evidenceSources", &c.evidenceSources}};
  const std::pair<std::u16string_view, std::uint64_t*> kindCounts[] = {
      {u"file", &c.file},       {u"compressed", &c.compressed}, {u"archiveEntry", &c.archiveEntry},
      {u"archive", &c.archive}, {u"folder", &c.folder},         {u"eventLog", &c.eventLog}};
  // `fields` is taken by reference because the two tables are arrays of different sizes, 9 and 6
  // pairs. By value they would turn into pointers, and the range loops would no longer compile.
  const auto counts = [&](const JsonNode& object, std::u16string_view name, auto& fields) {
    std::vector<std::u16string_view> allowed;
    for (const auto& field : fields) allowed.push_back(field.first);
    // The name also serves as the prefix, so a bad count reads "scope sources: ..." or "scope
    // kinds: ...".
    return nested(name, [&](json::FieldFaults& e) {
      if (!members(object, allowed, name, e)) return false;
      for (const auto& [key, value] : fields) {
        if (!e.read(*value, readJsonIntegerField(object, key, true))) return false;
      }
      return true;
    });
  };
  if (!counts(*sources, u"scope sources", sourceCounts) || !counts(*kinds, u"scope kinds", kindCounts))
    return false;
  // The "matches" in this object goes to s.matches; the scope's own "matches" was stored above in
  // s.counts.matches. They are separate fields.
  if (const JsonNode* search = JsonNode::member(*node, u"search")) {
    const bool searchRead = nested(u"scope search", [&](json::FieldFaults& e) {
      static constexpr std::array<std::u16string_view, 5> kAllowed{u"state", u"message", u"matches",
                                                                   u"stored", u"truncated"};
      return members(*search, kAllowed, u"scope search", e) &&
             e.read(s.searchState, requireJsonText(*search, u"state")) &&
             e.read(s.message, requireJsonText(*search, u"message")) &&
             e.read(s.matches, readJsonIntegerField(*search, u"matches")) &&
             e.read(s.stored, readJsonIntegerField(*search, u"stored")) &&
             e.read(s.truncated, readJsonBoolField(*search, u"truncated"));
    });
    if (!searchRead) return false;
  }
  // 100,000 entries pass and 100,001 are refused.
  if (c.entries > kMaxInventoryEntries) return fail(u"scope: more entries than an inventory holds");
  return true;
}

// Reads one range of a source with its changed spans. Sentences made here don't name the range;
// readSource puts "range: " in front.
bool ManifestReader::readRange(const JsonNode& node, ManifestRange& r, json::FieldFaults& e) {
  if (!members(node, kRangeMembers, u"range", e) ||
      !e.read(r.sourceStart, readJsonIntegerField(node, u"sourceStart", true)) ||
      !e.read(r.sourceEnd, readJsonIntegerField(node, u"sourceEnd", true)) ||
      !e.read(r.artifactOffset, readJsonIntegerField(node, u"artifactOffset", true)) ||
      !e.read(r.artifactLength, readJsonIntegerField(node, u"artifactLength", true)) ||
      !e.read(r.records, readJsonInt32Member(node, u"records")) ||
      !e.read(r.lines, readJsonInt32Member(node, u"lines")) ||
      !e.read(r.firstLine, readJsonIntegerField(node, u"firstLine")) ||
      !readTime(node, u"firstTime", r.firstTime, e) || !readTime(node, u"lastTime", r.lastTime, e)) {
    return false;
  }
  // Equal start and end pass, so an empty range is allowed.
  if (r.sourceEnd < r.sourceStart) {
    return e.noteFirstFieldError(u"it ends before it starts");
  }
  const JsonNode* changed = JsonNode::member(node, u"changed");
  if (changed == nullptr) return true;
  if (changed->kind != JsonKind::Array || changed->children.size() > kMaxChangedSpans)
    return e.noteFirstFieldError(u"\"changed\" must be a list");
  // The spans lie in the range, in order, each after the one before it, in the source and in the member.
  std::uint64_t sourceFrom = r.sourceStart;
  // This and sourceFrom are the lowest positions the next span may start at. They begin at the
  // range's own start, so the first span is tested by the same rule as the later ones.
  std::uint64_t artifactFrom = r.artifactOffset;
  for (const JsonNode& element : changed->children) {
    ManifestSpan span;
    if (!members(element, kSpanMembers, u"changed span", e) ||
        !e.read(span.sourceStart, readJsonIntegerField(element, u"sourceStart", true)) ||
        !e.read(span.sourceEnd, readJsonIntegerField(element, u"sourceEnd", true)) ||
        !e.read(span.artifactOffset, readJsonIntegerField(element, u"artifactOffset", true)) ||
        !e.read(span.artifactLength, readJsonIntegerField(element, u"artifactLength", true))) {
      return false;
    }
    const std::uint64_t artifactEnd = r.artifactOffset + r.artifactLength;
    // Take a range with source 100 to 200 and artifact offset 0, length 80. A span from 120 to 130
    // at offset 20, length 5, passes, and the next one must start at 130 or later in the source
    // and at 25 or later in the artifact. The offset is compared with artifactEnd before the
    // subtraction, so the unsigned difference can't wrap below zero.
    if (span.sourceStart < sourceFrom || span.sourceEnd < span.sourceStart || span.sourceEnd > r.sourceEnd ||
        span.artifactOffset < artifactFrom || span.artifactOffset > artifactEnd ||
        span.artifactLength > artifactEnd - span.artifactOffset)
      return e.noteFirstFieldError(u"a changed span lies outside its range or before the one it follows");
    // Moves both bounds to the end of this span. A span may therefore touch the one before it but
    // not overlap it.
    sourceFrom = span.sourceEnd;
    artifactFrom = span.artifactOffset + span.artifactLength;
    r.changed.push_back(span);
  }
  return true;
}

// Reads one source with its metrics and ranges into `s`. The caller adds `s` to the manifest when
// this returns true, so a source that fails partway is not kept.
bool ManifestReader::readSource(const JsonNode& node, ManifestSource& s, json::FieldFaults& e) {
  std::vector<std::u16string_view> allowed(kSourceMembers.begin(), kSourceMembers.end());
  // Schema 1 has no "scopeEntry", so the name is removed and a schema 1 source that carries it is
  // refused.
  if (m_.schemaVersion < 2) std::erase(allowed, u"scopeEntry");
  std::u16string kind;
  if (!members(node, allowed, u"source", e) || !e.read(s.index, readJsonInt32Member(node, u"index", true)) ||
      !e.read(s.scopeEntry, readJsonIntegerField(node, u"scopeEntry")) ||
      !e.read(kind, requireJsonText(node, u"kind", true)) ||
      !e.read(s.role, requireJsonText(node, u"role")) ||
      !e.read(s.name, requireJsonText(node, u"name", true))) {
    return false;
  }
  // The match is exact, including case: this member says "eventlog", while the count in the
  // scope's kinds is spelled "eventLog".
  if (kind == u"file")
    s.kind = ManifestSourceKind::file;
  else if (kind == u"eventlog")
    s.kind = ManifestSourceKind::eventLog;
  else if (kind == u"metrics")
    s.kind = ManifestSourceKind::metrics;
  else {
    return e.noteFirstFieldError(u"unknown kind \"" + kind + u"\"");
  }
  // Text members that need no further check here, apart from fileId, which is tested after the
  // loop. A new one also has to be added to kSourceMembers, or the member check refuses it first.
  const std::pair<std::u16string_view, std::u16string*> texts[] = {
      {u"path", &s.path},         {u"fileId", &s.fileId},
      {u"formatId", &s.formatId}, {u"encoding", &s.encoding},
      {u"sourceId", &s.sourceId}, {u"series", &s.series},
      {u"storage", &s.storage},   {u"archiveFormat", &s.archiveFormat},
      {u"entry", &s.entry},       {u"storedEncoding", &s.storedEncoding},
      {u"state", &s.state},       {u"metricSet", &s.metricSet}};
  for (const auto& [key, value] : texts) {
    if (!e.read(*value, requireJsonText(node, key))) return false;
  }
  // An empty id is accepted, so a source may go without one; a non-empty id must have the
  // 49-character form.
  if (!s.fileId.empty() && !isManifestFileId(s.fileId)) {
    return e.noteFirstFieldError(u"unreadable \"fileId\"");
  }
  if (!e.read(s.generation, readJsonInt32Member(node, u"generation")) ||
      !e.read(s.lengthAtCapture, readJsonIntegerField(node, u"lengthAtCapture")) ||
      !e.read(s.exactSourceBytes, readJsonBoolField(node, u"exactSourceBytes")) ||
      !e.read(s.records, readJsonIntegerField(node, u"records")) ||
      !e.read(s.events, readJsonIntegerField(node, u"events")) ||
      !e.read(s.samples, readJsonIntegerField(node, u"samples")) ||
      !e.read(s.from, readJsonUtcTimeField(node, u"from")) ||
      !e.read(s.to, readJsonUtcTimeField(node, u"to")) ||
      !e.read(s.notes, readJsonTextListField(node, u"notes", kMaxManifestSourceNotes))) {
    return false;
  }
  if (const JsonNode* metrics = JsonNode::member(node, u"metrics")) {
    if (metrics->kind != JsonKind::Array || metrics->children.size() > kMaxMetrics) {
      return e.noteFirstFieldError(u"\"metrics\" must be a list");
    }
    for (const JsonNode& element : metrics->children) {
      static constexpr std::array<std::u16string_view, 3> kMetric{u"definition", u"label", u"problem"};
      ManifestMetric metric;
      // Faults of one metric are collected apart so that "metric: " can be put in front. nested()
      // knows that name and sends the sentence up without adding "source: ".
      json::FieldFaults metricFaults;
      if (!members(element, kMetric, u"metric", metricFaults) ||
          !metricFaults.read(metric.label, requireJsonText(element, u"label")) ||
          !metricFaults.read(metric.problem, requireJsonText(element, u"problem"))) {
        return e.noteFirstFieldError(prefixed(u"metric: ", metricFaults.first()));
      }
      const JsonNode* definition = JsonNode::member(element, u"definition");
      // Unlike the label and the problem, the definition has to be there. It can be any JSON value
      // and is kept as text.
      if (definition == nullptr) {
        return e.noteFirstFieldError(u"metric: no definition");
      }
      metric.definition = JsonNode::toText(*definition);
      s.metrics.push_back(std::move(metric));
    }
  }
  if (const JsonNode* ranges = JsonNode::member(node, u"ranges")) {
    if (ranges->kind != JsonKind::Array || ranges->children.size() > kMaxRanges) {
      return e.noteFirstFieldError(u"\"ranges\" must be a list");
    }
    for (const JsonNode& element : ranges->children) {
      ManifestRange range;
      json::FieldFaults rangeFaults;
      if (!readRange(element, range, rangeFaults)) {
        // Gives the range's sentence its name. The enclosing nested() call then recognises "range:
        // " and leaves it alone.
        return e.noteFirstFieldError(prefixed(u"range: ", rangeFaults.first()));
      }
      s.ranges.push_back(range);
    }
  }
  return true;
}

// Reads one search hit, which is either a record or an event. The kind is settled before the
// positions are read, and the hit is kept by the caller if the whole chain succeeds.
bool ManifestReader::readManifestHit(const JsonNode& node, ManifestHit& h, json::FieldFaults& e) {
  std::vector<std::u16string_view> allowed(kHitMembers.begin(), kHitMembers.end());
  allowed.push_back(u"captured");
  std::u16string kind;
  if (!members(node, allowed, u"hit", e) || !e.read(h.source, readJsonInt32Member(node, u"source", true)) ||
      !e.read(h.resultIndex, readJsonIntegerField(node, u"resultIndex")) ||
      !e.read(kind, requireJsonText(node, u"kind", true))) {
    return false;
  }
  // Has to come before the assignment below, which would otherwise treat an unknown kind as a
  // record.
  if (kind != u"event" && kind != u"record") {
    return e.noteFirstFieldError(u"\"kind\" is record or event");
  }
  h.event = kind == u"event";
  // The chain stops at the first field that fails, and the result is that of the whole hit.
  // readTime gives true for an absent time, so a hit without one goes on to "captured".
  return e.read(h.recordId, readJsonIntegerField(node, u"recordId")) &&
         e.read(h.recordStart, readJsonIntegerField(node, u"recordStart")) &&
         e.read(h.lineStart, readJsonIntegerField(node, u"lineStart")) &&
         e.read(h.matchBegin, readJsonIntegerField(node, u"matchBegin")) &&
         e.read(h.matchEnd, readJsonIntegerField(node, u"matchEnd")) &&
         e.read(h.range, readJsonInt32Member(node, u"range")) &&
         e.read(h.line, readJsonIntegerField(node, u"line")) && readTime(node, u"time", h.time, e) &&
         e.read(h.captured, readJsonBoolField(node, u"captured"));
}

bool ManifestReader::readArtifact(const JsonNode& node, ManifestArtifact& a, json::FieldFaults& e) {
  std::vector<std::u16string_view> allowed(kArtifactMembers.begin(), kArtifactMembers.end());
  allowed.push_back(u"originalSha256");
  // Read as UTF-16 like other JSON text and converted below, because the name check and the
  // duplicate test in read() work on UTF-8.
  std::u16string path;
  if (!members(node, allowed, u"artifact", e) || !e.read(path, requireJsonText(node, u"path", true)) ||
      !e.read(a.role, requireJsonText(node, u"role", true)) ||
      !e.read(a.source, readJsonInt32Member(node, u"source")) ||
      !e.read(a.bytes, readJsonIntegerField(node, u"bytes", true)) ||
      !e.read(a.sha256, requireJsonText(node, u"sha256", true)) ||
      !e.read(a.storedEncoding, requireJsonText(node, u"storedEncoding")) ||
      !e.read(a.sourceEncoding, requireJsonText(node, u"sourceEncoding")) ||
      !e.read(a.redacted, readJsonBoolField(node, u"redacted")) ||
      !e.read(a.replacements, readJsonIntegerField(node, u"replacements")) ||
      !e.read(a.exactSourceBytes, readJsonBoolField(node, u"exactSourceBytes")) ||
      !e.read(a.originalSha256, requireJsonText(node, u"originalSha256"))) {
    return false;
  }
  a.path = toUtf8(path);
  // The path has to pass as a zip entry name, and the manifest's own name is refused so that it
  // can't be listed as one of its artifacts.
  if (!isSafeZipEntryName(a.path) || a.path == "manifest.json") {
    return e.noteFirstFieldError(u"an unsafe path");
  }
  // A SHA-256 has 32 bytes, so 64 hex digits. The original digest may be empty; if it is given, it
  // follows the same rule as the first one.
  if (!isLowerHex(a.sha256, 64) || (!a.originalSha256.empty() && !isLowerHex(a.originalSha256, 64))) {
    return e.noteFirstFieldError(u"a SHA-256 is not 64 lowercase hex digits");
  }
  return true;
}

// Reads the sources, hits and artifacts lists. The three share one loop and differ in name, limit,
// prefix and the function that reads an element.
bool ManifestReader::readSources(const JsonNode& root) {
  // Schema 1 allows 32 sources, later schemas 250,000, so the version must be stored before this
  // runs.
  const std::size_t sourceLimit = m_.schemaVersion == 1 ? 32 : 250'000;
  const auto each = [&](std::u16string_view name, std::size_t limit, std::u16string_view prefix,
                        auto&& readOne) {
    auto node = list(root, name, limit);
    // An empty optional means list() has already recorded the fault, while the null pointer tested
    // next means an absent list, which is fine. Swapping the two tests would dereference an empty
    // optional.
    if (!node) return false;
    if (*node == nullptr) return true;
    for (const JsonNode& element : (*node)->children) {
      // The first bad element ends the list. Its sentence has the kind of element in front, such
      // as "hit: ", but not its position in the list.
      if (!nested(prefix, [&](json::FieldFaults& e) { return readOne(element, e); })) return false;
    }
    return true;
  };
  const bool read =
      each(u"sources", sourceLimit, u"source",
           [&](const JsonNode& n, json::FieldFaults& e) {
             // A new object per element, so values from the one before can't carry over into
             // members that are absent here.
             ManifestSource s;
             if (!readSource(n, s, e)) return false;
             m_.sources.push_back(std::move(s));
             return true;
           }) &&
      each(u"hits", kMaxHits, u"hit",
           [&](const JsonNode& n, json::FieldFaults& e) {
             ManifestHit h;
             if (!readManifestHit(n, h, e)) return false;
             m_.hits.push_back(h);
             return true;
           }) &&
      each(u"artifacts", kMaxArtifacts, u"artifact", [&](const JsonNode& n, json::FieldFaults& e) {
        ManifestArtifact a;
        if (!readArtifact(n, a, e)) return false;
        m_.artifacts.push_back(std::move(a));
        return true;
      });
  return read;
}

// Runs the sections in order and stops at the first one that fails. The header comes first because
// the later steps use the version it stores, and the duplicate test comes last because it needs
// the full artifact list.
std::u16string ManifestReader::read(const JsonNode& root) {
  if (!readHeader(root) || !readSmallObjects(root)) return faults_.first();
  // These sections don't exist in schema 1. Completeness is reported before scope if both are bad.
  if (m_.schemaVersion >= 2 && (!readManifestCompleteness(root) || !readManifestScope(root)))
    return faults_.first();
  if (!readSources(root)) return faults_.first();
  if (const JsonNode* node = JsonNode::member(root, u"derivedFrom")) {
    // The result is not used here; ok() below looks at faults_, where nested() records its
    // failures.
    nested(u"derivedFrom", [&](json::FieldFaults& e) {
      static constexpr std::array<std::u16string_view, 2> kAllowed{u"packageId", u"archiveSha256"};
      return members(*node, kAllowed, u"derivedFrom", e) &&
             e.read(m_.derivedFrom.packageId, requireJsonText(*node, u"packageId")) &&
             e.read(m_.derivedFrom.archiveSha256, requireJsonText(*node, u"archiveSha256"));
    });
    if (!ok()) return faults_.first();
  }
  // The views point into the path strings held by m_.artifacts, so that list must not change while
  // the set is in use.
  std::unordered_set<std::string_view> paths;
  for (const auto& artifact : m_.artifacts) {
    // insert() reports false in `second` when the path is already there. The comparison is byte
    // for byte, so names that differ in case count as different paths.
    if (!paths.insert(artifact.path).second)
      return fail(u"two artifacts have the same path"), faults_.first();
  }
  // No fault has been recorded on this path, so the sentence is empty, which the caller takes as
  // success.
  return faults_.first();
}

}  // namespace

Checked<EvidenceManifest> parseEvidenceManifest(std::u16string_view text) {
  // Pairs the sentence about the defect with an error of the given kind.
  const auto refuse = [&](std::u16string sentence, ErrorKind kind) {
    return Refusal{std::move(sentence), makeError(kind, "evidence manifest")};
  };
  auto parsed = parseJson(text, kManifestJsonLimits);
  // The node is tested before its kind is read. Text that doesn't parse is refused with the
  // parser's own error, while a valid document such as a list at the root gets "an object
  // expected".
  if (!parsed.node || parsed.node->kind != JsonKind::Object) {
    return refuse(u"manifest.json is not a JSON object: " +
                      (parsed.node ? std::u16string(u"an object expected") : parsed.error),
                  ErrorKind::InvalidData);
  }
  // Declared before the reader, which keeps a reference to it.
  EvidenceManifest manifest;
  ManifestReader reader(manifest);
  std::u16string sentence = reader.read(*parsed.node);
  if (!sentence.empty()) {
    // A manifest from a newer schema gives Unsupported, other defects give InvalidData, so callers
    // can tell the two apart without looking at the sentence.
    return refuse(std::move(sentence), reader.unsupported ? ErrorKind::Unsupported : ErrorKind::InvalidData);
  }
  return manifest;
}

}  // namespace qv
