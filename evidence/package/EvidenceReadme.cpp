/*
 * Writes the package's plain-text readme from the same manifest structure that manifest.json is
 * made from. writeEvidenceReadme calls the section functions in reading order, and each appends to
 * one shared Lines buffer whose text is moved out at the end. The sources and the artifacts are
 * cut at a limit and refer to manifest.json for the rest; notes, redaction rules and limitations
 * are not cut.
 */
#include "evidence/package/EvidenceReadme.h"

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "evidence/package/EvidencePackageId.h"

namespace qv {
namespace {

class Lines {
 public:
  // Every line, the last one included, ends in CR LF, so callers pass text without a line end.
  void add(std::u16string_view line) {
    text_ += line;
    text_ += u"\r\n";
  }
  // Moves the text out, so it belongs after the last add.
  std::u16string take() { return std::move(text_); }

 private:
  std::u16string text_;
};

std::u16string orDash(std::u16string_view text) {
  return text.empty() ? std::u16string(u"-") : std::u16string(text);
}

void header(Lines& out, const EvidenceManifest& m) {
  out.add(u"Varnek evidence package " + m.packageId);
  // The 24 is the length of the title's fixed part, including its last space, so a 19-character id
  // gets 43 signs. Rewording the title means changing this number.
  out.add(std::u16string(m.packageId.size() + 24, u'='));
  out.add(u"");
  out.add(u"Created:      " + formatTicksIso(m.created) + u" (UTC)");
  out.add(u"Created by:   Varnek " + m.product.version +
          (m.product.commit.empty() ? std::u16string() : u" (" + m.product.commit + u")"));
  out.add(u"Requested by: " + m.createdBy.requestedBy + u" via " + m.createdBy.via +
          (m.createdBy.client.empty() ? std::u16string() : u" (client: " + m.createdBy.client + u")"));
  if (!m.origin.nodeId.empty() && !m.origin.instanceId.empty()) {
    out.add(u"Captured on:  Varnek node " + m.origin.nodeId + u", run " + m.origin.instanceId);
  }
  out.add(u"Reason:       " + m.reason);
  if (!m.note.empty()) out.add(u"Note:         " + m.note);
  if (m.investigation.present) {
    const auto& inv = m.investigation;
    out.add(u"AI investigation: " + inv.id + (inv.origin.empty() ? std::u16string() : u" - " + inv.origin) +
            (inv.accessPolicy.empty() ? std::u16string() : u", access policy " + inv.accessPolicy));
    // The first wording names files inside the archive, so activityEmbedded must be true only when
    // they are stored there.
    out.add(inv.activityEmbedded ? u"                  its observable activity (tool calls, not reasoning) "
                                   u"is in ai/activity.txt and "
                                   u"ai/activity.json."
                                 : u"                  Varnek's AI Investigation Report (Tools > AI "
                                   u"Investigation Activity) says what "
                                   u"the AI client did.");
  }
  // Depends on the shareable flag, whereas the manifest writes derivedFrom whenever its packageId
  // is set.
  if (m.shareable) {
    out.add(u"Shareable copy of " + m.derivedFrom.packageId + u" (archive SHA-256 " +
            m.derivedFrom.archiveSha256 + u"): local paths and node identity removed.");
  }
}

void coverage(Lines& out, const EvidenceManifest& m) {
  out.add(u"");
  // Both ends are needed: a range with only one positive end is reported as not established.
  if (m.timeRange.from <= 0 || m.timeRange.to <= 0) {
    out.add(u"Time range:   not established" +
            (m.timeRange.note.empty() ? std::u16string() : u" - " + m.timeRange.note));
  } else {
    out.add(u"Time range:   " + formatTicksIso(m.timeRange.from) + u" .. " + formatTicksIso(m.timeRange.to) +
            u" (UTC)");
  }
  if (!m.search.query.empty()) out.add(u"Search:       " + m.search.query);
  const auto& c = m.context;
  // Times appear if either one is positive, and then both are shown in whole seconds: 90000 ms
  // before and 0 after gives "; 90 s before, 0 s after", and 1500 ms reads as 1 s.
  out.add(format(u"Context:      {} records before, {} after{}", c.recordsBefore, c.recordsAfter,
                 c.timeBeforeMs > 0 || c.timeAfterMs > 0
                     ? format(u"; {} s before, {} s after", c.timeBeforeMs / 1000, c.timeAfterMs / 1000)
                     : std::u16string()));
  out.add(format(u"Hits:         {}", m.hits.size()));
  // With nothing established the line is left out, while the manifest writes "partial" in that
  // case.
  if (m.completeness.established) {
    std::u16string line =
        u"Completeness: " + std::u16string(m.completeness.complete ? u"complete" : u"PARTIAL");
    // The first reason follows a dash and the others a semicolon, as in "PARTIAL - a; b".
    for (std::size_t i = 0; i < m.completeness.reasons.size(); ++i) {
      line += (i == 0 ? u" - " : u"; ") + m.completeness.reasons[i];
    }
    out.add(line);
  }
  if (m.scope.present) {
    const auto& s = m.scope.counts;
    out.add(format(
        u"Scope:        {} source(s) the search's scope reached - {} searched, {} not to their end, {} "
        u"failed, {} skipped, {} excluded, {} not read",
        s.entries, s.searched, s.incomplete, s.failed, s.skipped, s.excluded, s.notRead));
    out.add(
        format(u"              matches in {} of them ({} match(es){}); this package keeps the evidence of {}",
               s.withMatches, s.matches, s.matchesExact ? u"" : u", counted from the stored results",
               s.evidenceSources));
    // A complete inventory needs no remark. Any value other than "complete" and "cut", an empty
    // one included, gets the last wording.
    const std::u16string_view tail =
        m.scope.inventory == u"complete" ? u""
        : m.scope.inventory == u"cut"
            ? u" (CUT: more sources than an inventory holds)"
            : u" (only the sources of the search's results: the search kept no inventory)";
    out.add(u"              " + utf8ToUtf16(m.scope.artifact) +
            u" lists each source, its identity, the bytes searched and its outcome" + std::u16string(tail));
  }
}

void sources(Lines& out, const EvidenceManifest& m, std::size_t limit) {
  out.add(u"");
  out.add(u"Sources");
  out.add(u"-------");
  for (std::size_t i = 0; i < m.sources.size(); ++i) {
    // Tested before the entry is printed, so exactly `limit` entries appear: 12 sources with a
    // limit of 10 give ten entries and "... and 2 more". A list of exactly 10 gets no such line.
    if (i == limit) {
      out.add(format(u"... and {} more source(s) - manifest.json lists every one", m.sources.size() - limit));
      break;
    }
    const auto& s = m.sources[i];
    // The number is padded as in packageMemberPath, so source-007 here is the folder
    // sources/source-007 in the archive.
    out.add(format(u"source-{:03}  {} ({}, {}) - {}", s.index, s.name, manifestSourceKindName(s.kind), s.role,
                   s.state));
    if (!s.path.empty()) out.add(u"            " + s.path);
    if (s.kind == ManifestSourceKind::eventLog) {
      out.add(format(u"            {} event(s)", s.events));
    } else if (s.kind == ManifestSourceKind::metrics) {
      out.add(format(u"            {} sample(s) of {} series", s.samples, s.metrics.size()));
    } else {
      // An unknown format or encoding shows as a dash, but an empty stored encoding is reported as
      // UTF-8.
      out.add(format(u"            {} range(s), {} record(s), format {}, encoding {} (stored as {}{})",
                     s.ranges.size(), s.records, orDash(s.formatId), orDash(s.encoding),
                     s.storedEncoding.empty() ? std::u16string(u"UTF-8") : s.storedEncoding,
                     s.exactSourceBytes ? u", exact source bytes" : u""));
    }
    for (const auto& note : s.notes) out.add(u"            note: " + note);
  }
}

void redaction(Lines& out, const EvidenceManifest& m) {
  out.add(u"");
  out.add(u"Redaction");
  out.add(u"---------");
  const auto& r = m.redaction;
  // Stops here because the rule counts and the note about markers would mislead a reader of an
  // unredacted package.
  if (!r.applied) {
    out.add(u"Not applied.");
    return;
  }
  out.add(
      format(u"Applied (profile \"{}\"): {} replacement(s), {} line(s) withheld because a rule could not "
             u"check them.",
             r.profile, r.replacements, r.linesWithheld));
  for (const auto& rule : r.rules) {
    // Rules that changed nothing are skipped to keep the list short; manifest.json still has them.
    if (rule.replacements == 0 && rule.linesWithheld == 0) continue;
    out.add(format(
        u"  {} ({}, version {}): {} replacement(s){}", rule.name, rule.id, rule.version, rule.replacements,
        rule.linesWithheld != 0 ? format(u", {} line(s) withheld", rule.linesWithheld) : std::u16string()));
  }
  out.add(
      u"Secrets are replaced by markers such as [REDACTED:bearer-token]; their values are not in this "
      u"package.");
}

void files(Lines& out, const EvidenceManifest& m, std::size_t limit) {
  out.add(u"");
  out.add(u"Files and integrity");
  out.add(u"-------------------");
  for (std::size_t i = 0; i < m.artifacts.size(); ++i) {
    if (i == limit) {
      out.add(format(u"... and {} more file(s) - manifest.json lists every one", m.artifacts.size() - limit));
      break;
    }
    const auto& a = m.artifacts[i];
    // The size is right-aligned to 12 places, but the path before it is not padded, so columns
    // line up only for paths of equal length.
    out.add(format(u"{}  {:>12} bytes  sha256 {}", utf8ToUtf16(a.path), a.bytes, a.sha256));
  }
  // Each element is one output line and an empty one is a blank line. Adjacent literals without a
  // comma join into one element, so a dropped comma would silently merge two lines.
  static constexpr std::u16string_view kClosing[] = {
      u"",
      u"The SHA-256 values above are of the files as stored in this archive (after redaction), not of the "
      u"original",
      u"logs. original.txt holds the captured byte ranges of a file one after another; manifest.json maps "
      u"each range",
      u"to its byte offsets in the original file (sourceStart / sourceEnd) and in original.txt "
      u"(artifactOffset).",
      u"records.jsonl, events.jsonl and metrics.jsonl hold one JSON object per line.",
      u"",
      u"To check the files without Varnek: unzip the archive and compare each file's SHA-256 with "
      u"manifest.json, e.g.",
      u"  PowerShell:  Get-FileHash -Algorithm SHA256 sources\\source-001\\original.txt",
      u"  Linux/macOS: sha256sum sources/source-001/original.txt",
      u"The archive's own SHA-256 is recorded outside it (the sender's Varnek Evidence Store and "
      u"<package>.zip.sha256).",
      u"These hashes show the files are unchanged since Varnek wrote the manifest; they do not identify who "
      u"made it."};
  for (const auto line : kClosing) out.add(line);
  for (const auto& limitation : m.limitations) out.add(u"Limitation: " + limitation);
}

}  // namespace

// The limit applies to each list by itself: 5 allows five sources and also five files.
std::u16string writeEvidenceReadme(const EvidenceManifest& manifest, std::size_t listLimit) {
  Lines out;
  header(out, manifest);
  coverage(out, manifest);
  sources(out, manifest, listLimit);
  redaction(out, manifest);
  files(out, manifest, listLimit);
  return out.take();
}

}  // namespace qv
