#pragma once
// The AI Access Report: what an AI client connected to this Varnek can access right now, as a plain text
// (CR LF after every line). It is written from a snapshot the window assembles from its AI access state:
// the rules already judged, the data protection rules by name, kind and replacement only, and the MCP
// tools by what they may change. It holds no log content, no rule pattern or literal and no token.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

struct AiAccessReportRule {
  std::u16string id;
  std::u16string description;  // "Allow the folder /var/log and its subfolders" and the like
  std::u16string label;
  std::u16string path;  // as written
  bool enabled = true;
  bool deny = false;
  bool eventLog = false;
  bool file = false;  // an exact file rule
  bool sessionOnly = false;
  std::u16string resolvedPath;  // empty when it cannot be used now
  std::u16string problem;       // why it cannot be used now
  bool blockedByExclusion = false;
  std::optional<std::u16string> broadWarning;  // the path is a whole file system or holds the home folder
};

struct AiAccessReportProtectionRule {
  std::u16string name;
  std::u16string kind;  // "field names", "literal text" or "value pattern"
  std::u16string replacement;
  bool builtin = false;
};

// One tool of the MCP tool table as the report counts it.
struct AiAccessReportTool {
  std::u16string name;
  std::u16string consentKey;  // empty for a tool that needs no consent
  bool writes = false;
  bool documentation = false;  // answered from the build's documentation
};

struct AiAccessReportInput {
  std::u16string generatedLocal;
  std::u16string generatedUtc;
  std::u16string version;
  std::u16string commit;
  std::u16string configuration;
  std::u16string nodeId;
  std::u16string instanceId;
  std::u16string windowLabel;
  std::u16string accessPolicyId;
  bool aiAccess = false;
  bool safeMode = false;
  bool httpEnabled = false;
  bool httpOnNetwork = false;
  bool extended = false;
  std::vector<AiAccessReportRule> rules;
  std::u16string rulesBlocked;
  std::vector<std::pair<std::u16string, bool>> consents;
  bool protectionUsable = false;
  std::vector<AiAccessReportProtectionRule> protectionRules;  // built-in first
  std::u16string dataProtectionError;
  std::uint64_t openFiles = 0;
  std::uint64_t openEventLogs = 0;
  std::uint64_t openMetricsViews = 0;
  std::u16string outputMode = u"normal";
  std::u16string persistenceMode = u"normal";
  std::u16string outputRoot;
  std::vector<AiAccessReportTool> tools;
};

std::u16string writeAiAccessReport(const AiAccessReportInput& state);
// "Varnek-AI-Access-2026-11-11-134218.txt".
std::u16string aiAccessReportFileName(int year, int month, int day, int hour, int minute, int second);
// The label of a consent key, or the key itself.
std::u16string consentLabel(std::u16string_view key);

}  // namespace qv
