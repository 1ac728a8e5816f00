#pragma once
// The settings window: a searchable list of pages on the left and the rows of the page shown on the
// right. Every control edits a working copy of the settings; OK and Apply hand it to the host, Cancel
// drops what changed since the last Apply. The window reaches the main window only through its host.

#include <QDialog>

#include <string>
#include <vector>

#include "app/framehost/peers/IHelpTopicWindow.h"
#include "app/settings/ISettingsHost.h"
#include "app/settings/SettingsPages.h"
#include "core/base/Checked.h"
#include "core/settings/Settings.h"
#include "os/integration/IntegrationState.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace qv::app {

class CSettingsPageView;

// One row of the page shown.
struct SettingsRow {
  const SettingsItem* item = nullptr;  // null for a search heading
  QString headingText;
  QWidget* box = nullptr;  // holds every widget of the row
  QLabel* label = nullptr;
  QWidget* control = nullptr;
  QLabel* unit = nullptr;
  QPushButton* open = nullptr;
  QPushButton* copy = nullptr;
  QLabel* note = nullptr;
  std::u16string noteText;
  std::u16string error;  // empty when the value is accepted
};

class CSettingsDlg : public QDialog, public IHelpTopicWindow {
  Q_OBJECT
 public:
  CSettingsDlg(QWidget* parent, ISettingsHost& host, std::u16string_view pageId);
  ~CSettingsDlg() override;

  std::u16string currentPageId() const;
  // The open settings window of this process; null when none is open.
  static CSettingsDlg* openDialog();

  QLineEdit* searchBox() const { return searchBox_; }
  QListWidget* pageList() const { return pageList_; }
  QLabel* statusLine() const { return status_; }
  QPushButton* applyButton() const { return applyButton_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* restoreButton() const { return restoreButton_; }
  const std::vector<SettingsRow>& rows() const { return rows_; }
  // The row of the item with this key or host number on the page shown; null when none shows.
  const SettingsRow* rowOf(std::u16string_view key, int host = 0) const;
  const Settings& workingSettings() const { return working_; }

  void accept() override;
  // The Help page of the page shown (Help and F1); the settings page while a search shows rows of several
  // pages.
  std::u16string_view helpTopic() const override;

 private:
  void OnInitDialog();
  void onSearchChanged();
  void onPageSelected(int index);
  void buildPage();
  void createRowControls(SettingsRow& row, std::size_t index);
  void fillValues();
  void refreshRows();
  void onRowChanged(std::size_t index);
  void onHostButton(int host);
  void updateButtons();
  bool save();
  void restoreDefaults();
  std::u16string hostItemText(int host);
  // A folder opens in the file manager, a file its folder; a path that does not exist does nothing.
  void openPath(const std::u16string& path);
  // Nothing for an empty text or without a clipboard; whether it was copied.
  bool copyToClipboard(const std::u16string& text);
  std::u16string keyText(std::u16string_view key) const;
  // Done, or the setting's refusal of the text.
  Checked<void> setKey(std::u16string_view key, std::u16string_view text);
  bool settingsDiffer() const;

  ISettingsHost& host_;
  Settings working_;
  Settings applied_;
  IntegrationState integration_;
  std::size_t page_ = 0;
  bool searchMode_ = false;
  std::u16string searchText_;
  bool suppress_ = false;
  std::vector<SettingsRow> rows_;
  std::vector<std::u16string> restartList_;

  QLineEdit* searchBox_ = nullptr;
  QListWidget* pageList_ = nullptr;
  CSettingsPageView* scroll_ = nullptr;
  QWidget* pageView_ = nullptr;
  QVBoxLayout* pageLayout_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* restoreButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* applyButton_ = nullptr;
};

// Runs the window modally over `parent`; gives the id of the page selected when it closed.
std::u16string runSettingsDialog(QWidget* parent, ISettingsHost& host, std::u16string_view pageId);

// The text values of the registry's entries that differ between two records, as their keys.
std::vector<std::u16string> changedSettings(const Settings& before, const Settings& after);

}  // namespace qv::app
