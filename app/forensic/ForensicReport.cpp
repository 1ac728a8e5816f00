/*
 * Writes the session report as plain text and saves it below the output root. The writer works
 * from the facts, session and write log passed to it and gathers nothing itself, so the same input
 * gives the same sections in the same order. Saving takes the finished text, picks an unused dated
 * name, writes through an export sink and answers with a sentence for the user, on success and
 * failure alike.
 */
#include "app/forensic/ForensicReport.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/export/FileExportSink.h"
#include "core/files/FileHelpers.h"
#include "core/files/OutputRootFiles.h"
#include "core/log/AppLog.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

// Limits the listed sources, not the count in the heading: with 130 sources the heading says 130,
// 100 are listed and a last line says "... and 30 more".
constexpr std::size_t kMaxSources = 100;

// Zero ticks stand for a time that was not set and print as a dash instead of a date.
std::u16string timeText(std::int64_t ticks) {
  return ticks == 0 ? u"-" : formatLocalTime(ticks, true, false);
}

std::u16string_view kindWord(OutputKind kind) {
  switch (kind) {
    case OutputKind::File:
      return u"file";
    case OutputKind::Folder:
      return u"folder";
    case OutputKind::Remove:
      return u"remove";
    case OutputKind::Rename:
      return u"rename";
    case OutputKind::Registry:
      return u"desktop integration";
    default:
      return u"shell";
  }
}

}  // namespace

// Labels are padded to 20 characters after two spaces, so values line up in the same column; a
// longer label is not cut but pushes its value right. An empty label continues the row above.
void appendReportRow(std::u16string& out, std::u16string_view label, std::u16string_view value) {
  out += format(u"  {:<20}{}\r\n", label, value);
}

// Lines end in CRLF throughout, which suits the saved file; a view that wants bare \n has to
// convert.
std::u16string writeForensicSessionReport(const ForensicReportFacts& facts, const ForensicSession& session,
                                          const ForensicWriteLog& writes) {
  const bool restricted = session.hasOutputRoot;
  std::u16string out = u"Varnek Forensic Session Report\r\n" + std::u16string(30, u'=') + u"\r\n";
  appendReportRow(out, u"Generated", timeText(facts.now) + u" (local time) - the session is still running");
  out += u"\r\nProduct\r\n";
  appendReportRow(
      out, u"Varnek",
      format(u"{} ({}, {}, commit {})", facts.version, facts.flavour, facts.architecture, facts.commit));
  appendReportRow(out, u"Toolchain", facts.toolchain);
  appendReportRow(out, u"Executable", facts.executable);
  appendReportRow(out, u"Executable SHA-256",
                  facts.executableSha256.empty() ? u"(not available)" : facts.executableSha256);
  out += u"\r\nSession\r\n";
  appendReportRow(out, u"Started", timeText(facts.started) + u" (local time)");
  appendReportRow(out, u"Ended", u"not yet - this report is of the running session");
  appendReportRow(out, u"Runtime mode", u"FORENSIC");
  appendReportRow(out, u"Persistence",
                  restricted ? u"Restricted output - Varnek's own state in memory only" : u"Memory only");
  if (restricted) {
    std::u16string root = session.outputRoot;
    // The resolved path is added only if it differs, for instance when the root was given through
    // a symbolic link, so the reader sees where files really go.
    if (session.outputRootResolved != session.outputRoot)
      root += u" (resolved: " + session.outputRootResolved + u")";
    appendReportRow(out, u"Output root", root);
  } else {
    appendReportRow(out, u"Output root", u"none - nothing is saved on this computer");
  }
  // This sentence runs on into the next row, whose ending depends on the output root; reword the
  // two together.
  appendReportRow(
      out, u"Guarantee",
      u"Varnek performs no intentional persistent application writes to the investigated environment "
      u"while");
  appendReportRow(
      out, u"",
      restricted ? u"Forensic Mode is active - except Evidence, reports and exports below the output root."
                 : u"strict Forensic Mode is active.");
  appendReportRow(out, u"Not claimed",
                  u"the system, drivers and security software may still write because a process runs (swap,");
  appendReportRow(out, u"", u"core dumps, journald, antivirus) - not Varnek's application writes.");

  out += format(u"\r\nSources observed ({})\r\n", facts.sources.size());
  for (std::size_t i = 0; i < facts.sources.size() && i < kMaxSources; ++i)
    out += u"  " + facts.sources[i] + u"\r\n";
  if (facts.sources.size() > kMaxSources)
    out += format(u"  ... and {} more\r\n", facts.sources.size() - kMaxSources);

  // The facts are const, so a copy is sorted. The uses inside each log keep the order in which
  // they were recorded.
  std::vector<ForensicReportEventLog> logs = facts.eventLogs;
  std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  out += format(u"\r\nEvent logs observed ({})\r\n", logs.size());
  for (const auto& log : logs) {
    std::u16string uses;
    // Joins without a leading separator, as in "open as a tab; AI query allowed".
    for (const auto& use : log.uses) uses += (uses.empty() ? u"" : u"; ") + use;
    out += format(u"  {:<46}{}\r\n", log.name, uses);
  }

  out += format(u"\r\nAI investigations ({}) - kept in memory for this session\r\n",
                facts.investigations.size());
  for (const auto& inv : facts.investigations) {
    // The title is left out with its quotes when empty, and the plural follows the count: "1
    // event", but "0 events".
    out += format(u"  {}  started {}  {} event{}, {} denied{}\r\n", inv.id, timeText(inv.started), inv.events,
                  inv.events == 1 ? u"" : u"s", inv.denied,
                  inv.title.empty() ? u"" : u"  \"" + inv.title + u"\"");
  }

  out += format(u"\r\nEvidence packages saved ({})\r\n", facts.evidence.size());
  for (const auto& package : facts.evidence) {
    out += format(u"  {}  {}  {}  SHA-256 {}\r\n", package.id, timeText(package.created),
                  formatByteSize(package.size), package.sha256);
  }
  // The heading already says 0; this line tells the reader whether packages could still be saved
  // in this session.
  if (facts.evidence.empty()) {
    out += restricted ? u"  none yet - saved packages go to " + session.outputRoot + u"/Evidence\r\n"
                      : u"  none - memory only: Evidence is not saved on this computer\r\n";
  }

  // The two totals come from the log's own counters, not from the entries below, so they hold even
  // when the list has overflowed.
  out += format(u"\r\nBlocked persistence attempts ({} kept in memory, {} refused)\r\n", writes.keptInMemory,
                writes.refused);
  if (writes.entries.empty()) out += u"  none\r\n";
  for (const auto& entry : writes.entries) {
    // One row stands for a distinct target, with its number of attempts and the times of the first
    // and last. Allowed entries read "until exit"; whatever is neither that nor kept in memory
    // reads "refused".
    out += format(u"  {:<15}{:<9}{:<26}{}  x{}  ({} - {})\r\n",
                  entry.disposition == OutputPlace::KeptInMemory ? u"kept in memory"
                  : entry.disposition == OutputPlace::Allowed    ? u"until exit"
                                                                 : u"refused",
                  kindWord(entry.kind), entry.what, entry.where, entry.count, timeText(entry.firstSeen),
                  timeText(entry.lastSeen));
  }
  if (writes.overflow)
    out += format(u"  ... more distinct targets than listed ({} at most) - counted above\r\n",
                  kMaxForensicWriteEntries);

  out += u"\r\nWarnings\r\n";
  // The two warnings are independent, so both can appear; "none" is printed only with an output
  // root and AI access on.
  std::vector<std::u16string> warnings;
  if (!restricted)
    warnings.push_back(
        u"Memory only: when Varnek closes, this session's jobs, AI activity, alerts and this report are gone "
        u"- copy "
        u"what you need, or start with --output-root to save Evidence and reports.");
  if (!facts.aiAccessAllowed)
    warnings.push_back(
        u"AI access is off (Tools > Allow AI Access): no AI client can investigate in this session.");
  for (const auto& warning : warnings) out += u"  - " + warning + u"\r\n";
  if (warnings.empty()) out += u"  none\r\n";
  return out;
}

// The returned text is meant to be shown as it is; the report dialog puts it in place of its
// intro.
std::u16string saveForensicSessionReport(std::u16string_view report) {
  const ForensicSession& session = forensicSession();
  const std::int64_t now = preciseNow();
  // If the conversion to local time fails, the name is built from the unconverted time, so the
  // save still goes ahead.
  const TimeParts t = splitTicks(fileTimeToLocal(now).value_or(now));
  // A second save within the same second takes a name of its own instead of replacing the first.
  const std::u16string path =
      uniqueOutputPath(u"Reports", format(u"Varnek-Forensic-Session-{:04}{:02}{:02}-{:02}{:02}{:02}.txt",
                                          t.date.year, t.date.month, t.date.day, t.hour, t.minute, t.second));
  // An empty path means no usable name could be had; it is caught here, before a sink is created.
  if (!session.hasOutputRoot || path.empty())
    return u"Not saved: the Reports folder cannot be created below the output root.";
  auto sink = FileExportSink::create(path);
  if (!sink) return u"Not saved: " + errorText(sink.error());
  // The UTF-8 byte order mark lets editors recognise the encoding; it exists in the file, not in
  // the shown or copied report.
  std::string bytes = "\xEF\xBB\xBF" + utf16ToUtf8(report);
  // commit runs only after a successful write, and the log entry and "Saved" follow only after a
  // successful commit, so neither claims a file that was not completed.
  if (!(*sink)->write(bytes) || !(*sink)->commit()) return u"Not saved: the file could not be written";
  appLog(LogCategory::Application, u"Forensic Session Report saved", path);
  return u"Saved: " + path;
}

}  // namespace qv
