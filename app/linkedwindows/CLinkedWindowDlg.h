#pragma once
// The New Linked Window dialog: what the new window opens (nothing, the current source, all open
// sources or chosen ones) and whether it starts at the same positions.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qv::app {

struct LinkedWindowChoice {
  std::uint8_t content = 0;           // 0 empty window, 1 current source, 2 open sources
  std::vector<std::uint64_t> chosen;  // with content 2: empty means all
  bool copyViewState = false;
};

class CLinkedWindowDlg : public QDialog {
 public:
  CLinkedWindowDlg(QWidget* owner, const std::vector<std::u16string>& sources,
                   std::optional<std::size_t> current, const LinkedWindowChoice& choice);

  LinkedWindowChoice choice() const;
  QRadioButton* choiceButton(int content) const { return buttons_[static_cast<std::size_t>(content)]; }
  QListWidget* sourceList() const { return list_; }
  QCheckBox* positionsBox() const { return positions_; }
  QPushButton* openButton() const { return open_; }

 private:
  void updateEnabling();

  QRadioButton* buttons_[4] = {};
  QListWidget* list_ = nullptr;
  QCheckBox* positions_ = nullptr;
  QPushButton* open_ = nullptr;
};

// Runs the dialog modally; nothing when it was cancelled.
std::optional<LinkedWindowChoice> askLinkedWindowContent(QWidget* owner,
                                                         const std::vector<std::u16string>& sources,
                                                         std::optional<std::size_t> current,
                                                         const LinkedWindowChoice& initial);

}  // namespace qv::app
