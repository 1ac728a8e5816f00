/*
 * Connects the format commands to one window: it routes command ids to FormatCommands, passes
 * format changes on to views, Problems entries and the status strip, and keeps the Record pane's
 * Format button up to date. FormatCommands sees the window only through CommandHost, which
 * forwards to the component's hosts and peers. The component comes to life in steps: the
 * constructor stores references, servicesStarted makes the commands, and takePeers supplies the
 * studio, folder rules, Inspector and Record pane. Code that reads peers_ must run between
 * takePeers and releasePeers.
 */
#include "app/formats/FormatsComponent.h"

#include <QMenu>
#include <QPoint>

#include <optional>

#include "app/commands/CommandIds.h"
#include "app/formats/FormatCommands.h"
#include "app/formats/IFolderFormatRules.h"
#include "app/formats/IFormatsHost.h"
#include "app/formats/IRecordPaneView.h"
#include "app/formatstudio/IFormatStudio.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/problems/IProblemsList.h"
#include "app/views/recordpane/CLineView.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/resolution/FormatResolutionText.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The ids the dispatcher hands on: the format commands lie among them.

CustomFormatStore* customFormatsOf(const Workspace* workspace) {
  // Gives a borrowed pointer that the workspace keeps owning; null when there is no workspace or
  // it has no store.
  return workspace != nullptr ? workspace->customFormats().get() : nullptr;
}

}  // namespace

// What the format commands need of the window, from the component's hosts.
class FormatsComponent::CommandHost final : public IFormatCommandHost {
 public:
  explicit CommandHost(FormatsComponent& owner) : owner_(owner) {}

  // Asked anew on each call, so a command acts on the document that is active when it runs, not on
  // one remembered from before.
  DocumentSession* activeDocument() const override { return owner_.active_.activeDocument(); }
  CustomFormatStore* customFormatStore() const override { return customFormatsOf(owner_.host_.workspace()); }
  bool safeMode() const override { return owner_.host_.safeMode(); }
  void reloadCustomFormats(bool onlyWhenChanged) override {
    owner_.host_.reloadCustomFormats(onlyWhenChanged);
  }
  void documentFormatChanged(std::uint32_t documentId) override { owner_.documentFormatChanged(documentId); }
  void setStatus(const std::u16string& text, bool attention) override {
    owner_.status_.setStatus(text, attention);
  }
  QWidget* dialogOwner() const override { return &owner_.host_.window(); }
  void openFormatStudio(StudioOpen how, const std::u16string& profileId) override {
    // The studio is a peer taken after construction, so this call and the folder rule calls below
    // need peers_ to be filled.
    owner_.peers_->studio.openFormatStudio(how, profileId);
  }
  bool folderConfigInUse() const override {
    const Workspace* workspace = owner_.host_.workspace();
    return workspace != nullptr && workspace->folderConfigurations() != nullptr;
  }
  void setFormatForFile() override { owner_.peers_->folderRules.setFormatForFile(); }
  void setFormatForFolder() override { owner_.peers_->folderRules.setFormatForFolder(); }
  void addFolderRule() override { owner_.peers_->folderRules.addFolderRule(); }
  void editLocalConfiguration() override { owner_.peers_->folderRules.editLocalConfiguration({}); }
  // Hands out the live settings list, so edits take effect in memory at once. They are saved only
  // if favoritesChanged is called afterwards.
  std::vector<std::u16string>& favoriteFormats() override {
    return owner_.settings_.settings().favoriteFormats;
  }
  void favoritesChanged() override { owner_.settings_.scheduleSettingsSave(); }

 private:
  FormatsComponent& owner_;
};

FormatsComponent::FormatsComponent(const FrameServices& services, IFormatsHost& host, IProblemsList& problems)
    : host_(host),
      problems_(problems),
      strip_(services.strip),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings) {}

// Defined here because the header only declares FormatCommands, and unique_ptr needs the complete
// type to delete it. Members go in reverse order, so the commands are destroyed before the host
// they refer to.
FormatsComponent::~FormatsComponent() = default;

void FormatsComponent::registerCommands(CommandTable& table) {
  // The commands are looked up when an id is run, not when it is registered, so registration may
  // come before servicesStarted; until then a command does nothing.
  const auto run = [this](std::uint16_t id) {
    if (formatCommands_) formatCommands_->dispatch(id);
  };
  const auto state = [this](std::uint16_t id) {
    const std::optional<FormatItemState> item =
        formatCommands_ ? formatCommands_->menuItemState(id) : std::nullopt;
    // Both missing commands and an id that formatMenuItemState does not decide end up as the
    // default item state.
    return item ? CommandItemState{item->enabled, item->checked} : CommandItemState{};
  };
  const auto available = [](std::uint16_t) { return true; };
  // One route per run of consecutive ids, so that the table and isBuilt cannot disagree.
  for (std::uint32_t id = cmd::kOpen; id <= cmd::kHelpSearchTopic; ++id) {
    if (!FormatCommands::isBuilt(id)) continue;
    // Example: if 10, 11 and 12 are built and 13 is not, first stays 10, the inner loop moves id
    // to 12, and the route 10 to 12 is added. The outer loop then goes on at 13. The inner loop
    // tests the upper bound before it looks at the next id, so a run cannot pass kHelpSearchTopic.
    const std::uint32_t first = id;
    while (id + 1 <= cmd::kHelpSearchTopic && FormatCommands::isBuilt(id + 1)) ++id;
    table.add(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(id), run, state, available);
  }
}

void FormatsComponent::subscribe(FrameEvents& events) {
  events.settingsApplied.subscribe([this](const SettingsChange& change) {
    // The event covers any settings change, so the old and new patterns are compared to avoid
    // touching the documents for unrelated ones.
    if (change.before.format.customPattern != change.after.format.customPattern)
      customPatternChanged(change.after.format.customPattern);
  });
  // A reload may rename, change or remove the profile a document uses, so all file documents are
  // refreshed without checking which are affected.
  events.customFormatsReloaded.subscribe([this] {
    if (Workspace* workspace = host_.workspace())
      for (const std::uint32_t documentId : workspace->fileDocumentIds()) documentFormatChanged(documentId);
  });
}

void FormatsComponent::customPatternChanged(const std::u16string& pattern) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  for (const std::uint32_t documentId : workspace->fileDocumentIds()) {
    DocumentSession* session = workspace->findEntryById(documentId);
    // The pattern is offered to each file document, but only a session whose setCustomPattern
    // returns true gets its views refreshed.
    if (session != nullptr && session->setCustomPattern(pattern)) documentFormatChanged(documentId);
  }
}

void FormatsComponent::servicesStarted() {
  // The host comes first, because FormatCommands is constructed on a reference to it.
  formatHost_ = std::make_unique<CommandHost>(*this);
  formatCommands_ = std::make_unique<FormatCommands>(*formatHost_);
}

void FormatsComponent::manageFavoriteFormats() {
  if (formatCommands_) formatCommands_->manageFavoriteFormats();
}

bool FormatsComponent::fillOwnMenu(QMenu& popup) {
  if (formatCommands_) formatCommands_->prepareMenu(popup);
  // Returns false even after filling the menu, so the caller still applies the usual item states
  // to the new items.
  return false;
}

// Call this after the session's format has changed, since the views and panels read the new state
// from it. Views and Problems entries are updated for any document; the strip and the Inspector
// describe the active one, so a background document stops at the early return.
void FormatsComponent::documentFormatChanged(std::uint32_t documentId) {
  host_.refreshViewsOfDocument(documentId);
  problems_.updateFormatProblems();
  const ViewState* active = active_.activeView();
  if (active == nullptr || active->documentId != documentId) return;
  strip_.updateStatusStrip();
  strip_.requestStatusStripRefresh();
  // The Inspector names the format and how it was chosen.
  peers_->inspector.scheduleInspectorRefresh();
}

void FormatsComponent::showFormatMenu(QPoint screen) {
  // The menu and its submenus live only until this function ends, so trackCommandMenu has to be
  // done with them when it returns.
  QMenu menu(&host_.window());
  fillFormatMenu(menu);
  host_.trackCommandMenu(menu, screen);
}

// Sets the button to one of three states: the source's kind, disabled, for a source that is not a
// file; blank and disabled without an open document; or the format's label and tooltip, enabled.
// Without a line view there is no button to set.
void FormatsComponent::describeRecordSource() {
  CLineView* lineView = peers_->recordPane.lineView();
  if (lineView == nullptr) return;
  const Workspace* workspace = host_.workspace();
  // A source that defines its own structure (an event log) has no format to choose.
  if (const ViewState* view = active_.activeView();
      view != nullptr && workspace != nullptr &&
      workspace->documentKind(view->documentId) != qv::DocumentKind::File) {
    const std::u16string kind(documentKindName(workspace->documentKind(view->documentId)));
    lineView->setFormatButton(
        kind,
        kind +
            u"\nThe source defines its structure: Varnek reads the fields of each record "
            u"from the record itself - there is no format to choose.",
        false);
    // Must return here, or the code below would go on to overwrite the button with a format or
    // blank text.
    return;
  }
  const DocumentSession* session = active_.activeDocument();
  if (session == nullptr || !session->isOpen()) {
    lineView->setFormatButton({}, {}, false);
    return;
  }
  // The custom store is passed along so that a custom profile can be shown by its name; it may be
  // null.
  const FormatButtonText button = describeFormatResolution(session->detected(), customFormatsOf(workspace));
  lineView->setFormatButton(button.label, button.tooltip, true);
}

void FormatsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IFormatMenu>(*this);
  peers.offer<IDocumentFormats>(*this);
  peers.offer<IFavoriteFormats>(*this);
  peers.offer<IOwnMenus>(*this);
}

void FormatsComponent::takePeers(const PeerDirectory& peers) {
  // Peers stores references to other components, so they are valid only until releasePeers, which
  // has to come before those components go away.
  peers_.take({.studio = peers.take<IFormatStudio>(),
               .folderRules = peers.take<IFolderFormatRules>(),
               .inspector = peers.take<IInspectorRefresh>(),
               .recordPane = peers.take<IRecordPaneView>()});
}

}  // namespace qv::app
