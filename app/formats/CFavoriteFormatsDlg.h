#pragma once
// The Favorite Formats dialog: the favourite list in the user's order, moved up and down, removed from
// and added to; nothing changes until OK. Edit... closes it naming a custom profile to open in the studio.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace qv::app {

// One format the dialog knows about: a built-in format or a custom profile.
struct FavoriteCandidate {
  std::u16string idText;
  std::u16string name;
  std::u16string kindText;
  std::u16string description;
  bool editable = false;  // Edit... may open it in the studio
};

struct FavoriteFormatsChoice {
  std::vector<std::u16string> favorites;
  std::optional<std::u16string> editIdText;
};

class CFavoriteFormatsDlg : public QDialog {
 public:
  CFavoriteFormatsDlg(QWidget* parent, std::vector<std::u16string> favorites,
                      std::vector<FavoriteCandidate> candidates);

  QTreeWidget* list() const { return list_; }
  QComboBox* addList() const { return addList_; }
  QLabel* note() const { return note_; }
  const FavoriteFormatsChoice& choice() const { return choice_; }

 private:
  void OnInitDialog();
  const FavoriteCandidate* candidateOf(std::u16string_view idText) const;
  const FavoriteCandidate* selectedCandidate() const;
  void fill(int selected);
  void fillAddList();
  void updateButtons();
  void move(int direction);
  void removeSelected();
  void addChosen();
  void editSelected();

  FavoriteFormatsChoice choice_;
  std::vector<FavoriteCandidate> candidates_;
  std::vector<std::u16string> addIds_;  // the id texts of the add list, one per item
  QTreeWidget* list_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* downButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QLabel* note_ = nullptr;
  QComboBox* addList_ = nullptr;
  QPushButton* addButton_ = nullptr;
};

// The new list (and the profile to edit) when the user pressed OK or Edit....
std::optional<FavoriteFormatsChoice> runFavoriteFormatsDlg(QWidget* parent,
                                                           std::vector<std::u16string> favorites,
                                                           std::vector<FavoriteCandidate> candidates);

}  // namespace qv::app
