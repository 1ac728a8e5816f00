/*
 * Converts between the evidence library's records and single-line JSON objects. A manifest is
 * condensed into an entry, the entry becomes a "pkg" line, and the parser turns that line back
 * into an equal entry apart from what is not stored. Writers and parsers share only the key names
 * and the defaults of left-out members, so a change on one side needs the same change on the
 * other. A package line carries the whole entry, because a reader of the journal lets a later line
 * replace an earlier one with the same id. The parsers insist on type, id and, for packages,
 * digest; other members fall back to defaults.
 */
#include "evidence/store/EvidenceCatalog.h"

#include "core/json/JsonLines.h"
#include "core/json/JsonObjectWriter.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidencePackageId.h"

namespace qv {
namespace {

// Limits the names held per entry, not the counts: a package with 20 sources keeps 16 names and an
// nSources of 20.
constexpr std::size_t kCatalogSourceNames = 16;

// Lowercase digits only: a digest in capitals makes its whole line invalid.
bool isSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Members of the wrong type count as absent.
struct LineReader {
  // Borrowed, so the parsed object must outlive the reader, as it does in both parsers.
  const FlatJsonObject& object;
  std::u16string text(std::string_view key) const {
    auto it = object.find(key);
    return it != object.end() && it->second.kind == FlatJsonValue::Kind::Text ? utf8ToUtf16(it->second.text)
                                                                              : std::u16string();
  }
  std::int64_t integer(std::string_view key) const {
    auto it = object.find(key);
    return it != object.end() && it->second.kind == FlatJsonValue::Kind::Integer ? it->second.integer : 0;
  }
  // A negative number becomes 0. A plain cast would turn -1 into 18446744073709551615.
  std::uint64_t count(std::string_view key) const {
    const std::int64_t value = integer(key);
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
  }
  // The caller chooses what a missing or wrongly typed flag means, since the default is not false
  // for every key.
  bool flag(std::string_view key, bool absent) const {
    auto it = object.find(key);
    return it != object.end() && it->second.kind == FlatJsonValue::Kind::Flag ? it->second.flag : absent;
  }
  // Tells a stored 0 from no value, which count() cannot do. A negative number counts as absent.
  bool has(std::string_view key) const {
    auto it = object.find(key);
    return it != object.end() && it->second.kind == FlatJsonValue::Kind::Integer && it->second.integer >= 0;
  }
};

}  // namespace

// Both the commit of a new package and the recovery of an unlisted one build their entry here, so
// the two give the same entry for the same manifest, size and digest.
EvidenceEntry evidenceEntryFromManifest(const EvidenceManifest& m, std::uint64_t archiveBytes,
                                        std::u16string_view archiveSha256) {
  EvidenceEntry e;
  e.id = m.packageId;
  e.created = m.created;
  e.note = m.note;
  e.incident = m.linkedIncident;
  for (std::size_t i = 0; i < m.sources.size() && i < kCatalogSourceNames; ++i)
    e.sources.push_back(m.sources[i].name);
  e.nSources = m.sources.size();
  e.nEvidence = artifactSourceCount(m);
  if (m.scope.present) {
    const auto& c = m.scope.counts;
    e.scope = c.entries;
    // Three kinds of shortfall become one figure: 2 not read, 1 failed and 3 incomplete give 6.
    e.scopeFailed = c.notRead + c.failed + c.incomplete;
    e.scopeExcluded = c.excluded + c.skipped;
    e.scopeMatched = c.withMatches;
  }
  // Stays empty when completeness was not established, so "partial" is never said of a package for
  // which it is simply unknown.
  if (m.completeness.established) e.complete = m.completeness.complete ? u"complete" : u"partial";
  e.from = m.timeRange.from;
  e.to = m.timeRange.to;
  e.bytes = archiveBytes;
  // The sum of the member sizes that the manifest lists, as opposed to the size of the archive in
  // e.bytes.
  for (const auto& artifact : m.artifacts) e.content += artifact.bytes;
  e.redacted = m.redaction.applied;
  e.replacements = m.redaction.replacements;
  e.sha256 = std::u16string(archiveSha256);
  e.by = m.createdBy.requestedBy;
  e.via = m.createdBy.via;
  e.reason = m.reason;
  e.search = m.search.searchId;
  e.hits = static_cast<std::uint32_t>(m.hits.size());
  e.artifacts = static_cast<std::uint32_t>(m.artifacts.size());
  e.shareable = m.shareable;
  e.derived = m.derivedFrom.packageId;
  return e;
}

// Members left out here are those whose absence the parser reads as the same default, so an entry
// survives the round trip. archiveMissing is not written, because it describes the folder and not
// the package.
std::string writeCatalogLine(const EvidenceEntry& e) {
  JsonObjectWriter w;
  w.member("t", "pkg");
  w.addText("id", e.id);
  w.intMember("created", e.created);
  if (!e.note.empty()) w.addText("note", e.note);
  if (!e.incident.empty()) w.addText("incident", e.incident);
  // The names share one text member, separated by tabs, since the line is a flat object without
  // arrays: "a" and "b" become "a", tab, "b".
  std::u16string names;
  for (const auto& name : e.sources) {
    if (!names.empty()) names.push_back(u'\t');
    names += name;
  }
  w.addText("sources", names);
  w.intMember("from", e.from);
  w.intMember("to", e.to);
  w.unsignedMember("bytes", e.bytes);
  w.unsignedMember("content", e.content);
  w.boolMember("redacted", e.redacted);
  w.unsignedMember("replacements", e.replacements);
  w.addText("sha256", e.sha256);
  w.addText("by", e.by);
  w.addText("via", e.via);
  w.addText("reason", e.reason);
  w.unsignedMember("hits", e.hits);
  w.unsignedMember("artifacts", e.artifacts);
  if (e.search != 0) w.unsignedMember("search", e.search);
  if (e.shareable) {
    w.boolMember("shareable", true);
    w.addText("derived", e.derived);
  }
  // A withdrawn request needs no key of its own: the next line of the package has neither member,
  // and the parser then gives an empty name and the time 0.
  if (!e.delReq.empty()) {
    w.addText("delReq", e.delReq);
    w.intMember("delReqAt", e.delReqAt);
  }
  w.unsignedMember("nSources", e.nSources);
  w.unsignedMember("nEvidence", e.nEvidence);
  // Without scope entries all four counts are left out, and each is read back as 0.
  if (e.scope != 0) {
    w.unsignedMember("scope", e.scope);
    w.unsignedMember("scopeFailed", e.scopeFailed);
    w.unsignedMember("scopeExcluded", e.scopeExcluded);
    w.unsignedMember("scopeMatched", e.scopeMatched);
  }
  if (!e.complete.empty()) w.addText("complete", e.complete);
  return w.finish();
}

std::string writeDeletionLine(std::u16string_view id) {
  JsonObjectWriter w;
  w.member("t", "del");
  w.addText("id", id);
  return w.finish();
}

// Reads the members that decide about the line first and gives up if one is wrong. The rest never
// rejects a line: a missing or mistyped member takes its default.
std::optional<CatalogLine> parseCatalogLine(std::string_view utf8) {
  auto parsed = parseFlatJsonObject(utf8, false);
  if (!parsed) return std::nullopt;
  const LineReader r{*parsed};
  const auto t = parsed->find("t");
  const auto id = parsed->find("id");
  if (t == parsed->end() || t->second.kind != FlatJsonValue::Kind::Text || id == parsed->end() ||
      id->second.kind != FlatJsonValue::Kind::Text || !isEvidencePackageId(utf8ToUtf16(id->second.text))) {
    return std::nullopt;
  }
  CatalogLine line;
  EvidenceEntry& e = line.entry;
  e.id = utf8ToUtf16(id->second.text);
  // A deletion needs nothing but the id; the other fields of its entry keep their defaults.
  if (t->second.text == "del") {
    line.deletion = true;
    return line;
  }
  // A package line without a well-formed digest is refused, because the store later hands this
  // value to verification as the archive's expected digest.
  const auto sha = parsed->find("sha256");
  if (t->second.text != "pkg" || sha == parsed->end() || sha->second.kind != FlatJsonValue::Kind::Text ||
      !isSha256Hex(sha->second.text)) {
    return std::nullopt;
  }
  e.created = r.integer("created");
  e.note = r.text("note");
  e.incident = r.text("incident");
  const std::u16string names = r.text("sources");
  // The loop ends by its break, at the last name. For "a", tab, "b" the first pass takes "a" and
  // moves start to 2, the second finds no tab and takes "b". An empty text gives no names at all.
  for (std::size_t start = 0; !names.empty();) {
    const std::size_t tab = names.find(u'\t', start);
    // When no tab follows, npos is passed on as the length, which takes the rest of the text.
    e.sources.push_back(names.substr(start, tab == std::u16string::npos ? tab : tab - start));
    if (tab == std::u16string::npos) break;
    start = tab + 1;
  }
  e.from = r.integer("from");
  e.to = r.integer("to");
  e.bytes = r.count("bytes");
  e.content = r.count("content");
  // Without the flag a package counts as redacted, which is also the default of EvidenceEntry.
  e.redacted = r.flag("redacted", true);
  e.replacements = r.count("replacements");
  e.sha256 = r.text("sha256");
  e.by = r.text("by");
  e.via = r.text("via");
  e.reason = r.text("reason");
  e.hits = static_cast<std::uint32_t>(r.count("hits"));
  e.artifacts = static_cast<std::uint32_t>(r.count("artifacts"));
  e.search = r.count("search");
  e.shareable = r.flag("shareable", false);
  e.derived = r.text("derived");
  e.delReq = r.text("delReq");
  e.delReqAt = r.integer("delReqAt");
  // A line without these counts takes the number of names it lists; a stored 0 is kept as 0.
  e.nSources = r.has("nSources") ? r.count("nSources") : e.sources.size();
  e.nEvidence = r.has("nEvidence") ? r.count("nEvidence") : e.sources.size();
  e.scope = r.count("scope");
  e.scopeFailed = r.count("scopeFailed");
  e.scopeExcluded = r.count("scopeExcluded");
  e.scopeMatched = r.count("scopeMatched");
  e.complete = r.text("complete");
  return line;
}

std::string writeFailureLine(const EvidenceFailureRecord& f) {
  JsonObjectWriter w;
  w.member("t", "fail");
  w.addText("id", f.id);
  w.unsignedMember("job", f.job);
  if (f.search != 0) w.unsignedMember("search", f.search);
  w.intMember("started", f.started);
  w.intMember("ended", f.ended);
  w.addText("state", f.state);
  w.addText("code", f.code);
  // Cuts the reason at 1000 UTF-16 units, which bounds what one failure can add to the file.
  w.addText("reason", std::u16string_view(f.reason).substr(0, kMaxFailureReasonChars));
  w.unsignedMember("hits", f.hits);
  w.addText("by", f.by);
  return w.finish();
}

std::optional<EvidenceFailureRecord> parseFailureLine(std::string_view utf8) {
  auto parsed = parseFlatJsonObject(utf8, false);
  if (!parsed) return std::nullopt;
  const LineReader r{*parsed};
  EvidenceFailureRecord f;
  f.id = r.text("id");
  if (r.text("t") != u"fail" || !isEvidencePackageId(f.id)) return std::nullopt;
  f.job = r.count("job");
  f.search = r.count("search");
  f.started = r.integer("started");
  f.ended = r.integer("ended");
  // Read by hand and not through r.text(), which would replace the record's default "failed" with
  // an empty text when the member is absent.
  const auto state = parsed->find("state");
  if (state != parsed->end() && state->second.kind == FlatJsonValue::Kind::Text)
    f.state = utf8ToUtf16(state->second.text);
  f.code = r.text("code");
  // Cut again on reading, so the limit also holds for a longer reason found in the file.
  f.reason = r.text("reason").substr(0, kMaxFailureReasonChars);
  f.hits = r.count("hits");
  f.by = r.text("by");
  return f;
}

}  // namespace qv
