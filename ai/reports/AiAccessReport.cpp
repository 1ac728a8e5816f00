/*
 * Builds a plain-text report of what an AI client can reach, purely from the state passed in. One
 * writer per section appends CR LF lines to a shared ReportText, in the order of the printed
 * section numbers. Some writers also add warnings to it as they go, so the closing warnings
 * section can be written only after all of them have run. The state is only read, and the finished
 * text is returned to the caller, which has to store or show it.
 */
#include "ai/reports/AiAccessReport.h"

#include "core/base/Format.h"

namespace qv {
namespace {

// Column at which the ON/off state starts in the consent list, in UTF-16 units. The longest label
// in consentLabel has 42, so it still gets two blanks of padding; a new label longer than 44 would
// push its own state out of the column.
constexpr std::size_t kConsentLabelWidth = 44;

// Only exactly one is singular, so zero reads "0 files".
std::u16string_view pluralS(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

// Lines ended by CR LF, and the warnings collected on the way for the last section.
struct ReportText {
  std::u16string text;
  // Kept without the "  ! " mark or a line end; both are added when the last section prints them,
  // in the order they were collected.
  std::vector<std::u16string> warnings;

  // Called without an argument it writes an empty line. The value must not hold a line break of
  // its own if the text is to keep one entry per line.
  void line(std::u16string_view value = {}) {
    text += value;
    text += u"\r\n";
  }
  // Starts with an empty line, so a section need not end with one.
  void heading(std::u16string_view title) {
    line();
    line(std::u16string(80, u'-'));
    line(title);
    line(std::u16string(80, u'-'));
  }
};

void writeHead(ReportText& out, const AiAccessReportInput& state) {
  out.line(u"Varnek - AI Access Report");
  out.line(
      u"What an AI client connected to this Varnek can access right now (generated from its live state).");
  out.line();
  out.line(format(u"Generated:      {} ({})", state.generatedLocal, state.generatedUtc));
  // Commit and configuration are optional: each brings its own separator, so an empty one leaves
  // no stray brackets or comma.
  out.line(format(u"Varnek:         {}{}{}", state.version,
                  state.commit.empty() ? u"" : u" (" + state.commit + u")",
                  state.configuration.empty() ? u"" : u", " + state.configuration));
  out.line(format(u"This instance:  {}{}", state.instanceId,
                  state.windowLabel.empty() ? u"" : u" - " + state.windowLabel));
  out.line(format(u"Node:           {}", state.nodeId));
  out.line(format(
      u"Access policy:  {} (an AI Investigation Report names the policy each AI call ran under by this "
      u"identity)",
      state.accessPolicyId));
  // Every output mode other than "normal" is reported as forensic. Within it only
  // "restrictedOutput" names an output root; any other persistence mode is reported as memory
  // only.
  if (state.outputMode == u"normal") return;
  const bool restricted = state.persistenceMode == u"restrictedOutput";
  out.line(format(u"Runtime:        FORENSIC - persistence: {}",
                  restricted ? u"restricted output" : u"memory only"));
  out.line(u"Output:         " + (restricted
                                      ? u"Evidence, reports and exports only below " + state.outputRoot
                                      : std::u16string(u"none - Varnek saves nothing on this computer")));
  out.line(
      u"Forensic Mode grants AI clients nothing more: the rules, consents and AI Data Protection below apply "
      u"as "
      u"listed; what");
  out.line(
      u"is changed or saved in this session (rules, consents, definitions an AI client saves) lasts for this "
      u"session only;");
  out.line(restricted ? u"an evidence package or a report file is written only below the output root."
                      : u"an evidence package or a report file is refused (forensic_policy_denied).");
}

void writeAccess(ReportText& out, const AiAccessReportInput& state) {
  out.heading(u"1. AI access (MCP)");
  out.line(format(u"Allow AI Access (MCP):      {}", state.aiAccess ? u"ON" : u"off"));
  // Both conditions are needed for an answer. The two explanations below are tested separately, so
  // both appear when access is off and the rules are unusable too.
  out.line(
      format(u"AI clients are answered:    {}", state.aiAccess && state.protectionUsable ? u"yes" : u"NO"));
  if (!state.aiAccess)
    out.line(u"  AI access is off: no AI client gets any answer about sources until the user turns it on.");
  if (!state.protectionUsable)
    out.line(
        u"  The AI Data Protection rules cannot be used: Varnek refuses AI answers until the user fixes "
        u"them.");
  out.line(u"Transports:");
  out.line(u"  stdio (varnek mcp --stdio, this computer, the user's own account):  available");
  out.line(format(u"  HTTP (bearer token):  {}{}", state.httpEnabled ? u"ON" : u"off",
                  state.httpOnNetwork ? u" - listening on the NETWORK" : u" - this computer only"));
  if (state.httpEnabled && state.httpOnNetwork)
    out.warnings.emplace_back(
        u"MCP over HTTP listens on the network: any computer that can reach it and holds the token can ask.");
  if (state.safeMode)
    out.line(u"Safe mode: Varnek changes nothing for AI clients and reads nothing from disk for them.");
}

void writeReadable(ReportText& out, const AiAccessReportInput& state) {
  out.heading(u"2. What an AI client may read");
  out.line(
      format(u"What is open in Varnek (the Safe Workspace) is readable: {} file{}, {} event log{}, {} "
             u"Metrics View{}.",
             state.openFiles, pluralS(state.openFiles), state.openEventLogs, pluralS(state.openEventLogs),
             state.openMetricsViews, pluralS(state.openMetricsViews)));
  // The choices must be std::u16string: two bare literals would decay to pointers, and a literal
  // cannot be added to a pointer.
  out.line(u"Reading files from disk (Extended Investigation): " +
           (state.extended ? std::u16string(u"available")
                           : std::u16string(u"not available - only what is open in Varnek can be read")));
  out.line();
  out.line(
      u"AI access rules (default deny - nothing else on this computer is readable; an exclusion always "
      u"wins):");
  // A block does not cut the section short: the rules are still listed below with their own
  // states, and the reason is repeated among the warnings.
  if (!state.rulesBlocked.empty()) {
    out.line(u"  BLOCKED: " + state.rulesBlocked);
    out.warnings.emplace_back(
        u"The AI access rules are blocked (a rule could not be read): nothing is read from disk for AI "
        u"clients until "
        u"the user reviews them.");
  }
  if (state.rules.empty()) out.line(u"  (none)");
  std::uint64_t allows = 0;
  std::uint64_t exclusions = 0;
  // Every rule is listed, but only enabled ones are counted or can warn. An enabled allow rule, a
  // disabled allow rule and an enabled exclusion give three lines and the total "1 allow rule and
  // 1 exclusion enabled."
  for (const AiAccessReportRule& rule : state.rules) {
    std::u16string stateText;
    // The first state that applies wins: disabled hides any other problem, and an allow rule
    // covered by an exclusion is shown as such even if its path does not resolve. Exclusions skip
    // the second test and are judged by their path alone.
    if (!rule.enabled) {
      stateText = u"disabled";
    } else if (!rule.deny && rule.blockedByExclusion) {
      stateText = u"allows nothing (an exclusion covers it)";
    } else {
      // An empty resolved path is what marks a rule as unusable; the problem text is read only
      // then.
      stateText = rule.resolvedPath.empty() ? u"cannot be used now: " + rule.problem : u"in effect";
    }
    out.line(format(u"  [{}] {}{}{} - {}", rule.id, rule.description,
                    rule.sessionOnly ? u" (this session only)" : u"",
                    rule.label.empty() ? u"" : u" \"" + rule.label + u"\"", stateText));
    if (!rule.enabled) continue;
    // The conditional yields the counter itself, so the increment lands in one of the two. It
    // counts enabled rules, not effective ones: a rule shown as "cannot be used now" is included.
    ++(rule.deny ? exclusions : allows);
    // Limited to folder allow rules that carry a warning text, which is dereferenced only after
    // the test. A folder rule that an exclusion covers still warns.
    if (!rule.deny && !rule.eventLog && !rule.file && rule.broadWarning)
      out.warnings.push_back(u"A broad folder is allowed for AI clients: " + rule.path + u" - " +
                             *rule.broadWarning);
  }
  out.line(format(u"  {} allow rule{} and {} exclusion{} enabled.", allows, pluralS(allows), exclusions,
                  pluralS(exclusions)));
  out.line(
      u"  A path outside the rules is refused as outside_investigation_access - without saying whether it "
      u"exists.");
  out.line(u"  An exact file rule (app.log) never covers its rotated generations (app.log.1, app.log.2.gz).");
  out.line();
  out.line(u"Archives and compressed logs (inside the rules only):");
  out.line(u"  - a compressed log (.gz, .zst, .xz, .bz2, .lz4) is a file like any other;");
  out.line(
      u"  - an archive's entries (ZIP, 7Z, RAR, TAR) are read only when a request asks for archive contents, "
      u"and "
      u"only of an");
  out.line(u"    allowed archive; archives inside archives never;");
}

void writeChanges(ReportText& out, const AiAccessReportInput& state) {
  const std::vector<AiAccessReportTool>& tools = state.tools;
  out.heading(u"3. What an AI client may change (each needs its own consent on top of AI access)");
  for (const auto& [key, on] : state.consents) {
    std::u16string label = consentLabel(key);
    // resize would also cut a longer label, so it is used only to pad.
    if (label.size() < kConsentLabelWidth) label.resize(kConsentLabelWidth, u' ');
    std::u16string names;
    // Tools are matched to a consent by exact key and joined in the order of the tool list. A
    // consent no tool uses prints empty brackets.
    for (const AiAccessReportTool& tool : tools)
      if (tool.consentKey == key) names += (names.empty() ? u"" : u", ") + tool.name;
    out.line(format(u"  {} {}   ({})", label, on ? u"ON" : u"off", names));
  }
  for (const auto& [key, on] : state.consents)
    if (on) out.warnings.push_back(u"AI clients may change Varnek data: " + consentLabel(key) + u".");
  out.line(u"  Deleting an evidence package is only ever a request: the user confirms it in Varnek.");
  out.line(
      u"  Never possible for an AI client: changing its own access rules or data protection, settings, "
      u"running");
  out.line(u"  programs or commands, writing outside Varnek's stores.");
  std::uint64_t reading = 0;
  std::uint64_t changing = 0;
  std::uint64_t documentation = 0;
  // Each tool falls in exactly one group, so the three counts add up to the number of tools.
  // Writing is tested first: a tool flagged as both writing and documentation counts as changing
  // data.
  for (const AiAccessReportTool& tool : tools)
    ++(tool.writes ? changing : tool.documentation ? documentation : reading);
  out.line(format(
      u"  The MCP interface: {} tools - {} read, {} change data (with the consents above), {} answer from "
      u"this",
      reading + changing + documentation, reading, changing, documentation));
  out.line(u"  build's documentation.");
}

void writeProtection(ReportText& out, const AiAccessReportInput& state) {
  out.heading(u"4. AI Data Protection (applied to every answer before it leaves Varnek)");
  // With unusable rules the section ends here, since listing rules that are not being applied
  // would mislead the reader.
  if (!state.protectionUsable) {
    out.line(u"  The user's rules cannot be used: " + state.dataProtectionError);
    out.line(u"  Varnek refuses every AI answer until they are fixed (Tools > AI Data Protection...).");
    out.warnings.emplace_back(u"The AI Data Protection rules cannot be used - AI answers are refused.");
    return;
  }
  out.line(
      u"Searches and analyses use the original data; what an AI client receives is protected first: a secret "
      u"value is");
  out.line(
      u"replaced (\"Password=***\", \"Authorization: Bearer ***\"); a value under a sensitive field name is "
      u"replaced whole.");
  out.line(
      u"GUIDs, IP addresses and e-mail addresses are not masked by default. Only the user changes the rules, "
      u"in Varnek.");
  out.line();
  out.line(u"Rules (name - kind - replacement):");
  std::size_t builtin = 0;
  // Only name, kind and replacement are printed. Patterns and literal texts must stay out, as the
  // line after the list and the report's last line both promise.
  for (const AiAccessReportProtectionRule& rule : state.protectionRules) {
    out.line(format(u"  {}{} - {} - \"{}\"", rule.builtin ? u"[built-in] " : u"[user] ", rule.name, rule.kind,
                    rule.replacement));
    if (rule.builtin) ++builtin;
  }
  // The built-in count is taken from the same list, so the subtraction cannot wrap: 12 rules with
  // 9 built in leave 3 of the user's. No enabled flag is tested here, so the caller has to pass
  // enabled rules only for the wording to hold.
  out.line(
      format(u"  {} built-in, {} of the user's (enabled).", builtin, state.protectionRules.size() - builtin));
  out.line(u"  Patterns and literal texts of the user's rules are not shown in this report.");
}

}  // namespace

// Gives the wording for both the consent list and its warnings, so the two agree. The comparison
// is exact, and an unknown key comes back unchanged, which keeps a new consent visible under its
// raw key.
std::u16string consentLabel(std::u16string_view key) {
  if (key == u"mcp.allowFormatSave") return u"Allow AI to save custom formats";
  if (key == u"mcp.allowSearchSave") return u"Allow AI to save searches and Metric Sets";
  if (key == u"mcp.allowAlertManage") return u"Allow AI to manage alerts";
  if (key == u"mcp.allowEvidenceSave") return u"Allow AI to save evidence and pin searches";
  return std::u16string(key);
}

// Fields are zero-padded and run from year to second, so names sort by time. The time has no
// colons, which Windows file names do not allow: hour 9, minute 5, second 2 gives 090502. Values
// are not range-checked.
std::u16string aiAccessReportFileName(int year, int month, int day, int hour, int minute, int second) {
  return format(u"Varnek-AI-Access-{:04}-{:02}-{:02}-{:02}{:02}{:02}.txt", year, month, day, hour, minute,
                second);
}

std::u16string writeAiAccessReport(const AiAccessReportInput& state) {
  ReportText out;
  writeHead(out, state);
  writeAccess(out, state);
  writeReadable(out, state);
  writeChanges(out, state);
  writeProtection(out, state);
  out.heading(u"5. Warnings");
  if (out.warnings.empty()) out.line(u"  None.");
  for (const auto& warning : out.warnings) out.line(u"  ! " + warning);
  out.line();
  // A promise about everything the writers print: any field added to the report has to keep this
  // sentence true.
  out.line(u"This report holds no secret, no file content, no rule pattern or literal and no token.");
  return out.text;
}

}  // namespace qv
