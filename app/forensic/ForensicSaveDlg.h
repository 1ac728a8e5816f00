#pragma once
// The program's own save window of a restricted-output Forensic Mode session: the user types a name
// below the output root, and nothing shows or records folders of the computer. It replaces the
// desktop's Save dialog on every save and export road of such a session.

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::app {

struct ForensicSaveType {
  std::u16string label;
  std::u16string extension;  // with its "."; empty for none
};

struct ForensicSaveRequest {
  std::u16string title = u"Save Below the Output Root";
  std::u16string folder = u"Exports";
  std::u16string fileName;
  std::vector<ForensicSaveType> types;  // empty: the window is not shown
  std::size_t typeIndex = 0;
  std::vector<std::u16string> exportChoices;  // the "Export" box only with two or more
  std::size_t exportIndex = 0;
  bool choosesFolder = false;  // the name is a folder below the root that the output goes into
};

struct ForensicSaveChoice {
  std::u16string path;
  std::size_t typeIndex = 0;
  std::size_t exportIndex = 0;
};

// The full path of a typed name below the output root, or the reason it cannot be used.
struct ForensicNameResolution {
  std::u16string path;
  std::u16string message;
};
ForensicNameResolution resolveForensicSaveName(std::u16string_view typed, std::u16string_view extension);

class CForensicSaveDlg : public QDialog {
 public:
  CForensicSaveDlg(QWidget* owner, const ForensicSaveRequest& request);

  const ForensicSaveChoice& choice() const { return choice_; }
  QLineEdit* nameEdit() const { return name_; }
  QLabel* note() const { return note_; }
  QPushButton* saveButton() const { return save_; }

 private:
  std::u16string selectedExtension() const;
  ForensicNameResolution resolve();
  void save();

  ForensicSaveRequest request_;
  ForensicSaveChoice choice_;
  QLineEdit* name_ = nullptr;
  QComboBox* types_ = nullptr;
  QComboBox* exports_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Nothing without an output root or without types; otherwise the window's choice, nothing when cancelled.
std::optional<ForensicSaveChoice> chooseForensicSavePath(QWidget* owner, const ForensicSaveRequest& request);

// A Forensic Mode notice with its "Forensic Mode Help" button besides Cancel; `icon` as in the message
// dialog's options.
void showForensicNotice(QWidget* owner, std::u16string title, std::u16string heading, std::u16string text,
                        std::uint8_t icon);
// The notice after a chosen path was refused in restricted output.
void refuseOutsideOutputRoot(QWidget* owner, std::u16string_view reason);
// Help > Forensic Mode of the main window that owns `window`.
void showForensicModeHelp(QWidget* window);

}  // namespace qv::app
