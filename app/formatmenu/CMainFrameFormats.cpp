// The frame's side of the format menu: the host the format commands act through, the menus shown
// outside the menu bar (the Record pane's Format button, the log view's context menu), and the
// Record pane's Format button text.

#include <QMenu>

#include "app/formatmenu/FormatCommands.h"
#include "app/frame/CMainFrame.h"
#include "app/inspectorfacts/InspectorComponent.h"
#include "app/menus/MainMenu.h"
#include "app/views/recordpane/CLineView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/resolution/FormatResolutionText.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/OpenOptions.h"

namespace qv::app {

namespace {

// Adapter between the menu commands and the frame: each call is forwarded to the frame as it is
// made, so a command sees the document, workspace and settings current at that time. It holds only
// a reference to the frame, which must outlive it.
class FrameFormatCommandHost final : public IFormatCommandHost {
 public:
  explicit FrameFormatCommandHost(CMainFrame& frame) : frame_(frame) {}

  DocumentSession* activeDocument() const override { return frame_.activeDocument(); }
  // Null while no workspace is open, so callers have to test the result before reading entries.
  CustomFormatStore* customFormatStore() const override {
    const Workspace* workspace = frame_.workspace();
    return workspace != nullptr ? workspace->customFormats().get() : nullptr;
  }
  bool safeMode() const override { return frame_.startRequest().global.safeMode; }
  void reloadCustomFormats(bool onlyWhenChanged) override { frame_.reloadCustomFormats(onlyWhenChanged); }
  void documentFormatChanged(std::uint32_t documentId) override { frame_.documentFormatChanged(documentId); }
  void setStatus(const std::u16string& text, bool attention) override { frame_.setStatus(text, attention); }
  QWidget* dialogOwner() const override { return &frame_; }
  void openFormatStudio(StudioOpen how, const std::u16string& profileId) override {
    frame_.openFormatStudio(how, profileId);
  }
  // False both without a workspace and when the workspace carries no folder configurations.
  bool folderConfigInUse() const override {
    const Workspace* workspace = frame_.workspace();
    return workspace != nullptr && workspace->folderConfigurations() != nullptr;
  }
  void setFormatForFile() override { frame_.setFormatForFile(); }
  void setFormatForFolder() override { frame_.setFormatForFolder(); }
  void addFolderRule() override { frame_.addFolderRule(); }
  void editLocalConfiguration() override { frame_.editLocalConfiguration({}); }
  // Hands out the settings' own list, not a copy: an edit through this reference changes the
  // settings at once, and favoritesChanged() must follow it to schedule the save.
  std::vector<std::u16string>& favoriteFormats() override { return frame_.settings().favoriteFormats; }
  void favoritesChanged() override { frame_.scheduleSettingsSave(); }

 private:
  CMainFrame& frame_;
};

}  // namespace

// The host is built first because the commands object is constructed from it and calls back
// through it later.
void CMainFrame::createFormatCommands() {
  formatHost_ = std::make_unique<FrameFormatCommandHost>(*this);
  formatCommands_ = std::make_unique<FormatCommands>(*formatHost_);
}

// Refreshes the views of the document first, whether or not one of them is active. The status
// strip and the Inspector describe the active view, so a change to a document in the background
// stops before them.
void CMainFrame::documentFormatChanged(std::uint32_t documentId) {
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(documentId);
  const ViewState* active = activeView();
  if (active == nullptr || active->documentId != documentId) return;
  updateStatusStrip();
  requestStatusStripRefresh();
  // The Inspector names the format and how it was chosen.
  inspector_->scheduleInspectorRefresh();
}

// Hooks each popup so that its items get their state just before it shows. findChildren() returns
// descendants only, hence the menu itself is put in front. Submenus added after this call are not
// hooked, so fill the menu before calling it.
void CMainFrame::watchMenuStates(QMenu& menu) {
  QList<QMenu*> popups = menu.findChildren<QMenu*>();
  popups.prepend(&menu);
  for (QMenu* popup : popups)
    QObject::connect(popup, &QMenu::aboutToShow, this, [this, popup] { OnInitMenuPopup(popup); });
}

// The menu lives on the stack, which works because trackCommandMenu() blocks in exec() until the
// menu closes.
void CMainFrame::showFormatMenu(QPoint screen) {
  QMenu menu(this);
  fillFormatMenu(menu);
  trackCommandMenu(menu, screen);
}

// exec() returns null when the menu is dismissed, and an id of 0 marks an action that is no
// command; neither is dispatched.
void CMainFrame::trackCommandMenu(QMenu& menu, QPoint screen) {
  watchMenuStates(menu);
  if (const QAction* chosen = menu.exec(screen))
    if (const std::uint32_t id = commandIdOf(chosen)) dispatchCommand(static_cast<std::uint16_t>(id));
}

// Settles the button in three steps: a source that is not a file shows its kind, no open session
// clears the text, and an open file shows its resolved format. Only the last case passes true.
void CMainFrame::describeRecordSource() {
  if (lineView_ == nullptr) return;
  // A source that defines its own structure (an event log) has no format to choose.
  if (const ViewState* view = activeView();
      view != nullptr && workspace_ && workspace_->documentKind(view->documentId) != qv::DocumentKind::File) {
    const std::u16string kind(documentKindName(workspace_->documentKind(view->documentId)));
    lineView_->setFormatButton(
        kind,
        kind +
            u"\nThe source defines its structure: Varnek reads the fields of each record "
            u"from the record itself - there is no format to choose.",
        false);
    return;
  }
  const DocumentSession* session = activeDocument();
  if (session == nullptr || !session->isOpen()) {
    lineView_->setFormatButton({}, {}, false);
    return;
  }
  // Without a workspace the description is made with a null store, from the detection result
  // alone.
  const FormatButtonText button =
      describeFormatResolution(session->detected(), workspace_ ? workspace_->customFormats().get() : nullptr);
  lineView_->setFormatButton(button.label, button.tooltip, true);
}

}  // namespace qv::app
