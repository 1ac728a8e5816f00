/*
 * Asks for one rule, a file pattern and a format, and previews which files of the folder the
 * pattern matches. The folder is read once while the dialog is built; each change of the pattern
 * then runs against that stored list, so typing does not touch the disk. Pattern problems appear
 * under the field, and OK checks the pattern again before anything is returned. Rows of the format
 * box and entries_ share their indexes.
 */
#include "app/formatpick/CLocalRuleDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "formats/folderconfig/RulePattern.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

// The pattern is set before its change signal is connected, so the first preview is run by hand
// near the end, after the folder has been listed.
CLocalRuleDlg::CLocalRuleDlg(QWidget* parent, std::u16string folder, std::u16string pattern,
                             FormatReference format, std::vector<FormatPickChoice> choices)
    : QDialog(parent), folder_(std::move(folder)) {
  setWindowTitle(QStringLiteral("Local Format Rule"));
  auto* layout = new QVBoxLayout(this);
  auto* reach = new QLabel(ui::toQString(u"Applies to files in " + folder_ + u" and its subfolders"), this);
  reach->setTextFormat(Qt::PlainText);
  reach->setWordWrap(true);
  layout->addWidget(reach);
  auto* patternLabel = new QLabel(
      QStringLiteral("&Match - a file name or a pattern (*.log, reload-*.log, archive/**/*.log):"), this);
  layout->addWidget(patternLabel);
  pattern_ = new QLineEdit(this);
  pattern_->setMaxLength(static_cast<int>(kMaxRulePatternLength));
  pattern_->setText(ui::toQString(pattern));
  patternLabel->setBuddy(pattern_);
  layout->addWidget(pattern_);
  error_ = new QLabel(this);
  error_->setTextFormat(Qt::PlainText);
  layout->addWidget(error_);
  auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
  layout->addWidget(formatLabel);
  formats_ = new QComboBox(this);
  formatLabel->setBuddy(formats_);
  layout->addWidget(formats_);
  matchesLabel_ = new QLabel(this);
  matchesLabel_->setTextFormat(Qt::PlainText);
  matchesLabel_->setWordWrap(true);
  layout->addWidget(matchesLabel_);
  matches_ = new QListWidget(this);
  layout->addWidget(matches_, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  bool listed = false;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    entries_.push_back(choices[i].format);
    formats_->addItem(ui::toQString(formatChoiceText(choices, i, choices[i].format)));
    listed = listed || sameFormat(choices[i].format, format);
  }
  // Adds the rule's present format when the choices lack it, so the loop below always finds a
  // match and confirming keeps that format.
  if (!listed) {
    entries_.push_back(format);
    formats_->addItem(ui::toQString(formatChoiceName(choices, format)));
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (sameFormat(entries_[i], format)) {
      formats_->setCurrentIndex(static_cast<int>(i));
      break;
    }
  }
  listFolderFiles();
  updateMatches();
  connect(pattern_, &QLineEdit::textChanged, this, [this] { updateMatches(); });
  pattern_->selectAll();
  pattern_->setFocus();
  resize(520, 440);
  ui::prepareDialog(this, true);
}

// Uses the calls that report through an error code, so nothing is thrown for a folder that is
// missing or unreadable. The list then stays empty or holds the names read so far.
void CLocalRuleDlg::listFolderFiles() {
  std::error_code error;
  std::filesystem::directory_iterator entries(std::filesystem::path(utf16ToUtf8(folder_)), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    // Kept apart from the loop's error: a failed check on one entry must not end the listing. Such
    // an entry counts as a file.
    std::error_code kindError;
    if (entries->is_directory(kindError)) continue;
    std::u16string name = utf8ToUtf16(entries->path().filename().string());
    // The configuration file itself is left out of the preview.
    if (name == u".varnek") continue;
    files_.push_back(std::move(name));
    // The listing stops at its limit and says so: further names are never looked at.
    if (files_.size() == kMaxListedFiles) {
      listingCut_ = true;
      break;
    }
  }
  // Directory order is unspecified, so the names are sorted for a stable display.
  std::sort(files_.begin(), files_.end());
}

void CLocalRuleDlg::updateMatches() {
  const std::u16string pattern = ui::fromQString(pattern_->text());
  matches_->clear();
  // An empty field shows no error while the user is still typing; onOk() does put it through the
  // check.
  const Checked<void> valid = pattern.empty() ? Checked<void>() : checkRulePattern(pattern);
  error_->setText(valid ? QString() : ui::toQString(valid.problem()));
  int count = 0;
  if (!pattern.empty() && valid) {
    const std::u16string normal = normalizeRulePattern(pattern);
    for (const std::u16string& name : files_) {
      if (!rulePatternMatches(normal, name)) continue;
      // Counting goes on past the display limit, so the label can give the full number while the
      // list stays short.
      if (++count <= kMaxShownMatches) matches_->addItem(ui::toQString(name));
    }
  }
  std::u16string text;
  if (pattern.find_first_of(u"/\\") != std::u16string::npos) {
    text = u"Files in this folder that match (the pattern also reaches into subfolders):";
  } else {
    text = format(u"Files in this folder that match: {}{}", count,
                  count > kMaxShownMatches ? u" (first 200 shown)" : u"");
  }
  if (listingCut_) text += format(u" - the first {} files checked", kMaxListedFiles);
  matchesLabel_->setText(ui::toQString(text));
}

void CLocalRuleDlg::onOk() {
  std::u16string pattern = ui::fromQString(pattern_->text());
  // Rules are returned with forward slashes: archive\old.log becomes archive/old.log before it is
  // checked.
  std::replace(pattern.begin(), pattern.end(), u'\\', u'/');
  // On a problem the dialog stays open with the cursor back in the field, so a pattern that fails
  // the check is not returned.
  if (const Checked<void> valid = checkRulePattern(pattern); !valid) {
    error_->setText(ui::toQString(valid.problem()));
    pattern_->setFocus();
    return;
  }
  const int row = formats_->currentIndex();
  if (row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return;
  result_ = LocalRuleChoice{std::move(pattern), entries_[static_cast<std::size_t>(row)]};
  accept();
}

std::optional<LocalRuleChoice> runLocalRuleDlg(QWidget* parent, std::u16string folder, std::u16string pattern,
                                               FormatReference format,
                                               std::vector<FormatPickChoice> choices) {
  CLocalRuleDlg dialog(parent, std::move(folder), std::move(pattern), std::move(format), std::move(choices));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.result();
}

// Proposes a pattern from the last extension: "app.log" gives "*.log" and "a.tar.gz" gives "*.gz".
// A name without a dot, or with its last dot in front as in ".profile", has no extension to use
// and gives "*".
std::u16string proposedRulePattern(std::u16string_view fileName) {
  const std::size_t dot = fileName.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return u"*";
  return u"*" + std::u16string(fileName.substr(dot));
}

}  // namespace qv::app
