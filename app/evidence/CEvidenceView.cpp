#include "app/evidence/CEvidenceView.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "core/base/Format.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kEvidenceColumnWidths[CEvidenceView::kColumnCount] = {170, 110, 140, 320, 80};
constexpr const char16_t* kEvidenceColumnTitles[CEvidenceView::kColumnCount] = {u"Package", u"State", u"Time",
                                                                                u"What", u"Size"};
constexpr char16_t kNoEvidenceDetails[] =
    u"No evidence packages yet. Search Results > Save as Evidence keeps the records of search hits with "
    u"their context, redacted and verifiable; a tab's menu saves a whole file.";

}  // namespace

CEvidenceView::CEvidenceView() = default;
CEvidenceView::~CEvidenceView() = default;

std::u16string CEvidenceView::description() const {
  return u"The Evidence Library: packages of search hits and whole files, each with the SHA-256 of every "
         u"member, redacted before it was written. Open one as tabs, verify that it is unchanged, follow a "
         u"capture that runs.";
}

std::u16string CEvidenceView::badge() const {
  const auto running = std::count_if(rows_.begin(), rows_.end(), [](const EvidenceRow& row) {
    return row.kind == EvidenceRow::Kind::capture;
  });
  return running == 0 ? std::u16string() : format(u"{}", running);
}

QWidget* CEvidenceView::createWindow(QWidget* parent) {
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QStringLiteral("Varnek.Evidence"));
  const ui::Theme& theme = ui::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  list_ = new QTreeWidget(splitter);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setColumnCount(kColumnCount);
  QStringList titles;
  for (const char16_t* title : kEvidenceColumnTitles) titles << ui::toQString(title);
  list_->setHeaderLabels(titles);
  for (int column = 0; column < kColumnCount; ++column)
    list_->header()->resizeSection(column, theme.scale(kEvidenceColumnWidths[column]));
  details_ = new QPlainTextEdit(splitter);
  details_->setReadOnly(true);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);
  QObject::connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateDetails(); });
  QObject::connect(list_, &QTreeWidget::itemActivated, this, [this] { runHeaderAction(kActionOpen); });
  refresh();
  return this;
}

std::vector<HeaderAction> CEvidenceView::headerActions() const {
  const EvidenceRow* row = selectedRow();
  const bool package = row != nullptr && row->kind == EvidenceRow::Kind::package;
  const bool capture = row != nullptr && row->kind == EvidenceRow::Kind::capture;
  const auto action = [](std::int32_t id, char16_t glyph, std::u16string tooltip, bool enabled) {
    HeaderAction made;
    made.id = id;
    made.glyph = glyph;
    made.tooltip = std::move(tooltip);
    made.enabled = enabled;
    return made;
  };
  return {
      action(kActionOpen, 0xE8E5, u"Open the package's texts as tabs",
             package && static_cast<bool>(openPackage)),
      action(kActionVerify, 0xE73E,
             u"Verify - check every member against the manifest and the archive's SHA-256",
             package && static_cast<bool>(verifyPackage)),
      action(kActionCancelCapture, 0xE711, u"Cancel Capture - nothing is saved",
             capture && static_cast<bool>(cancelCapture)),
      action(kActionShareableCopy, 0xE72D,
             u"Create Shareable Copy - without local paths, file ids or this computer",
             package && static_cast<bool>(shareableCopy)),
      action(kActionLinkIncident, 0xE71B,
             u"Link to Incident - kept in the catalog, the package never changes",
             package && static_cast<bool>(linkIncident)),
      action(kActionKeep, 0xE72E, u"Keep - reject the AI client's request to delete the package",
             package && row->deletionRequested && static_cast<bool>(keepPackage)),
      action(kActionDelete, 0xE74D, u"Delete from the Evidence Library",
             row != nullptr && row->kind != EvidenceRow::Kind::capture && static_cast<bool>(deleteRow)),
      action(kActionRefresh, 0xE72C, u"Refresh", true),
  };
}

void CEvidenceView::applyTheme() {
  // The list and the details follow the theme's fonts as the other tool views do.
  const ui::Theme& theme = ui::currentTheme();
  if (list_ == nullptr) return;
  if (theme.uiFont) list_->setFont(*theme.uiFont);
  if (theme.monoFont && details_ != nullptr) details_->setFont(*theme.monoFont);
}

void CEvidenceView::runHeaderAction(std::int32_t id) {
  // A copy: what the action does (a dialog, a status) may refresh the rows under it.
  const std::optional<EvidenceRow> selected =
      selectedRow() != nullptr ? std::optional<EvidenceRow>(*selectedRow()) : std::nullopt;
  const EvidenceRow* row = selected ? &*selected : nullptr;
  switch (id) {
    case kActionOpen:
      if (row != nullptr && row->kind == EvidenceRow::Kind::package && openPackage) openPackage(row->id);
      break;
    case kActionVerify:
      if (row != nullptr && row->kind == EvidenceRow::Kind::package && verifyPackage) verifyPackage(row->id);
      break;
    case kActionCancelCapture:
      if (row != nullptr && row->kind == EvidenceRow::Kind::capture && cancelCapture)
        cancelCapture(row->jobId);
      break;
    case kActionShareableCopy:
      if (row != nullptr && row->kind == EvidenceRow::Kind::package && shareableCopy) shareableCopy(row->id);
      break;
    case kActionDelete:
      if (row != nullptr && row->kind != EvidenceRow::Kind::capture && deleteRow) deleteRow(*row);
      break;
    case kActionLinkIncident:
      if (row != nullptr && row->kind == EvidenceRow::Kind::package && linkIncident) linkIncident(row->id);
      break;
    case kActionKeep:
      if (row != nullptr && row->kind == EvidenceRow::Kind::package && row->deletionRequested && keepPackage)
        keepPackage(row->id);
      break;
    case kActionRefresh:
      refresh();
      break;
    default:
      break;
  }
}

void CEvidenceView::focus() {
  if (list_ != nullptr) list_->setFocus();
}

void CEvidenceView::setActive(bool active) {
  active_ = active;
  if (active && stale_) refresh();
}

void CEvidenceView::refresh() {
  stale_ = false;
  if (list_ == nullptr) return;
  const EvidenceRow* selected = selectedRow();
  const std::u16string keep = selected != nullptr ? selected->id : std::u16string();
  rows_ = rows ? rows() : std::vector<EvidenceRow>{};
  const QSignalBlocker block(list_);
  list_->clear();
  for (const EvidenceRow& row : rows_) {
    auto* item = new QTreeWidgetItem(list_);
    const std::u16string texts[kColumnCount] = {row.id, row.state, row.when, row.what, row.size};
    for (int column = 0; column < kColumnCount; ++column) item->setText(column, ui::toQString(texts[column]));
    item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (keep.empty() || !selectRow(keep)) updateDetails();
}

bool CEvidenceView::selectRow(const std::u16string& id) {
  if (list_ == nullptr) return false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id != id) continue;
    list_->setCurrentItem(list_->topLevelItem(static_cast<int>(i)));
    updateDetails();
    return true;
  }
  return false;
}

const EvidenceRow* CEvidenceView::selectedRow() const {
  if (list_ == nullptr) return nullptr;
  QTreeWidgetItem* item = list_->currentItem();
  const int index = item != nullptr && item->isSelected() ? list_->indexOfTopLevelItem(item) : -1;
  return index >= 0 && static_cast<std::size_t>(index) < rows_.size()
             ? &rows_[static_cast<std::size_t>(index)]
             : nullptr;
}

void CEvidenceView::updateDetails() {
  if (details_ == nullptr) return;
  const EvidenceRow* row = selectedRow();
  details_->setPlainText(ui::toQString(row != nullptr ? row->details
                                       : rows_.empty()
                                           ? std::u16string(kNoEvidenceDetails)
                                           : std::u16string(u"Select a package to see what it holds.")));
}

}  // namespace qv::app
