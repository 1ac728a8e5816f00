/*
 * Writes folder configuration files on the user's command and has open documents follow them,
 * whether the change came from here or from outside. Each command takes the active document, asks
 * through a dialog, writes through the LocalConfigStore and passes the result to
 * saveLocalConfiguration, which reports it and reapplies the configuration. Outside edits arrive
 * by a second path: a tick starts a worker that stamps the watched files, and its message leads to
 * OnLocalConfigChecked, which hands the stamps to the workspace. localConfigCheck_ links the two
 * halves and is non-null while a check is pending. Without a store, the commands and the check do
 * nothing.
 */
#include "app/folderconfig/FolderConfigComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <algorithm>
#include <mutex>

#include "app/folderconfig/IFolderConfigHost.h"
#include "app/folderconfig/LocalConfigCheck.h"
#include "app/formatpick/CFormatPickDlg.h"
#include "app/formatpick/CLocalConfigDlg.h"
#include "app/formatpick/CLocalRuleDlg.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/problems/IProblemsList.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/FolderConfigFile.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "ipc/message/IpcCommand.h"
#include "sources/file/PathHelpers.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Only references are stored, so the host, the two peers and the service objects must outlive this
// component.
FolderConfigComponent::FolderConfigComponent(const FrameServices& services, IFolderConfigHost& host,
                                             IDocumentFormats& formats, IProblemsList& problems)
    : host_(host),
      formats_(formats),
      problems_(problems),
      strip_(services.strip),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings),
      executors_(services.executors) {}

FolderConfigComponent::~FolderConfigComponent() = default;

// Builds the list in three steps whose order matters: sorted built-ins, then custom profiles in
// the store's order, then copies of the favourites put in front. A favourite can be either kind,
// so both must be in the list before favourites are matched.
std::vector<FormatPickChoice> FolderConfigComponent::formatChoices() const {
  std::vector<FormatPickChoice> choices;
  for (const BuiltinFormat& info : builtinFormats()) {
    // The custom kind has no meaning as a choice without a profile id, so it is skipped here and
    // each profile gets its own entry below.
    if (info.kind == kFormatCustom || info.status == FormatStatus::Planned) continue;
    choices.push_back({FormatReference{info.kind, {}}, std::u16string(info.name), false});
  }
  // The first built-in stays at the top and the rest are sorted by name, so T, C, B becomes T, B,
  // C. The size test keeps begin() + 1 valid when the list is empty.
  if (choices.size() > 1)
    std::stable_sort(choices.begin() + 1, choices.end(),
                     [](const FormatPickChoice& a, const FormatPickChoice& b) { return a.name < b.name; });
  // With no custom store, as in safe mode, the list holds built-ins only.
  if (const CustomFormatStore* store = host_.customFormatStore()) {
    for (const CustomFormatEntry& entry : store->entries()) {
      // A profile the store lists but does not call choosable is left out, so a picker cannot
      // return it.
      if (!entry.isChoosable()) continue;
      choices.push_back({FormatReference{kFormatCustom, entry.id},
                         (entry.name.empty() ? entry.id : entry.name) + u" (custom: " + entry.id + u")",
                         false});
    }
  }
  // The favourites come first, with their star, and stay at their usual place too; one that is not
  // installed adds nothing.
  std::vector<FormatPickChoice> favourites;
  // Matches are gathered in a separate vector because inserting into choices while looping over it
  // would invalidate the loop's iterators. Text that does not parse as a format is passed over.
  for (const std::u16string& text : settings_.settings().favoriteFormats) {
    const std::optional<FormatReference> favourite = formatIdFromText(text);
    if (!favourite) continue;
    for (const FormatPickChoice& choice : choices) {
      if (!sameFormat(choice.format, *favourite)) continue;
      // This is a copy, so the star is set on the front entry alone and the one at the usual place
      // keeps favourite as false.
      favourites.push_back(choice);
      favourites.back().favourite = true;
    }
  }
  choices.insert(choices.begin(), favourites.begin(), favourites.end());
  return choices;
}

// Writes a rule whose pattern is the file's own name. The dialog is shown the path of the
// configuration file and the pattern before anything is written.
void FolderConfigComponent::setFormatForFile() {
  DocumentSession* document = active_.activeDocument();
  LocalConfigStore* localConfig = host_.localConfigStore();
  if (document == nullptr || localConfig == nullptr) return;
  const std::u16string path = fullPathName(document->path());
  const std::u16string folder = parentFolder(path);
  const std::u16string name(fileNameOfPath(path));
  FormatPickRequest request;
  request.title = u"Set Format for This File";
  request.prompt =
      format(u"Always open {} as the chosen format (a rule for this file name in its folder).", name);
  request.configPath = folderConfigPath(folder);
  request.rulePattern = name;
  request.choices = formatChoices();
  request.current = document->formatReference();
  const std::optional<std::optional<FormatReference>> chosen =
      CFormatPickDlg::run(&host_.window(), std::move(request));
  // The outer optional is empty when the dialog gave no answer, the inner one when the answer is
  // no format. A file rule needs a format, so both end the command here.
  if (!chosen || !*chosen) return;
  const Result<std::u16string> written = localConfig->setFileFormat(path, **chosen);
  // A View As choice on the document is dropped only after a successful write, and before
  // saveLocalConfiguration has the workspace reapply the configuration. After a failed write the
  // user's choice stays.
  if (written && document->viewAsChoice()) document->setAutomaticFormat();
  saveLocalConfiguration(written, u"file format");
  formats_.documentFormatChanged(document->id());
}

// Sets or clears the default format of the active file's folder. Unlike the command for a single
// file, it accepts no format as an answer.
void FolderConfigComponent::setFormatForFolder() {
  DocumentSession* document = active_.activeDocument();
  LocalConfigStore* localConfig = host_.localConfigStore();
  if (document == nullptr || localConfig == nullptr) return;
  const std::u16string folder = parentFolder(fullPathName(document->path()));
  // The picker starts on the document's current format, but a default in this folder's own .varnek
  // takes precedence. An unreadable, absent or default-less file leaves the document's format
  // selected; a default that does not parse leaves nothing selected.
  std::optional<FormatReference> preselected = document->formatReference();
  if (const Result<std::optional<LocalConfig>> own = localConfig->configForFolder(folder);
      own && *own && !(*own)->defaultFormat.empty())
    preselected = formatIdFromText((*own)->defaultFormat);
  FormatPickRequest request;
  request.title = u"Set Format for This Folder";
  request.prompt = format(
      u"Files in {} and its subfolders use the chosen format, unless a rule or a .varnek closer to them says "
      u"otherwise.",
      folder);
  request.configPath = folderConfigPath(folder);
  request.allowNone = true;
  request.choices = formatChoices();
  request.current = preselected;
  const std::optional<std::optional<FormatReference>> chosen =
      CFormatPickDlg::run(&host_.window(), std::move(request));
  // Only a missing answer ends the command. An answer of no format passes this test and goes to
  // setFolderDefault as an empty optional.
  if (!chosen) return;
  const Result<std::u16string> written = localConfig->setFolderDefault(folder, *chosen);
  if (written && document->viewAsChoice()) document->setAutomaticFormat();
  saveLocalConfiguration(written, u"folder format");
  formats_.documentFormatChanged(document->id());
}

// The dialog starts from a pattern proposed from the file name and the document's current format,
// but what it returns is what gets written. A View As choice is left alone here.
void FolderConfigComponent::addFolderRule() {
  DocumentSession* document = active_.activeDocument();
  LocalConfigStore* localConfig = host_.localConfigStore();
  if (document == nullptr || localConfig == nullptr) return;
  const std::u16string path = fullPathName(document->path());
  const std::u16string folder = parentFolder(path);
  const std::optional<LocalRuleChoice> rule =
      runLocalRuleDlg(&host_.window(), folder, proposedRulePattern(fileNameOfPath(path)),
                      document->formatReference(), formatChoices());
  if (!rule) return;
  saveLocalConfiguration(localConfig->setFolderRule(folder, rule->pattern, rule->format), u"rule");
}

// An active document is needed only when no folder is given; a caller that names one can edit its
// file with nothing open.
void FolderConfigComponent::editLocalConfiguration(std::u16string folder) {
  LocalConfigStore* localConfig = host_.localConfigStore();
  if (localConfig == nullptr) return;
  if (folder.empty()) {
    const DocumentSession* document = active_.activeDocument();
    if (document == nullptr) return;
    const DetectedFormat& detected = document->detected();
    // These four sources mean that a .varnek decided the format, so its path leads to the folder
    // to edit. For example, a file in logs/app that inherited its format from logs/.varnek opens
    // the one in logs, while a file whose format came from any other source opens logs/app.
    const bool configured =
        detected.source == FormatSource::FileRule || detected.source == FormatSource::FolderRule ||
        detected.source == FormatSource::FolderDefault || detected.source == FormatSource::Inherited;
    folder = parentFolder(configured && !detected.configPath.empty() ? detected.configPath
                                                                     : fullPathName(document->path()));
  }
  // Three outcomes are told apart: an error means the file could not be used, success with an
  // empty optional means there is none yet, and success with a value holds the current
  // configuration.
  const Result<std::optional<LocalConfig>> own = localConfig->configForFolder(folder);
  if (!own) {
    ui::MessageDlgOptions options;
    options.title = u"Local Configuration";
    options.icon = 2;
    options.heading = u"This .varnek cannot be edited here.";
    options.text =
        isExistingConfigNotValid(own.error())
            ? u"It is not valid (Problems lists what is wrong), and Varnek never rewrites a file it "
              u"cannot read. Open it to fix it, or delete it."
            : localConfigErrorText(own.error());
    options.buttons = {{1, u"&Open the File"}};
    options.defaultButton = 1;
    if (ui::showMessageDlg(&host_.window(), options).button == 1) {
      // The broken file is opened with the text format key, so that its raw content can be viewed.
      // This command ends afterwards without writing anything.
      IpcCommand open;
      open.kind = IpcKind::OpenFiles;
      open.paths.push_back(folderConfigPath(folder));
      open.formatKey = u"text";
      host_.openFiles(open);
    }
    return;
  }
  // A folder without a configuration starts from a default-constructed LocalConfig, and the dialog
  // is told which case it has. Nothing is created on disk unless the dialog returns a result.
  const bool exists = own->has_value();
  const std::optional<LocalConfig> edited =
      runLocalConfigDlg(&host_.window(), folder, exists ? **own : LocalConfig{}, exists, formatChoices());
  if (!edited) return;
  saveLocalConfiguration(localConfig->saveConfig(folder, *edited), u"configuration");
}

bool FolderConfigComponent::confirmAssociationWrite(QWidget* parent, bool currentFile,
                                                    const std::u16string& path, const std::u16string& id) {
  const std::u16string folder = parentFolder(path);
  ui::MessageDlgOptions options;
  options.title = currentFile ? u"Apply to Current File" : u"Set as Folder Default";
  options.icon = 1;
  options.heading = format(u"Write {}?", folderConfigPath(folder));
  options.text =
      (currentFile ? format(u"{} will be read with custom:{}.", fileNameOfPath(path), id)
                   : format(u"Files in {} and its subfolders will be read with custom:{}, unless a rule or a "
                            u".varnek closer to them says otherwise.",
                            folder, id)) +
      u" The choice is kept in this local configuration file in the log's folder, where Varnek reads it "
      u"whenever it opens files there.";
  options.buttons = {{1, u"&Write"}};
  options.defaultButton = 1;
  // Any result other than the Write button, such as cancelling, counts as a refusal. A null parent
  // falls back to the main window.
  return ui::showMessageDlg(parent != nullptr ? parent : &host_.window(), options).button == 1;
}

// An empty return means that nothing was attempted, whereas a Result means that a write was tried
// and carries the path or the error. Callers have to test the outer optional before the Result
// inside it.
std::optional<Result<std::u16string>> FolderConfigComponent::applyStudioAssociation(
    FormatStudioCallbacks::Association association, const std::u16string& id, QWidget* parent) {
  using Association = FormatStudioCallbacks::Association;
  DocumentSession* document = active_.activeDocument();
  LocalConfigStore* localConfig = host_.localConfigStore();
  if (document == nullptr || localConfig == nullptr) return std::nullopt;
  const std::u16string path = fullPathName(document->path());
  const std::u16string folder = parentFolder(path);
  const FormatReference profile{kFormatCustom, id};
  // A file written beside the log (in an investigation, into the case folder) is named before it is.
  if (association != Association::FolderRule &&
      !confirmAssociationWrite(parent, association == Association::CurrentFile, path, id))
    return std::nullopt;
  // Each case either fills this or returns. A new association needs its own case, because the
  // value is dereferenced after the switch.
  std::optional<Result<std::u16string>> written;
  switch (association) {
    case Association::CurrentFile:
      written = localConfig->setFileFormat(path, profile);
      break;
    case Association::FolderDefault:
      written = localConfig->setFolderDefault(folder, profile);
      break;
    case Association::FolderRule: {
      // The rule dialog serves as the confirmation for this case, which is why the question above
      // leaves it out. The format written is the one the dialog returns, which was only preset to
      // the profile.
      const std::optional<LocalRuleChoice> rule = runLocalRuleDlg(
          parent, folder, proposedRulePattern(fileNameOfPath(path)), profile, formatChoices());
      if (!rule) return std::nullopt;
      written = localConfig->setFolderRule(folder, rule->pattern, rule->format);
      break;
    }
  }
  // A file or folder association shows at once; a rule leaves a View As choice as it is.
  if (*written && association != Association::FolderRule && document->viewAsChoice())
    document->setAutomaticFormat();
  saveLocalConfiguration(*written, u"association");
  formats_.documentFormatChanged(document->id());
  return written;
}

// Common end of the writing commands. On failure it shows the reason and returns before any
// document is touched; on success `written` holds the path of the saved file. `what` completes the
// failure heading, as in "The rule was not saved."
void FolderConfigComponent::saveLocalConfiguration(const Result<std::u16string>& written,
                                                   std::u16string_view what) {
  if (!written) {
    const bool invalid = isExistingConfigNotValid(written.error());
    ui::MessageDlgOptions options;
    options.title = u"Local Configuration";
    options.icon = 3;
    options.heading = format(u"The {} was not saved.", what);
    options.text =
        invalid ? u"The existing .varnek in this folder is not valid, and Varnek never overwrites a file it "
                  u"cannot read. Fix it or delete it, then try again (Problems lists what is wrong with it)."
                : localConfigErrorText(written.error());
    options.buttons = {{ui::kIdOk, u"OK"}};
    options.defaultButton = ui::kIdOk;
    options.addCancel = false;
    (void)ui::showMessageDlg(&host_.window(), options);
    return;
  }
  if (Workspace* workspace = host_.workspace()) {
    // Only the file just written is stamped and passed on, so documents follow at once instead of
    // waiting for the next background check. The problem lists are refreshed even if no document
    // changed, since the file's content may still have changed them.
    const std::vector<std::uint32_t> changed = workspace->reapplyFolderConfigs({probeConfigFile(*written)});
    for (const std::uint32_t documentId : changed) host_.refreshViewsOfDocument(documentId);
    problems_.updateLocalConfigProblems();
    problems_.updateFormatProblems();
  }
  status_.setStatus(u"Saved " + *written, false);
}

void FolderConfigComponent::startLocalConfigCheck() {
  // Safe mode reads no configuration files, so there is nothing to watch.
  Workspace* workspace = host_.workspace();
  // A non-null localConfigCheck_ means that the previous check has not reported yet, so a slow
  // disk cannot make checks pile up.
  TaskExecutor* executor = executors_.backgroundExecutor();
  if (workspace == nullptr || host_.localConfigStore() == nullptr || executor == nullptr ||
      localConfigCheck_ || host_.exiting())
    return;
  std::vector<std::u16string> paths = workspace->folderConfigPaths();
  // Returning before the state is created matters: with no task to report back, a state set here
  // would block every later check.
  if (paths.empty()) return;
  // The state is stored before the task is posted, and the task holds its own shared pointer, so
  // the stamps stay valid for the worker whatever happens to this member.
  localConfigCheck_ = std::make_shared<LocalConfigCheckState>();
  executor->post(makeLocalConfigCheckTask(std::move(paths), localConfigCheck_, host_.windowAlive(),
                                          host_.localConfigCheckedPoster()),
                 "local config check");
}

void FolderConfigComponent::OnLocalConfigChecked() {
  // Taken first, so that the next tick may start a check whatever happens here.
  const std::shared_ptr<LocalConfigCheckState> check = std::move(localConfigCheck_);
  localConfigCheck_.reset();
  Workspace* workspace = host_.workspace();
  // A message with no pending check is ignored, as is one that arrives while the window is closing
  // or has no workspace.
  if (!check || host_.exiting() || workspace == nullptr) return;
  std::vector<LocalConfigStamp> stamps;
  {
    // The stamps are copied out so that the lock is released before the workspace does its longer
    // work.
    std::lock_guard lock(check->mutex);
    stamps = check->stamps;
  }
  const std::vector<std::uint32_t> changed = workspace->reapplyFolderConfigs(stamps);
  // In the usual case nothing was edited, and the views, problem lists and status strip are left
  // as they are.
  if (changed.empty()) return;
  for (std::uint32_t documentId : changed) host_.refreshViewsOfDocument(documentId);
  problems_.updateLocalConfigProblems();
  problems_.updateFormatProblems();
  strip_.updateStatusStrip();
}

void FolderConfigComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::LocalConfigChecked,
                            [this](std::uint64_t) { OnLocalConfigChecked(); });
  // The folders' configuration files are looked at every other second.
  events.secondTicked.subscribe([this] {
    // The counter advances only while a workspace exists, because the test before it
    // short-circuits. Ticks 1 and 3 do nothing; ticks 2 and 4 start a check.
    if (host_.workspace() != nullptr && ++ticks_ % 2 == 0) startLocalConfigCheck();
  });
}

void FolderConfigComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IFolderFormatRules>(*this);
  peers.offer<IStudioAssociations>(*this);
}

}  // namespace qv::app
