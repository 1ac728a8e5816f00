#pragma once
// The Favorite Formats dialog: the favourite list in the user's order, moved up and down and removed
// from; nothing changes until OK.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace qv::app {

class CFavoriteFormatsDlg : public QDialog {
 public:
  // `names` are the shown texts of `favorites`, one each.
  CFavoriteFormatsDlg(QWidget* parent, std::vector<std::u16string> favorites,
                      std::vector<std::u16string> names);

  // The new list when the user pressed OK.
  static std::optional<std::vector<std::u16string>> run(QWidget* parent,
                                                        std::vector<std::u16string> favorites,
                                                        std::vector<std::u16string> names);

  QListWidget* list() const { return list_; }

 private:
  void OnInitDialog();
  void move(int direction);
  void removeSelected();
  void fill(int selected);

  std::vector<std::u16string> favorites_;
  std::vector<std::u16string> names_;
  QListWidget* list_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* downButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
};

}  // namespace qv::app
