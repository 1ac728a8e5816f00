#pragma once
// What the format commands show or start outside the window: the Detect from Content question, the
// Format Resolution text and the file manager on a folder.

#include <functional>
#include <string>

#include "app/formats/FormatReports.h"
#include "core/base/Checked.h"

class QWidget;

namespace qv::app {

// Answers of the Detect from Content question.
inline constexpr int kDetectAnswerViewAs = 1;
inline constexpr int kDetectAnswerCancel = 2;

struct FormatDialogs {
  // Shows the report and gives the pressed button: kDetectAnswerViewAs or kDetectAnswerCancel.
  std::function<int(QWidget* owner, const DetectFromContentReport& report)> askDetectFromContent;
  std::function<void(QWidget* owner, const std::u16string& title, const std::u16string& text)> showText;
  // Whether the file manager took the folder; a refusal says why it could not.
  std::function<Checked<void>(const std::u16string& folder)> revealFolder;
};

// The dialogs of Qt and the desktop's file manager.
FormatDialogs qtFormatDialogs();

}  // namespace qv::app
