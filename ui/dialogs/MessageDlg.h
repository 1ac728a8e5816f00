#pragma once
// The program's own modal message box: questions, warnings and confirmations of the window go through
// it, so that it follows the theme, sizes itself to its text at the window's scale, offers buttons with
// free captions and command ids, and can carry one check box ("Remember my choice").

#include <QDialog>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QPushButton;

namespace qv::ui {

// The ids callers compare with; their own ids start at 1001.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

struct MessageDlgButton {
  int id = kIdOk;
  std::u16string caption;  // may hold an "&" mnemonic
};

struct MessageDlgOptions {
  MessageDlgOptions();

  std::u16string title;
  std::u16string heading;  // semibold, larger; none when empty
  std::u16string text;     // body; none when empty
  std::uint8_t icon = 0;   // 0 none, 2 warning, 3 error, any other information
  std::vector<MessageDlgButton> buttons;
  int defaultButton = kIdCancel;
  bool addCancel = true;  // "Cancel" with id 2 after the listed buttons
  std::u16string checkboxText;
};

struct MessageDlgResult {
  int button = kIdCancel;
  bool ticked = false;  // the check box when the dialog closed; false without one
};

// Pixel rectangles of the dialog's parts in its client area, at the given dpi.
struct MessageDlgLayout {
  bool hasIcon = false;
  QRect icon;
  QRect heading;                               // empty when there is no heading
  QRect body;                                  // empty when there is no body
  QRect checkbox;                              // empty when there is no check box
  std::vector<std::pair<int, QRect>> buttons;  // id and place, left to right
  QSize client;
};

// How texts measure in the dialog's fonts, in pixels: the height of a paragraph wrapped at `width`
// (0 for an empty text), and the width of a one-line caption with its mnemonic taken out.
struct MessageDlgMetrics {
  std::function<int(std::u16string_view text, bool heading, int width)> paragraphHeight;
  std::function<int(std::u16string_view caption)> captionWidth;
  // The size a check box with this text needs; when unset it is given one line of the text width.
  std::function<QSize(std::u16string_view text)> checkboxSize;
};

// The buttons as shown: the listed ones, then Cancel when the options ask for it.
std::vector<MessageDlgButton> shownButtons(const MessageDlgOptions& options);

MessageDlgLayout layoutMessageDlg(const MessageDlgOptions& options, std::uint32_t dpi,
                                  const MessageDlgMetrics& metrics);

class CMessageDlg : public QDialog {
  Q_OBJECT

 public:
  CMessageDlg(QWidget* owner, const MessageDlgOptions& options);

  const MessageDlgResult& result() const { return result_; }
  // The button of `id`, null when the dialog has none.
  QPushButton* button(int id) const;
  QCheckBox* checkBox() const { return checkBox_; }

  void reject() override;

 private:
  void OnInitDialog();
  void OnCommand(int id);

  const MessageDlgOptions& options_;
  MessageDlgResult result_;
  QCheckBox* checkBox_ = nullptr;
  std::vector<std::pair<int, QPushButton*>> buttons_;
};

// Runs the dialog modally over `owner`; Cancel, Esc and the close box give {2, ticked}.
MessageDlgResult showMessageDlg(QWidget* owner, const MessageDlgOptions& options);

// A message the user can only take note of: OK and nothing else. `icon` as in the options.
void showOkMessage(QWidget* owner, std::u16string_view title, std::u16string_view heading,
                   std::u16string_view text, std::uint8_t icon);

}  // namespace qv::ui
