/*
 * Turns a manifest structure into manifest.json text in two stages: compactText emits the members
 * in a fixed order through one JsonWriter, then indentedText adds line breaks and spaces in a
 * single pass over those characters. When that pass declines, the text is parsed and written out
 * from its tree instead. buildEvidenceManifest is the checked way in: it reads the finished text
 * back with parseEvidenceManifest and returns it only when that succeeds. The helpers share the
 * JsonWriter's text and its `first` flag, so each open needs its matching close, innermost first.
 */
#include <optional>

#include "core/base/Format.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/package/ManifestLimits.h"

namespace qv {
namespace {

// Apart from 1, the stored schemaVersion is ignored: a manifest that says 2 but has an
// investigation is written as 3. At schema 1 a present investigation is not written at all,
// because compactText tests for exactly 3.
std::uint32_t schemaOf(const EvidenceManifest& manifest) {
  if (manifest.schemaVersion == 1) return 1;
  return manifest.investigation.present ? 3 : 2;
}

// Opens an object or list under `name` (or bare inside a list); close() ends it.
void open(JsonWriter& w, std::u16string_view name, char16_t bracket) {
  // A list element has no key, so only the separator is written. On the named path the separator
  // is left to w.key.
  if (name.empty()) {
    w.comma();
  } else {
    w.key(name);
  }
  w.text.push_back(bracket);
  // Nothing is inside the new container yet, so its first member must not get a comma.
  w.first = true;
}

void close(JsonWriter& w, char16_t bracket) {
  w.text.push_back(bracket);
  // The closed container now counts as a member of its parent, so what follows needs a comma.
  // After an empty list `first` would otherwise still be true, and the next member would run on
  // without a separator.
  w.first = false;
}

// Zero is expressed by leaving the member out, so whoever reads the text must take a missing
// member as 0.
void numberIfNotZero(JsonWriter& w, std::u16string_view name, std::uint64_t value) {
  if (value != 0) w.numberMember(name, value);
}

std::u16string_view timeKindText(TimeKind kind) {
  switch (kind) {
    case TimeKind::instant:
      return u"utc";
    case TimeKind::local:
      return u"local";
    case TimeKind::timeOfDay:
      return u"timeOfDay";
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration.
    case TimeKind::none:
      break;
  }
  return u"none";
}

void recordTime(JsonWriter& w, std::u16string_view name, const RecordTime& time) {
  if (time.kind == TimeKind::none) return;
  open(w, name, u'{');
  // The raw ticks and the kind go beside the formatted text, so the value can be restored without
  // parsing a display format.
  w.member(u"text", formatTimePoint(time, true));
  w.member(u"kind", timeKindText(time.kind));
  w.intMember(u"ticks", time.ticks);
  close(w, u'}');
}

// An embedded JSON value (a definition), written as it stands when it parses, else left out.
void rawJson(JsonWriter& w, std::u16string_view name, std::u16string_view json) {
  if (json.empty()) return;
  // The definition is parsed first so that a malformed one cannot spoil the document around it.
  // What gets appended is the text of the parsed tree, not the input characters.
  auto parsed = parseJson(json, kManifestJsonLimits);
  if (!parsed.node) return;
  // The key may be written only once the parse has succeeded; earlier, a refused definition would
  // leave a key without a value.
  w.key(name);
  w.text += JsonNode::toText(*parsed.node);
}

void writeSource(JsonWriter& w, const ManifestSource& s, std::uint32_t schema) {
  open(w, {}, u'{');
  w.numberMember(u"index", s.index);
  // A schema 1 copy gets no scopeEntry even when the field is set, in step with compactText, which
  // leaves completeness and scope out of that schema too.
  if (schema >= 2) numberIfNotZero(w, u"scopeEntry", s.scopeEntry);
  w.member(u"kind", manifestSourceKindName(s.kind));
  w.member(u"role", s.role);
  w.member(u"name", s.name);
  w.memberIfNotEmpty(u"path", s.path);
  w.memberIfNotEmpty(u"fileId", s.fileId);
  numberIfNotZero(w, u"generation", s.generation);
  w.memberIfNotEmpty(u"formatId", s.formatId);
  w.memberIfNotEmpty(u"encoding", s.encoding);
  w.memberIfNotEmpty(u"sourceId", s.sourceId);
  w.memberIfNotEmpty(u"series", s.series);
  w.memberIfNotEmpty(u"storage", s.storage);
  w.memberIfNotEmpty(u"archiveFormat", s.archiveFormat);
  w.memberIfNotEmpty(u"entry", s.entry);
  // For a file these members describe the stored copy, and exactSourceBytes is written even when
  // false. For the other kinds they are absent, not zero.
  if (s.kind == ManifestSourceKind::file) {
    w.numberMember(u"lengthAtCapture", s.lengthAtCapture);
    w.memberIfNotEmpty(u"storedEncoding", s.storedEncoding);
    w.boolMemberText(u"exactSourceBytes", s.exactSourceBytes);
  }
  w.member(u"state", s.state);
  w.numberMember(u"records", s.records);
  w.numberMember(u"events", s.events);
  w.numberMember(u"samples", s.samples);
  w.timeMember(u"from", s.from);
  w.timeMember(u"to", s.to);
  w.stringArrayMember(u"notes", s.notes);
  w.memberIfNotEmpty(u"metricSet", s.metricSet);
  if (!s.metrics.empty()) {
    open(w, u"metrics", u'[');
    // A metric whose definition does not parse still gets its object, with its label and problem
    // if set, so positions in the list stay those of s.metrics.
    for (const auto& metric : s.metrics) {
      open(w, {}, u'{');
      rawJson(w, u"definition", metric.definition);
      w.memberIfNotEmpty(u"label", metric.label);
      w.memberIfNotEmpty(u"problem", metric.problem);
      close(w, u'}');
    }
    close(w, u']');
  }
  if (!s.ranges.empty()) {
    open(w, u"ranges", u'[');
    // Each range ties original bytes to stored ones: sourceStart 5000 with artifactOffset 300
    // means that what began at byte 5000 of the original begins at byte 300 of the artifact. The
    // artifact length is written as its own number, not derived from the source span.
    for (const auto& r : s.ranges) {
      open(w, {}, u'{');
      w.numberMember(u"sourceStart", r.sourceStart);
      w.numberMember(u"sourceEnd", r.sourceEnd);
      w.numberMember(u"artifactOffset", r.artifactOffset);
      w.numberMember(u"artifactLength", r.artifactLength);
      w.numberMember(u"records", r.records);
      w.numberMember(u"lines", r.lines);
      numberIfNotZero(w, u"firstLine", r.firstLine);
      recordTime(w, u"firstTime", r.firstTime);
      recordTime(w, u"lastTime", r.lastTime);
      if (!r.changed.empty()) {
        open(w, u"changed", u'[');
        for (const ManifestSpan& span : r.changed) {
          open(w, {}, u'{');
          w.numberMember(u"sourceStart", span.sourceStart);
          w.numberMember(u"sourceEnd", span.sourceEnd);
          w.numberMember(u"artifactOffset", span.artifactOffset);
          w.numberMember(u"artifactLength", span.artifactLength);
          close(w, u'}');
        }
        close(w, u']');
      }
      close(w, u'}');
    }
    close(w, u']');
  }
  close(w, u'}');
}

void writeHit(JsonWriter& w, const ManifestHit& h) {
  open(w, {}, u'{');
  w.numberMember(u"source", h.source);
  w.numberMember(u"resultIndex", h.resultIndex);
  w.member(u"kind", h.event ? u"event" : u"record");
  // The two kinds of hit are located differently: an event by its recordId alone, a record by its
  // positions in the source and the range that holds it.
  if (h.event) {
    w.numberMember(u"recordId", h.recordId);
  } else {
    w.numberMember(u"recordStart", h.recordStart);
    w.numberMember(u"lineStart", h.lineStart);
    // The pair is written together or not at all. Begin 12 and end 17 give both members; begin 12
    // and end 12, an empty match, give neither.
    if (h.matchBegin < h.matchEnd) {
      w.numberMember(u"matchBegin", h.matchBegin);
      w.numberMember(u"matchEnd", h.matchEnd);
    }
    // The range is written even when it is 0, whereas a line of 0 is left out.
    w.numberMember(u"range", h.range);
    numberIfNotZero(w, u"line", h.line);
  }
  recordTime(w, u"time", h.time);
  // Only the exception is written, so a missing `captured` means true.
  if (!h.captured) w.boolMemberText(u"captured", false);
  close(w, u'}');
}

void writeArtifact(JsonWriter& w, const ManifestArtifact& a) {
  open(w, {}, u'{');
  w.member(u"path", utf8ToUtf16(a.path));
  w.member(u"role", a.role);
  numberIfNotZero(w, u"source", a.source);
  w.numberMember(u"bytes", a.bytes);
  w.member(u"sha256", a.sha256);
  w.memberIfNotEmpty(u"storedEncoding", a.storedEncoding);
  w.memberIfNotEmpty(u"sourceEncoding", a.sourceEncoding);
  w.boolMemberText(u"redacted", a.redacted);
  w.numberMember(u"replacements", a.replacements);
  w.boolMemberText(u"exactSourceBytes", a.exactSourceBytes);
  w.memberIfNotEmpty(u"originalSha256", a.originalSha256);
  close(w, u'}');
}

void writeScope(JsonWriter& w, const EvidenceManifest& m) {
  const auto& scope = m.scope;
  open(w, u"scope", u'{');
  w.member(u"artifact", utf8ToUtf16(scope.artifact));
  w.member(u"inventory", scope.inventory);
  open(w, u"search", u'{');
  w.memberIfNotEmpty(u"state", scope.searchState);
  w.memberIfNotEmpty(u"message", scope.message);
  // `matches` occurs at two levels: here from scope.matches, and at the end of the scope from
  // counts.matches together with matchesExact. They are separate fields and neither is computed
  // from the other.
  w.numberMember(u"matches", scope.matches);
  w.numberMember(u"stored", scope.stored);
  w.boolMemberText(u"truncated", scope.truncated);
  close(w, u'}');
  const auto& c = scope.counts;
  open(w, u"sources", u'{');
  w.numberMember(u"entries", c.entries);
  w.numberMember(u"searched", c.searched);
  w.numberMember(u"incomplete", c.incomplete);
  w.numberMember(u"failed", c.failed);
  w.numberMember(u"skipped", c.skipped);
  w.numberMember(u"excluded", c.excluded);
  w.numberMember(u"notRead", c.notRead);
  w.numberMember(u"withMatches", c.withMatches);
  w.numberMember(u"evidenceSources", c.evidenceSources);
  close(w, u'}');
  open(w, u"kinds", u'{');
  w.numberMember(u"file", c.file);
  w.numberMember(u"compressed", c.compressed);
  w.numberMember(u"archiveEntry", c.archiveEntry);
  w.numberMember(u"archive", c.archive);
  w.numberMember(u"folder", c.folder);
  w.numberMember(u"eventLog", c.eventLog);
  close(w, u'}');
  w.numberMember(u"matches", c.matches);
  w.boolMemberText(u"matchesExact", c.matchesExact);
  close(w, u'}');
}

void writeRedaction(JsonWriter& w, const EvidenceManifest& m) {
  const auto& r = m.redaction;
  open(w, u"redaction", u'{');
  w.boolMemberText(u"applied", r.applied);
  w.member(u"profile", r.profile);
  w.numberMember(u"replacements", r.replacements);
  w.numberMember(u"linesWithheld", r.linesWithheld);
  open(w, u"rules", u'[');
  // Rules that replaced nothing are listed too, and the block is written even when redaction was
  // not applied; the readme is more selective.
  for (const auto& rule : r.rules) {
    open(w, {}, u'{');
    w.member(u"id", rule.id);
    w.member(u"name", rule.name);
    w.numberMember(u"version", rule.version);
    w.boolMemberText(u"builtin", rule.builtin);
    w.numberMember(u"replacements", rule.replacements);
    w.numberMember(u"linesWithheld", rule.linesWithheld);
    close(w, u'}');
  }
  close(w, u']');
  close(w, u'}');
}

std::u16string compactText(const EvidenceManifest& m) {
  // Worked out once and passed on to writeSource, so the version number in the text and the choice
  // of members cannot disagree.
  const std::uint32_t schema = schemaOf(m);
  JsonWriter w;
  // The outermost brace goes straight into the text, because open would put a key or a separator
  // in front of it.
  w.text.push_back(u'{');
  w.member(u"kind", kEvidenceManifestKind);
  w.numberMember(u"schemaVersion", schema);
  w.member(u"packageId", m.packageId);
  w.timeMember(u"createdUtc", m.created);
  open(w, u"createdBy", u'{');
  w.member(u"requestedBy", m.createdBy.requestedBy);
  w.member(u"via", m.createdBy.via);
  w.memberIfNotEmpty(u"client", m.createdBy.client);
  close(w, u'}');
  // Both halves are required; a node without its instance, or the reverse, is left out entirely.
  if (!m.origin.nodeId.empty() && !m.origin.instanceId.empty()) {
    open(w, u"origin", u'{');
    w.member(u"nodeId", m.origin.nodeId);
    w.member(u"instanceId", m.origin.instanceId);
    close(w, u'}');
  }
  open(w, u"product", u'{');
  w.member(u"name", u"Varnek");
  w.member(u"version", m.product.version);
  w.memberIfNotEmpty(u"commit", m.product.commit);
  close(w, u'}');
  w.memberIfNotEmpty(u"note", m.note);
  w.member(u"reason", m.reason);
  if (schema == 3) {
    open(w, u"investigation", u'{');
    w.member(u"id", m.investigation.id);
    w.memberIfNotEmpty(u"origin", m.investigation.origin);
    w.memberIfNotEmpty(u"accessPolicy", m.investigation.accessPolicy);
    w.boolMemberText(u"activityEmbedded", m.investigation.activityEmbedded);
    close(w, u'}');
  }
  // An id or a definition opens the block. If the definition does not parse, rawJson adds nothing,
  // and with id 0 and no query the result is an empty object.
  if (m.search.searchId != 0 || !m.search.definition.empty()) {
    open(w, u"search", u'{');
    numberIfNotZero(w, u"searchId", m.search.searchId);
    w.memberIfNotEmpty(u"query", m.search.query);
    rawJson(w, u"definition", m.search.definition);
    close(w, u'}');
  }
  open(w, u"context", u'{');
  w.numberMember(u"recordsBefore", m.context.recordsBefore);
  w.numberMember(u"recordsAfter", m.context.recordsAfter);
  w.intMember(u"timeBeforeMs", m.context.timeBeforeMs);
  w.intMember(u"timeAfterMs", m.context.timeAfterMs);
  w.boolMemberText(u"parsedRecords", m.context.parsedRecords);
  close(w, u'}');
  open(w, u"timeRange", u'{');
  w.timeMember(u"from", m.timeRange.from);
  w.timeMember(u"to", m.timeRange.to);
  w.memberIfNotEmpty(u"note", m.timeRange.note);
  close(w, u'}');
  if (schema >= 2) {
    // Completeness that was never established counts as partial, even if the `complete` flag is
    // set, so the text claims no more than is known.
    const bool complete = m.completeness.established && m.completeness.complete;
    open(w, u"completeness", u'{');
    w.member(u"state", complete ? u"complete" : u"partial");
    open(w, u"reasons", u'[');
    if (!complete) {
      // Copied because the manifest is const and a stand-by reason may be added. A partial package
      // thus has at least one reason, while a complete one gets an empty list whatever reasons it
      // carries.
      std::vector<std::u16string> reasons = m.completeness.reasons;
      if (reasons.empty())
        reasons.push_back(u"the package's completeness was not established when it was written");
      for (const auto& reason : reasons) {
        // w.string writes just the value, so the separator has to be asked for before each
        // element.
        w.comma();
        w.string(reason);
      }
    }
    close(w, u']');
    close(w, u'}');
    if (m.scope.present) writeScope(w, m);
  }
  w.member(u"hashes", kManifestHashesText);
  writeRedaction(w, m);
  open(w, u"sources", u'[');
  for (const auto& source : m.sources) writeSource(w, source, schema);
  close(w, u']');
  open(w, u"hits", u'[');
  for (const auto& hit : m.hits) writeHit(w, hit);
  close(w, u']');
  open(w, u"artifacts", u'[');
  for (const auto& artifact : m.artifacts) writeArtifact(w, artifact);
  close(w, u']');
  w.memberIfNotEmpty(u"linkedIncident", m.linkedIncident);
  w.boolMemberText(u"shareable", m.shareable);
  if (!m.derivedFrom.packageId.empty()) {
    open(w, u"derivedFrom", u'{');
    w.member(u"packageId", m.derivedFrom.packageId);
    w.member(u"archiveSha256", m.derivedFrom.archiveSha256);
    close(w, u'}');
  }
  w.stringArrayMember(u"limitations", m.limitations);
  w.text.push_back(u'}');
  // The move is needed: a member of a local object is not moved implicitly on return, and the
  // whole text would be copied.
  return std::move(w.text);
}

// The compact text indented as JsonNode::write indents a tree (two spaces a level, ": " after a key, an
// empty object or list kept as "{}" or "[]"), without building the tree: its strings, numbers and words
// are already as that writer gives them. Nothing where a parse under the manifest's limits might refuse
// the text (or it is not the compact writer's): then the tree is built and says.
std::optional<std::u16string> indentedText(std::u16string_view compact) {
  // Half the parser's depth, which leaves a wide margin. Deeper text is not refused here; it
  // merely takes the slower way through the tree.
  constexpr std::uint64_t kDepthKept = kManifestJsonLimits.maxDepth / 2;
  if (compact.size() > kManifestJsonLimits.maxLength) return std::nullopt;
  std::u16string out;
  // Only a first guess to spare reallocations; the string still grows if the indentation needs
  // more.
  out.reserve(compact.size() * 2);
  const auto newLine = [&out](std::size_t depth) {
    out.push_back(u'\n');
    out.append(2 * depth, u' ');
  };
  std::uint64_t values = 0;
  std::size_t depth = 0;  // of the values inside the innermost open container
  for (std::size_t at = 0; at < compact.size();) {
    const char16_t c = compact[at];
    if (c == u'{' || c == u'[') {
      // An object or list counts as one value besides those inside it. The check comes before
      // anything is opened, with depth still that of the parent.
      if (++values > kManifestJsonLimits.maxValues || depth >= kDepthKept) return std::nullopt;
      const char16_t closer = c == u'{' ? u'}' : u']';
      out.push_back(c);
      ++at;
      // An empty container is finished at once: no line break is added and the depth stays as it
      // was.
      if (at < compact.size() && compact[at] == closer) {
        out.push_back(closer);
        ++at;
        continue;
      }
      // The depth grows before the break here and shrinks before it at a closer. For {"a":[1,2]}
      // the key is indented by 2 spaces, the numbers by 4, the ] by 2 and the } by 0, and the
      // count reaches 4: object, list, 1 and 2.
      newLine(++depth);
    } else if (c == u'}' || c == u']') {
      if (depth == 0) return std::nullopt;
      newLine(--depth);
      out.push_back(c);
      ++at;
    } else if (c == u',') {
      out.push_back(c);
      newLine(depth);
      ++at;
    } else if (c == u':') {
      out += u": ";
      ++at;
    } else if (c == u'"') {
      // A backslash skips two characters, so an escaped quote does not end the string: in "a\"b"
      // the scan goes from index 1 to 2, 4 and 5, and six characters are taken.
      std::size_t end = at + 1;
      while (end < compact.size() && compact[end] != u'"') end += compact[end] == u'\\' ? 2 : 1;
      // The double step can land one past the end when the text stops after a backslash, hence >=
      // and not ==.
      if (end >= compact.size()) return std::nullopt;
      ++end;
      // A key is no value of its own.
      if (end >= compact.size() || compact[end] != u':') ++values;
      // Copied whole, so commas, colons and brackets inside a string are never taken for
      // structure.
      out.append(compact.substr(at, end - at));
      at = end;
    } else {
      // A number or a word such as true runs up to the next structural character. The current one
      // is none of those, so at least one character is consumed and the loop moves on.
      std::size_t end = at;
      while (end < compact.size() &&
             std::u16string_view(u",]}:\"{[").find(compact[end]) == std::u16string_view::npos)
        ++end;
      ++values;
      out.append(compact.substr(at, end - at));
      at = end;
    }
    if (values > kManifestJsonLimits.maxValues) return std::nullopt;
  }
  // A container left open means this is not a finished document, so the parser gets to decide.
  if (depth != 0) return std::nullopt;
  return out;
}

}  // namespace

std::u16string writeEvidenceManifest(const EvidenceManifest& manifest) {
  std::u16string compact = compactText(manifest);
  if (std::optional<std::u16string> indented = indentedText(compact)) return std::move(*indented);
  auto parsed = parseJson(compact, kManifestJsonLimits);
  // The unindented text is returned as it is, with no sign of failure; buildEvidenceManifest
  // notices when its own read-back fails.
  if (!parsed.node) return compact;
  std::u16string indented;
  JsonNode::write(indented, *parsed.node, 2, 0, true);
  return indented;
}

Checked<std::u16string> buildEvidenceManifest(const EvidenceManifest& manifest, EvidenceManifest* readBack) {
  std::u16string text = writeEvidenceManifest(manifest);
  auto back = parseEvidenceManifest(text);
  if (back) {
    // The caller's object is assigned only on success; on a refusal it keeps what it held.
    if (readBack != nullptr) *readBack = std::move(*back);
    return text;
  }
  // The reader parses the text under the same limits: parsed once more only to say which way it failed.
  if (!parseJson(text, kManifestJsonLimits).node) {
    // Here the text fails as JSON under the limits, so the sentence gives the sizes and advises
    // fewer hits.
    return Refusal{
        format(u"The manifest would exceed what Varnek reads back ({} hits, {} characters; at most {} JSON "
               u"values and {} characters) - nothing was saved; save fewer hits per package",
               manifest.hits.size(), text.size(), kManifestJsonLimits.maxValues,
               kManifestJsonLimits.maxLength),
        makeError(ErrorKind::LimitExceeded, "evidence manifest")};
  }
  // The JSON itself parses but a manifest check refused it, so the reader's own sentence is quoted
  // and its error passed on as the cause.
  return Refusal{u"The manifest would not read back (" + back.problem() + u") - nothing was saved",
                 back.error()};
}

}  // namespace qv
