// The common, group and internal option tables.

#include "cli/table/CommandTable.h"

namespace qv::cli {
namespace {

// Shared by the start options and the timeout group so that both describe the wait alike. The 3s
// is only text here and has to agree with the default that is applied.
constexpr std::u16string_view kTimeoutHelp = u"How long to wait for the running instance (default 3s)";

// A short letter of 0 means the option has only its long form, and an empty value name marks a
// plain switch. commandHelp names four of these options in a fixed line of its own, so a new row
// here does not show up there by itself.
constexpr OptionSpec kCommon[] = {
    {u"help", u'h', {}, u"Show help for the command"},
    {u"quiet", u'q', {}, u"Print only results and errors (errors go to stderr)"},
    {u"verbose", u'v', {}, u"More detailed output"},
    {u"portable", 0, {}, u"Use the data folder beside the varnek executable (portable mode)"},
    {u"version", 0, {}, u"Print the version and exit"},
};

// Help prints these rows under their own heading. The timeout row is also in kTimeout, so a
// command with both group bits would list it twice.
constexpr OptionSpec kStartOptionRows[] = {
    {u"forensic",
     0,
     {},
     u"Forensic Mode: Varnek intentionally persists nothing on this computer (memory only)"},
    {u"output-root", 0, u"folder",
     u"With --forensic: Evidence, reports and exports may be written only below this existing folder"},
    {u"new-instance", 0, {}, u"Start a separate instance instead of using the running one"},
    {u"new-window",
     0,
     {},
     u"Open in a new linked window of the running Varnek (one investigation, several windows)"},
    {u"tray", 0, {}, u"Start hidden in the notification area"},
    {u"minimized", 0, {}, u"Start minimized"},
    {u"autostart", 0, {}, u"Started at login (used by the autostart entry)"},
    {u"safe-mode", 0, {}, u"Ignore the saved workspace, monitored files, alert rules and custom formats"},
    {u"timeout", 0, u"duration", kTimeoutHelp},
};

constexpr OptionSpec kOutput[] = {
    {u"output", 0, u"format", u"Output format: text (default), json, jsonl or csv"},
};
// Goes with exit code 11, ConfirmationRequired, which is described as a destructive command that
// needs --yes.
constexpr OptionSpec kYes[] = {
    {u"yes", 0, {}, u"Confirm the destructive operation (required in scripts)"},
};
constexpr OptionSpec kDryRun[] = {
    {u"dry-run", 0, {}, u"Show what would change, change nothing"},
};
// A group of one row, so a command can accept the waiting limit without the other start options.
constexpr OptionSpec kTimeout[] = {
    {u"timeout", 0, u"duration", kTimeoutHelp},
};
// The headless format commands leave the custom formats out under it, as a window started so does.
constexpr OptionSpec kSafeMode[] = {
    {u"safe-mode", 0, {}, u"Leave the custom formats out"},
};
// A relay started in safe mode leaves node.id as it is, as a window in safe mode does.
constexpr OptionSpec kRelaySafeMode[] = {
    {u"safe-mode", 0, {}, u"Do not make node.id in the data folder (AI clients see a node id for this run)"},
};

// These rows are reachable only through internalOptions(), not through a group bit, and the help
// builders in HelpText.cpp do not ask for them. Adjacent literals form one help string, so the
// blanks at their ends matter.
constexpr OptionSpec kInternal[] = {
    {u"internal-perf-log", 0, u"path", u"(internal) diagnostics log: startup timings, heap reports"},
    {u"internal-linked", 0, u"file",
     u"(internal) start as a linked window from the request its Primary wrote"},
    {u"internal-instance-scope", 0, u"name",
     u"(internal) a separate instance family - test and acceptance isolation"},
    {u"internal-synthetic-events",
     0,
     {},
     u"(internal) Event Log channels named Varnek-Synthetic... are synthetic streams - flood measurements"},
    {u"internal-slow-io", 0, u"ms:folder",
     u"(internal) files below the folder are read like a slow network share - UI responsiveness "
     u"measurements"},
    {u"internal-shell-sandbox", 0, u"name",
     u"(internal) autostart, Explorer entries and shortcuts go to a sandbox key and folder, never the user's "
     u"- "
     u"acceptance runs"},
    {u"internal-no-pseudo-console",
     0,
     {},
     u"(internal) the integrated terminal behaves as on Windows without ConPTY (Windows Server 2016) - "
     u"compatibility acceptance"},
};

}  // namespace

// Takes a single bit, not a mask: kYesOption | kDryRunOption matches no case and gives nothing, so
// callers test the bits one by one. A new group needs a case here and an entry in kGroupBits
// before its rows appear in command help.
std::span<const OptionSpec> optionGroup(unsigned bit) {
  switch (bit) {
    case kStartOptions:
      return kStartOptionRows;
    case kOutputOption:
      return kOutput;
    case kYesOption:
      return kYes;
    case kDryRunOption:
      return kDryRun;
    case kTimeoutOption:
      return kTimeout;
    case kSafeModeOption:
      return kSafeMode;
    case kRelaySafeModeOption:
      return kRelaySafeMode;
    default:
      return {};
  }
}

std::span<const OptionSpec> commonOptions() {
  return kCommon;
}

// The same array as the kStartOptions case, for callers that treat the start options apart from
// the other groups.
std::span<const OptionSpec> startOptions() {
  return kStartOptionRows;
}

std::span<const OptionSpec> internalOptions() {
  return kInternal;
}

}  // namespace qv::cli
