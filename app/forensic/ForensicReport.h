#pragma once
// The Forensic Session Report: what this session is, what it observed, what it saved and every write it
// kept in memory or refused, as one text with CR LF line ends.

#include <cstdint>
#include <string>
#include <vector>

#include "core/forensic/ForensicSession.h"

namespace qv {

struct ForensicReportInvestigation {
  std::u16string id;
  std::u16string title;
  std::int64_t started = 0;
  std::uint64_t events = 0;
  std::uint64_t denied = 0;
};

struct ForensicReportEvidence {
  std::u16string id;
  std::int64_t created = 0;
  std::uint64_t size = 0;
  std::u16string sha256;
};

struct ForensicReportEventLog {
  std::u16string name;
  std::vector<std::u16string> uses;  // in the order met, without repeats
};

// What the report is made of, gathered by the main window.
struct ForensicReportFacts {
  std::int64_t now = 0;  // 100-ns ticks since 1601, UTC
  std::int64_t started = 0;
  std::u16string version, flavour, architecture, commit, toolchain;
  std::u16string executable;
  std::u16string executableSha256;  // empty: not available
  std::vector<std::u16string> sources;
  std::vector<ForensicReportEventLog> eventLogs;
  std::vector<ForensicReportInvestigation> investigations;
  bool evidenceStore = false;
  std::vector<ForensicReportEvidence> evidence;
  bool aiAccessAllowed = false;
};

// "  " + the label in 20 columns + the value + CR LF; an empty label continues the row above.
void appendReportRow(std::u16string& out, std::u16string_view label, std::u16string_view value);

std::u16string writeForensicSessionReport(const ForensicReportFacts& facts, const ForensicSession& session,
                                          const ForensicWriteLog& writes);

// Writes the report below the output root's Reports folder; the status text for people.
std::u16string saveForensicSessionReport(std::u16string_view report);

}  // namespace qv
