#pragma once
// The Set Format dialog: one format, or no folder default, for a folder configuration command. It writes
// nothing itself; the command that opened it writes what the user chose.

#include <QDialog>

#include <optional>
#include <vector>

#include "app/formatpick/FormatPickChoice.h"

class QLabel;
class QListWidget;

namespace qv::app {

class CFormatPickDlg : public QDialog {
 public:
  CFormatPickDlg(QWidget* parent, FormatPickRequest request);

  // When the user saved: the chosen format, empty for no folder default; nothing when cancelled.
  static std::optional<std::optional<FormatReference>> run(QWidget* parent, FormatPickRequest request);

  QListWidget* list() const { return list_; }
  const QLabel* note() const { return note_; }
  // The entry's format; empty for the "(no folder default)" entry.
  std::optional<FormatReference> formatAt(int row) const;

 private:
  void OnInitDialog();
  void updateNote();
  void onSave();

  FormatPickRequest request_;
  std::vector<std::optional<FormatReference>> entries_;
  QLabel* prompt_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* note_ = nullptr;
  std::optional<std::optional<FormatReference>> result_;
};

}  // namespace qv::app
