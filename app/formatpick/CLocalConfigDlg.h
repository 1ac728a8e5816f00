/*
 * Holds one configuration while it is being edited and publishes it on saving. The editing methods
 * change config_ and then refresh the tree and the buttons from it; result_ receives a copy only
 * when the user saves, and runLocalConfigDlg() wraps the whole exchange in one call.
 */
#pragma once
// The Local Configuration dialog: the whole .varnek of a folder (default format, ordered rules, root
// flag) edited on a copy. It writes nothing itself.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "app/formatpick/FormatPickChoice.h"
#include "formats/folderconfig/LocalConfig.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace qv::app {

class CLocalConfigDlg : public QDialog {
 public:
  // Limits adding only: a loaded configuration with more rules is still shown in full and can be
  // edited.
  static constexpr std::size_t kMaxRules = 1000;

  CLocalConfigDlg(QWidget* parent, std::u16string folder, LocalConfig config, bool exists,
                  std::vector<FormatPickChoice> choices);

  QComboBox* defaultList() const { return defaults_; }
  QTreeWidget* rules() const { return rules_; }
  QCheckBox* rootBox() const { return root_; }
  const QLabel* note() const { return note_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* upButton() const { return up_; }
  QPushButton* downButton() const { return down_; }
  // Hides QDialog::result(), which returns the dialog code. Empty unless the user saved.
  const std::optional<LocalConfig>& result() const { return result_; }

 private:
  void fillRules(int selected);
  // The selected rule's position, -1 with none.
  int currentRule() const;
  void updateButtons();
  void addRule();
  void editRule();
  void removeRule();
  void moveRule(int step);
  void onSave();

  std::u16string folder_;
  // The working copy; the order of its rules matches the rows of the tree.
  LocalConfig config_;
  std::vector<FormatPickChoice> choices_;
  // Parallel to the rows of defaults_; the first entry is empty and means no default.
  std::vector<std::optional<FormatReference>> defaultEntries_;
  QComboBox* defaults_ = nullptr;
  QTreeWidget* rules_ = nullptr;
  QCheckBox* root_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  std::optional<LocalConfig> result_;
};

// When the user saved: the edited configuration.
std::optional<LocalConfig> runLocalConfigDlg(QWidget* parent, std::u16string folder, LocalConfig config,
                                             bool exists, std::vector<FormatPickChoice> choices);

}  // namespace qv::app
