#include "ai/reports/AiAccessReport.h"

#include <gtest/gtest.h>

#include "ai/reports/ReportFixture.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

AiAccessReportRule ruleOf(std::u16string id, std::u16string description, std::u16string path,
                          bool usable = true) {
  AiAccessReportRule rule;
  rule.id = std::move(id);
  rule.description = std::move(description);
  rule.path = std::move(path);
  if (usable) rule.resolvedPath = rule.path;
  return rule;
}

AiAccessReportTool toolOf(std::u16string name, std::u16string consentKey = {}, bool documentation = false) {
  AiAccessReportTool tool;
  tool.name = std::move(name);
  tool.writes = !consentKey.empty();
  tool.consentKey = std::move(consentKey);
  tool.documentation = documentation;
  return tool;
}

AiAccessReportInput reportedState() {
  AiAccessReportInput state;
  state.generatedLocal = u"2026-03-01 11:00:00";
  state.generatedUtc = u"2026-03-01T10:00:00.0000000Z";
  state.version = u"1.2.0";
  state.commit = u"abc1234";
  state.configuration = u"Release";
  state.nodeId = u"node-1";
  state.instanceId = u"run-1";
  state.windowLabel = u"Ops (Window 2)";
  state.accessPolicyId = u"ap-0123456789abcdef";
  state.aiAccess = true;
  state.httpEnabled = true;
  state.httpOnNetwork = true;
  state.extended = true;
  AiAccessReportRule logs = ruleOf(u"root-1", u"Allow the folder /var/log and its subfolders", u"/var/log");
  logs.label = u"logs";
  logs.sessionOnly = true;
  AiAccessReportRule secret =
      ruleOf(u"root-2", u"Deny the folder /var/log/secret and its subfolders", u"/var/log/secret");
  secret.deny = true;
  AiAccessReportRule root = ruleOf(u"root-3", u"Allow the folder / and its subfolders", u"/");
  root.broadWarning = u"a whole file system";
  AiAccessReportRule gone = ruleOf(u"root-4", u"Allow the file /srv/app.log", u"/srv/app.log", false);
  gone.file = true;
  gone.problem = u"the file does not exist now";
  AiAccessReportRule off = ruleOf(u"root-5", u"Allow the folder /home and its subfolders", u"/home");
  off.enabled = false;
  off.broadWarning = u"holds the home folder";
  state.rules = {logs, secret, root, gone, off};
  state.consents = {{u"mcp.allowFormatSave", false},
                    {u"mcp.allowSearchSave", true},
                    {u"mcp.allowAlertManage", false},
                    {u"mcp.allowEvidenceSave", true}};
  state.protectionUsable = true;
  state.protectionRules.push_back({u"Passwords", u"value pattern", u"***", true});
  state.protectionRules.push_back({u"Tokens", u"field names", u"[token]", false});
  state.openFiles = 1;
  state.openMetricsViews = 2;
  state.tools = {toolOf(u"varnek_status"), toolOf(u"varnek_save_search", u"mcp.allowSearchSave"),
                 toolOf(u"varnek_pin_search", u"mcp.allowEvidenceSave"),
                 toolOf(u"varnek_save_evidence", u"mcp.allowEvidenceSave"),
                 toolOf(u"varnek_get_knowledge", {}, true)};
  return state;
}

TEST(AiAccessReportTest, TheReportOfALiveState) {
  EXPECT_EQ(toUtf8(writeAiAccessReport(reportedState())), test::crlfLines(R"(Varnek - AI Access Report
What an AI client connected to this Varnek can access right now (generated from its live state).

Generated:      2026-03-01 11:00:00 (2026-03-01T10:00:00.0000000Z)
Varnek:         1.2.0 (abc1234), Release
This instance:  run-1 - Ops (Window 2)
Node:           node-1
Access policy:  ap-0123456789abcdef (an AI Investigation Report names the policy each AI call ran under by this identity)

--------------------------------------------------------------------------------
1. AI access (MCP)
--------------------------------------------------------------------------------
Allow AI Access (MCP):      ON
AI clients are answered:    yes
Transports:
  stdio (varnek mcp --stdio, this computer, the user's own account):  available
  HTTP (bearer token):  ON - listening on the NETWORK

--------------------------------------------------------------------------------
2. What an AI client may read
--------------------------------------------------------------------------------
What is open in Varnek (the Safe Workspace) is readable: 1 file, 0 event logs, 2 Metrics Views.
Reading files from disk (Extended Investigation): available

AI access rules (default deny - nothing else on this computer is readable; an exclusion always wins):
  [root-1] Allow the folder /var/log and its subfolders (this session only) "logs" - in effect
  [root-2] Deny the folder /var/log/secret and its subfolders - in effect
  [root-3] Allow the folder / and its subfolders - in effect
  [root-4] Allow the file /srv/app.log - cannot be used now: the file does not exist now
  [root-5] Allow the folder /home and its subfolders - disabled
  3 allow rules and 1 exclusion enabled.
  A path outside the rules is refused as outside_investigation_access - without saying whether it exists.
  An exact file rule (app.log) never covers its rotated generations (app.log.1, app.log.2.gz).

Archives and compressed logs (inside the rules only):
  - a compressed log (.gz, .zst, .xz, .bz2, .lz4) is a file like any other;
  - an archive's entries (ZIP, 7Z, RAR, TAR) are read only when a request asks for archive contents, and only of an
    allowed archive; archives inside archives never;

--------------------------------------------------------------------------------
3. What an AI client may change (each needs its own consent on top of AI access)
--------------------------------------------------------------------------------
  Allow AI to save custom formats              off   ()
  Allow AI to save searches and Metric Sets    ON   (varnek_save_search)
  Allow AI to manage alerts                    off   ()
  Allow AI to save evidence and pin searches   ON   (varnek_pin_search, varnek_save_evidence)
  Deleting an evidence package is only ever a request: the user confirms it in Varnek.
  Never possible for an AI client: changing its own access rules or data protection, settings, running
  programs or commands, writing outside Varnek's stores.
  The MCP interface: 5 tools - 1 read, 3 change data (with the consents above), 1 answer from this
  build's documentation.

--------------------------------------------------------------------------------
4. AI Data Protection (applied to every answer before it leaves Varnek)
--------------------------------------------------------------------------------
Searches and analyses use the original data; what an AI client receives is protected first: a secret value is
replaced ("Password=***", "Authorization: Bearer ***"); a value under a sensitive field name is replaced whole.
GUIDs, IP addresses and e-mail addresses are not masked by default. Only the user changes the rules, in Varnek.

Rules (name - kind - replacement):
  [built-in] Passwords - value pattern - "***"
  [user] Tokens - field names - "[token]"
  1 built-in, 1 of the user's (enabled).
  Patterns and literal texts of the user's rules are not shown in this report.

--------------------------------------------------------------------------------
5. Warnings
--------------------------------------------------------------------------------
  ! MCP over HTTP listens on the network: any computer that can reach it and holds the token can ask.
  ! A broad folder is allowed for AI clients: / - a whole file system
  ! AI clients may change Varnek data: Allow AI to save searches and Metric Sets.
  ! AI clients may change Varnek data: Allow AI to save evidence and pin searches.

This report holds no secret, no file content, no rule pattern or literal and no token.
)"));
}

TEST(AiAccessReportTest, StatesThatKeepAnswersBackAreReported) {
  AiAccessReportInput state = reportedState();
  state.aiAccess = false;
  state.httpOnNetwork = false;
  state.safeMode = true;
  state.extended = false;
  state.rules.clear();
  for (auto& consent : state.consents) consent.second = false;
  state.protectionUsable = false;
  state.dataProtectionError = u"rule Tokens: bad pattern";
  state.outputMode = u"forensic";
  state.persistenceMode = u"memoryOnly";
  state.openFiles = 0;
  const std::string text = toUtf8(writeAiAccessReport(state));
  for (std::string_view line : {
           "Runtime:        FORENSIC - persistence: memory only\r\n",
           "Output:         none - Varnek saves nothing on this computer\r\n",
           "an evidence package or a report file is refused (forensic_policy_denied).\r\n",
           "AI clients are answered:    NO\r\n",
           "  AI access is off: no AI client gets any answer about sources until the user turns it on.\r\n",
           "  HTTP (bearer token):  ON - this computer only\r\n",
           "Safe mode: Varnek changes nothing for AI clients and reads nothing from disk for them.\r\n",
           ": 0 files, 0 event logs, 2 Metrics Views.\r\n",
           "  (none)\r\n  0 allow rules and 0 exclusions enabled.\r\n",
           "  The user's rules cannot be used: rule Tokens: bad pattern\r\n",
           "  ! The AI Data Protection rules cannot be used - AI answers are refused.\r\n\r\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("AI clients may change"), std::string::npos);
  EXPECT_EQ(text.find("listens on the network"), std::string::npos);
}

TEST(AiAccessReportTest, NamesOfTheReportFileAndTheConsents) {
  EXPECT_EQ(aiAccessReportFileName(2026, 11, 11, 13, 42, 18), u"Varnek-AI-Access-2026-11-11-134218.txt");
  EXPECT_EQ(consentLabel(u"mcp.allowAlertManage"), u"Allow AI to manage alerts");
  EXPECT_EQ(consentLabel(u"mcp.other"), u"mcp.other");
}

}  // namespace
}  // namespace qv
