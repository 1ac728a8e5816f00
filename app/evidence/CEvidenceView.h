#pragma once
// The "evidence" tab of the bottom panel: the Evidence Library's packages, the captures running now and
// the captures that ended without a package, one row each, with the selected row's details beside the
// list. The view owns no evidence: it reads and acts through hooks the main frame sets.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/toolview/IToolView.h"

class QPlainTextEdit;
class QTreeWidget;

namespace qv::app {

struct EvidenceRow {
  enum class Kind : std::uint8_t { capture = 0, package = 1, failure = 2 };
  Kind kind = Kind::package;
  std::u16string id;        // the package id
  std::uint64_t jobId = 0;  // of a running capture
  std::u16string state;     // "Capturing 40%", "Saved", "Failed", "Cancelled"
  std::u16string when;
  std::u16string what;  // the note, the sources or the failure's reason
  std::u16string size;
  std::u16string details;
  bool deletionRequested = false;  // an AI client asked to delete the package
};

class CEvidenceView : public IToolView, public QWidget {
 public:
  static constexpr std::int32_t kActionOpen = 1;
  static constexpr std::int32_t kActionVerify = 2;
  static constexpr std::int32_t kActionCancelCapture = 3;
  static constexpr std::int32_t kActionRefresh = 4;
  static constexpr std::int32_t kActionShareableCopy = 5;
  static constexpr std::int32_t kActionDelete = 6;
  static constexpr std::int32_t kActionLinkIncident = 7;
  static constexpr std::int32_t kActionKeep = 8;
  static constexpr int kColumnCount = 5;

  CEvidenceView();
  ~CEvidenceView() override;

  std::function<std::vector<EvidenceRow>()> rows;
  std::function<void(const std::u16string& id)> openPackage;
  std::function<void(const std::u16string& id)> verifyPackage;
  std::function<void(std::uint64_t jobId)> cancelCapture;
  std::function<void(const std::u16string& id)> shareableCopy;
  // A package, or the record of a capture that saved nothing.
  std::function<void(const EvidenceRow& row)> deleteRow;
  std::function<void(const std::u16string& id)> linkIncident;
  // Rejects an AI client's request to delete the package.
  std::function<void(const std::u16string& id)> keepPackage;

  std::u16string_view toolKey() const override { return u"evidence"; }
  std::u16string title() const override { return u"Evidence"; }
  std::u16string description() const override;
  std::u16string badge() const override;
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return list_ != nullptr ? const_cast<CEvidenceView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;

  void markStale() { stale_ = true; }
  bool active() const { return active_; }
  // Reads the rows again, keeping the selected one selected.
  void refresh();
  // Selects the row of a package or capture; false when it is not listed.
  bool selectRow(const std::u16string& id);
  const std::vector<EvidenceRow>& shownRows() const { return rows_; }
  const EvidenceRow* selectedRow() const;
  QTreeWidget* list() const { return list_; }
  QPlainTextEdit* detailsBox() const { return details_; }

 private:
  void updateDetails();

  QTreeWidget* list_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  std::vector<EvidenceRow> rows_;
  bool active_ = false;
  bool stale_ = true;
};

}  // namespace qv::app
