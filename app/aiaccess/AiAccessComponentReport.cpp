// Tools > Generate AI Access Report...: the AI access state tool calls are judged under, written as the
// plain-text report and saved where the user (or the Forensic Mode session) says.

#include "app/aiaccess/AiAccessComponent.h"
#include "app/aiaccess/IAiCallProtection.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "ai/access/AiAccessRuleChange.h"
#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiAccessState.h"
#include "ai/protection/AiDataProtection.h"
#include "ai/reports/AiAccessReport.h"
#include "app/dialogs/TextViewDlg.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "core/files/AtomicFile.h"
#include "core/files/OutputRootFiles.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/tools/ToolSpec.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// ValuePattern leaves the switch for the final return, so a value outside the enum also gets a
// text and every path returns one.
std::u16string protectionKindText(AiProtectionRule::Kind kind) {
  switch (kind) {
    case AiProtectionRule::Kind::FieldNames:
      return u"field names";
    case AiProtectionRule::Kind::Literal:
      return u"literal text";
    case AiProtectionRule::Kind::ValuePattern:
      break;
  }
  return u"value pattern";
}

// The report's own view of the state: rules with how they stand now, protection rules by name only,
// and the tools by what they may change.
AiAccessReportInput reportInputOf(const AiAccessState& state) {
  // Works from the given state alone and asks no peer or setting again, so that all parts of the
  // report describe the same moment.
  AiAccessReportInput input;
  input.generatedLocal = state.generatedLocal;
  input.generatedUtc = state.generatedUtc;
  input.version = state.version;
  input.commit = state.commit;
  input.configuration = state.configuration;
  input.nodeId = state.nodeId;
  input.instanceId = state.instanceId;
  input.windowLabel = state.windowLabel;
  input.accessPolicyId = aiAccessPolicyId(state);
  input.aiAccess = state.aiAccess;
  input.safeMode = state.safeMode;
  input.httpEnabled = state.httpEnabled;
  input.httpOnNetwork = state.httpOnNetwork;
  input.extended = state.extended;
  input.rulesBlocked = state.rulesBlocked;
  input.consents = state.consents;
  input.openFiles = state.openFiles;
  input.openEventLogs = state.openEventLogs;
  input.openMetricsViews = state.openMetricsViews;
  input.outputMode = state.outputMode;
  input.persistenceMode = state.persistenceMode;
  input.outputRoot = state.outputRoot;
  // The rules are judged once and as a whole list, because isBlockedByExclusion below needs the
  // others to say whether an exclusion covers this one.
  const std::vector<AiAccessRuleState> judged = aiAccessRuleState(state.rules);
  for (const AiAccessRuleState& rule : judged) {
    AiAccessReportRule row;
    row.id = rule.rule.id;
    row.description = describeAiAccessRule(rule.rule);
    row.label = rule.rule.label;
    row.path = rule.rule.path;
    row.enabled = rule.rule.enabled;
    row.deny = rule.rule.deny;
    row.eventLog = rule.rule.eventLog;
    row.file = rule.rule.kind == AiAccessRule::Kind::File;
    row.sessionOnly = rule.rule.sessionOnly;
    // An event log rule names a log and not a place on disk, so its display text stands where a
    // file rule shows the resolved path.
    row.resolvedPath = rule.rule.eventLog ? rule.displayPath : rule.resolvedPath;
    row.problem = rule.problem;
    row.blockedByExclusion = isBlockedByExclusion(judged, rule);
    // The warning about broad access is worked out from a file system path, so event log rules go
    // without it.
    if (!rule.rule.eventLog) row.broadWarning = broadAccessWarning(rule.rule.path);
    input.rules.push_back(std::move(row));
  }
  // A null dataProtection means the rules could not be made usable. The list of protection rules
  // then stays empty and the error text explains why.
  input.protectionUsable = state.dataProtection != nullptr;
  input.dataProtectionError = state.dataProtectionError;
  if (state.dataProtection) {
    // The pattern is not among the four values handed on, so the report cannot print it.
    for (const AiProtectionRule& rule : state.dataProtection->rules)
      input.protectionRules.push_back(
          {rule.name, protectionKindText(rule.kind), rule.replacement, rule.builtin});
  }
  for (const mcp::ToolSpec& tool : mcp::toolTable()) {
    AiAccessReportTool row;
    row.name = utf8ToUtf16(tool.name);
    row.consentKey = utf8ToUtf16(tool.settingsKey);
    row.writes = tool.writes;
    // A tool that is local but writes counts under writes only, so the two flags are never both
    // set.
    row.documentation = tool.local && !tool.writes;
    input.tools.push_back(std::move(row));
  }
  return input;
}

// The Save As of a text file, in the Documents folder under the suggested name; empty when cancelled.
std::u16string pickTextFileToSave(QWidget* owner, const std::u16string& suggestedName) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString picked = QFileDialog::getSaveFileName(
      owner, QStringLiteral("Save the AI Access Report"),
      documents + QLatin1Char('/') + ui::toQString(suggestedName), QStringLiteral("Text (*.txt)"));
  return ui::fromQString(picked);
}

}  // namespace

// Takes the environment once and passes that same copy on to readMcpPermissions, so the identity
// and the permissions in the state belong together. It goes through peers_, so it may run only
// after takePeers and before releasePeers.
AiAccessState AiAccessComponent::aiAccessStateNow() {
  const mcp::InvestigationEnvironment environment = peers_->calls.mcpEnvironment();
  AiAccessState state;
  // One clock reading serves both texts, so the local and the UTC time name the same instant.
  const std::int64_t now = preciseNow();
  state.generatedLocal = formatLocalTime(now, true, false);
  state.generatedUtc = formatTicksIso(now);
  state.version = environment.version;
  state.commit = environment.commit;
  state.configuration = environment.configuration;
  state.nodeId = environment.source.nodeId;
  state.instanceId = environment.instanceId;
  const std::u16string& name = environment.source.instanceName;
  const std::u16string& display = environment.source.displayName;
  // Display name "Lab" and instance name "node1" give "Lab (node1)". If one of them is empty the
  // other stands alone, without brackets; if both are, the label is empty.
  state.windowLabel = display.empty() ? name : name.empty() ? display : display + u" (" + name + u")";
  readMcpPermissions(environment, state);
  // Without a workspace the counts keep the values that AiAccessState starts with.
  if (const Workspace* workspace = host_.workspace()) {
    state.openFiles = workspace->fileDocumentIds().size();
    state.openEventLogs = workspace->eventDocumentIds().size();
    state.openMetricsViews = workspace->listDocuments().size();
  }
  return state;
}

// Fills in only the permission part of the state and leaves identity, times and document counts to
// the caller. The window and HTTP switches come from the settings as they are now, while the rules
// and consents come from the environment passed in.
void AiAccessComponent::readMcpPermissions(const mcp::InvestigationEnvironment& environment,
                                           AiAccessState& state) {
  state.aiAccess = settings().mcp.allowWindow;
  state.safeMode = start_.global.safeMode;
  state.httpEnabled = settings().mcp.httpEnabled;
  // Follows the bind setting alone, so it can be true while httpEnabled is false; a reader has to
  // look at both.
  state.httpOnNetwork = settings().mcp.httpBind == 1;
  state.extended = environment.extendedAvailable;
  state.rules = environment.accessRules;
  state.rulesBlocked = environment.accessRulesProblem;
  // The assignment replaces the whole list, so filling the same state twice does not double the
  // consents.
  state.consents = {{u"mcp.allowFormatSave", environment.allowFormatSave},
                    {u"mcp.allowSearchSave", environment.allowSearchSave},
                    {u"mcp.allowAlertManage", environment.allowAlertManage},
                    {u"mcp.allowEvidenceSave", environment.allowEvidenceSave}};
  // May be null, and callers must test it before use as reportInputOf does.
  state.dataProtection = peers_->calls.aiDataProtection();
  // The reason the loader gave, so that the report says which rule or which read to fix.
  if (!state.dataProtection) state.dataProtectionError = peers_->calls.aiDataProtectionProblem();
  state.outputMode = environment.runtimeMode;
  state.persistenceMode = environment.persistenceMode;
  const ForensicSession& forensic = forensicSession();
  if (forensic.mode == PersistenceMode::RestrictedOutput) state.outputRoot = forensic.outputRoot;
}

void AiAccessComponent::saveAiAccessReport() {
  // The text is composed before the user is asked for a place, so it tells how things stood when
  // the command was chosen, however long the file dialog stays open.
  const std::u16string text = writeAiAccessReport(reportInputOf(aiAccessStateNow()));
  const ForensicSession& forensic = forensicSession();
  // Has to be decided before a path is chosen: in this mode the text goes to a viewer and the
  // method ends without touching the disk.
  if (forensic.active && forensic.mode == PersistenceMode::MemoryOnly) {
    showTextViewDlg(host_.dialogOwner(), u"AI Access Report - not saved (Forensic Mode, memory only)", text);
    setStatus(
        u"AI Access Report shown, not saved: Forensic Mode (memory only) saves nothing on this computer.",
        true);
    return;
  }
  // If the conversion to local time fails, the file name carries the unconverted time, so that the
  // report can still be saved.
  const std::int64_t local = fileTimeToLocal(preciseNow()).value_or(preciseNow());
  const TimeParts parts = splitTicks(local);
  const std::u16string name = aiAccessReportFileName(static_cast<int>(parts.date.year), parts.date.month,
                                                     parts.date.day, parts.hour, parts.minute, parts.second);
  std::u16string path;
  if (forensic.active && forensic.mode == PersistenceMode::RestrictedOutput) {
    // Under a free name in "Reports" below the output root.
    path = uniqueOutputPath(u"Reports", name);
    if (path.empty()) {
      setStatus(
          u"The AI Access Report was not saved: the Reports folder cannot be made below the output root.",
          true);
      return;
    }
  } else {
    path = pickTextFileToSave(host_.dialogOwner(), name);
    // An empty path means that the user cancelled, which is no problem, so neither the status nor
    // the log mentions it.
    if (path.empty()) return;
  }
  // Both ways of getting a path meet here, so a place picked in the dialog is checked just like
  // one made below the output root. It must stay ahead of the write.
  if (const auto admitted = checkForensicOutput(path); !admitted) {
    setStatus(u"The AI Access Report was not saved: " + admitted.problem(), true);
    return;
  }
  std::string bytes;
  appendUtf8(bytes, text);
  // Mode 0600 lets only the owner read and write the file, which lists the user's rules and paths.
  if (const Status written = writeFileAtomic(path, bytes, 0600); !written) {
    // The full reason and the path go to the log; the status line stays short and points there.
    AppLog::instance().add(
        LogCategory::Application, LogLevel::Warn,
        u"The AI Access Report could not be saved: " + errorText(written.error()) + u" (" + path + u")", {});
    setStatus(u"The AI Access Report could not be saved (Output > Application says why).", true);
    return;
  }
  AppLog::instance().add(LogCategory::Application, LogLevel::Info, u"AI Access Report generated: " + path,
                         {});
  setStatus(u"AI Access Report saved: " + path);
}

}  // namespace qv::app
