// The Record pane's menus, copying and field export. Every copy goes through the host's copyText with
// words naming what was copied; find and alert actions through fieldAction.

#include <QItemSelectionModel>

#include <algorithm>

#include "app/views/copy/RangeText.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/recordpane/FieldExport.h"
#include "app/views/recordpane/FieldListModel.h"
#include "app/views/recordpane/FieldListView.h"
#include "app/views/summary/CSummaryView.h"

namespace qv::app {

namespace {

// These ids belong to surfaceMenu alone, which acts on them itself and does not send them to
// runCommand. They begin at 1 because 0 means that nothing was chosen.
constexpr int kSurfaceCopy = 1;
constexpr int kSurfaceSelectAll = 2;
constexpr int kSurfaceShowInViewer = 3;

// A single empty record that lives as long as the program. Callers can bind a reference to it in
// place of a missing parse, without a copy and without a null test in the export functions.
const ParsedRecord& noParsedFields() {
  static const ParsedRecord empty;
  return empty;
}

// The value a summary item stands for: its raw value, else its whole text.
std::u16string summaryItemValue(const SummaryItem& item) {
  // The raw value comes first because the displayed one may be formatted or cut. With no raw
  // value, a value of "abc" and a full text of "abcdef", the result is "abcdef".
  if (!item.rawValue.empty()) return item.rawValue;
  return item.fullText.empty() ? item.value : std::u16string(item.fullText);
}

}  // namespace

void CLineView::copy(const std::u16string& text, const std::u16string& what) const {
  if (callbacks_.copyText) callbacks_.copyText(text, what);
}

int CLineView::runMenu(const PaneMenu& menu, QPoint screen) {
  return menuRunner ? menuRunner(menu, screen) : 0;
}

// True only if the complete source is at hand. A line or record read in part would otherwise be
// copied as though it were whole.
bool CLineView::sourceAvailable() const {
  if (workingOnRecord()) return recordReadWhole();
  return lineLoaded_ && caretLine_.textIsWholeLine;
}

// Does not check that the text is complete; the copy commands ask sourceAvailable first. Empty
// when nothing has been read. The caller gets its own copy and may change it.
std::u16string CLineView::currentRecordText() const {
  if (workingOnRecord()) return recordOk_ ? record_->record.text : std::u16string();
  return lineLoaded_ ? caretLine_.text : std::u16string();
}

// Only ever turns items off, so one already grayed for another reason, such as a missing field
// name, stays gray. Without fieldAction all six are grayed; without fieldActionAvailable each
// counts as available.
void CLineView::grayUnavailableFieldActions(PaneMenu& menu) const {
  for (PaneMenuItem& item : menu) {
    // Leaves everything outside 205 to 210 alone; 211, Show in Source, is the first id past the
    // range.
    if (item.id < kCmdFieldActionBase || item.id >= kCmdFieldActionBase + 6) continue;
    const auto action = static_cast<FieldAction>(item.id - kCmdFieldActionBase);
    if (!callbacks_.fieldAction ||
        (callbacks_.fieldActionAvailable && !callbacks_.fieldActionAvailable(action)))
      item.enabled = false;
  }
}

// What the format offers decides which items are listed; what has been read and is on screen
// decides which of them are enabled.
PaneMenu CLineView::copyMenuItems() const {
  PaneMenu menu;
  const bool available = sourceAvailable();
  const std::u16string sourceName = eventMode_          ? u"Copy XML"
                                    : workingOnRecord() ? u"Copy Source Record"
                                                        : u"Copy Source Line";
  menu.push_back({kCmdCopySource, sourceName, available});
  if (formatHasDisplayText(formatKind_)) {
    menu.push_back({kCmdCopyDisplayed, u"Copy Displayed Text (| separators)", available});
  }
  if (recordLayout_.offers(RecordViewKind::Pretty))
    menu.push_back({kCmdCopyPretty, u"Copy Pretty", prettyOk_});
  if (recordLayout_.offers(RecordViewKind::Summary)) {
    // Needs the Summary view to be on screen, so it is gray in the Source layout even if a summary
    // exists. The summary's own menu asks only for summaryOk_.
    menu.push_back(
        {kCmdCopySummary, u"Copy Summary",
         layout_ != PaneLayout::Source && effectiveView_ == RecordViewKind::Summary && summaryOk_});
  }
  if (recordLayout_.offers(RecordViewKind::Fields)) {
    // fieldRows_ holds the rows in the list, so a list without rows grays both whole-list copies.
    const bool listed = fieldsShown() && !fieldRows_.empty();
    addPaneSeparator(menu);
    menu.push_back(
        {kCmdCopySelectedFields, u"Copy Selected Fields", fieldsShown() && !selectedFieldRows().empty()});
    menu.push_back({kCmdCopyFieldsTsv, u"Copy Fields as TSV", listed});
    menu.push_back({kCmdCopyFieldsJson, u"Copy Fields as JSON", listed});
  }
  return menu;
}

// Without a field for the row, only the commands for the selection and the whole list remain. The
// FIX format changes captions but not ids, so runCommand needs no separate cases for it.
PaneMenu CLineView::fieldMenuItems(int row) const {
  PaneMenu menu;
  const bool fix = formatKind_ == kFormatFix;
  if (const RecordField* field = fieldOfRow(row)) {
    menu.push_back({kCmdCopyValue, u"Copy &Value"});
    menu.push_back({kCmdCopyName, fix ? u"Copy Field &Name" : u"Copy &Name"});
    // The tag is offered only when it says something the name does not.
    if (!field->alias.empty() && field->alias != field->name) menu.push_back({kCmdCopyTag, u"Copy &Tag"});
    if (!field->note.empty()) menu.push_back({kCmdCopyMeaning, u"Copy &Meaning"});
    menu.push_back({kCmdCopyNameValue, fix ? u"Copy Tag=Value" : u"Copy Name=Value"});
    addPaneSeparator(menu);
    menu.push_back({kCmdFieldActionBase + 0, u"Find Same Va&lue"});
    menu.push_back({kCmdFieldActionBase + 1, fix ? u"Find Same Ta&g" : u"Find Same &Field"});
    menu.push_back({kCmdFieldActionBase + 2, fix ? u"Find Tag + Value" : u"Find Field = Value"});
    menu.push_back({kCmdFieldActionBase + 3, u"Find Value in &Folder..."});
    addPaneSeparator(menu);
    menu.push_back({kCmdFieldActionBase + 4, u"Create Alert from Value..."});
    menu.push_back({kCmdFieldActionBase + 5,
                    fix ? u"Create Alert from Tag + Value..." : u"Create Alert from Field = Value..."});
    addPaneSeparator(menu);
    // Dereferences record_, so it depends on fieldOfRow giving a field only while a record is
    // held. The item is gray for a field without a byte range in the source.
    menu.push_back({kCmdShowInSource, u"&Show in Source", fieldByteRange(*record_, *field).has_value()});
    addPaneSeparator(menu);
  }
  const bool rows = !fieldRows_.empty();
  menu.push_back({kCmdCopySelectedFields, u"Copy Selected Fields", !selectedFieldRows().empty()});
  menu.push_back({kCmdCopyFieldsTsv, u"Copy Fields as TSV", rows});
  menu.push_back({kCmdCopyFieldsJson, u"Copy Fields as JSON", rows});
  menu.push_back({kCmdExportFields, u"E&xport Fields...", rows && exportService_ != nullptr});
  // Comes last because it walks the finished menu; items added after it would keep their enabled
  // state whatever the host can do.
  grayUnavailableFieldActions(menu);
  return menu;
}

// Builds one of three menus: for the message, for another summary item, or, without an item, just
// the two copies at the end.
PaneMenu CLineView::messageMenuItems(const SummaryItem* item) const {
  PaneMenu menu;
  // Marking an item in the source takes both a range for it and a record that was read to its end.
  const bool showable = item && item->hasRange && recordReadWhole();
  // Compares addresses, not contents. The pointer has to lead into summary_ itself; a copy of the
  // message item would get the menu of an ordinary item.
  const bool isMessage = item && summaryOk_ && summary_.messageItem && item == &*summary_.messageItem;
  // Commands that need a field name are gray without one, while those that use just the value stay
  // open.
  const bool named = item && !item->fieldName.empty();
  if (isMessage) {
    // A full length greater than the displayed value means the message was cut: 200 units shown
    // out of 950 give the caption for copying the full message.
    const bool shortened = static_cast<std::int64_t>(item->value.size()) < item->fullLength;
    menu.push_back(
        {kCmdCopyMessageSelection, u"&Copy Selection", summaryView_ && summaryView_->surfaceHasSelection()});
    menu.push_back({kCmdCopyMessage, shortened ? u"Copy &Full Message" : u"Copy &Message"});
    const bool full = summaryView_ && summaryView_->expanded();
    menu.push_back({kCmdToggleFullMessage, full ? u"Show &Less" : u"Show &Full Message"});
    menu.push_back({kCmdShowInSource, u"&Show in Source", showable});
    addPaneSeparator(menu);
    menu.push_back({kCmdFieldActionBase + 2, u"Find Field = Value", named});
    menu.push_back({kCmdFieldActionBase + 5, u"Create Alert from Field = Value...", named});
    addPaneSeparator(menu);
  } else if (item) {
    menu.push_back({kCmdCopyValue, u"Copy &Value"});
    if (!item->meaning.empty()) menu.push_back({kCmdCopyMeaning, u"Copy &Meaning"});
    menu.push_back({kCmdCopyLabelValue, u"Copy La&bel and Value"});
    menu.push_back({kCmdCopyName, u"Copy &Field", named});
    menu.push_back({kCmdCopyNameValue, u"Copy Field + Value", named});
    addPaneSeparator(menu);
    menu.push_back({kCmdFieldActionBase + 0, u"Find Same Va&lue"});
    menu.push_back({kCmdFieldActionBase + 1, u"Find Same Field", named});
    menu.push_back({kCmdFieldActionBase + 2, u"Find Field = Value", named});
    menu.push_back({kCmdFieldActionBase + 3, u"Find Value in &Folder..."});
    addPaneSeparator(menu);
    menu.push_back({kCmdFieldActionBase + 4, u"Create Alert from Value..."});
    menu.push_back({kCmdFieldActionBase + 5, u"Create Alert from Field = Value...", named});
    addPaneSeparator(menu);
    menu.push_back({kCmdShowInSource, u"&Show in Source", showable});
    addPaneSeparator(menu);
  }
  menu.push_back({kCmdCopySummary, u"Copy Summary", summaryOk_});
  menu.push_back({kCmdCopySource, u"Copy Source Record", recordReadWhole()});
  grayUnavailableFieldActions(menu);
  return menu;
}

PaneMenu CLineView::surfaceMenuItems(bool fromTextSurface) const {
  const bool pretty = fromTextSurface && effectiveView_ == RecordViewKind::Pretty;
  bool canCopy = false;
  if (pretty) {
    // The Pretty text is generated and has a selection of its own. Other texts show the file
    // view's selection, so for them the host's caret and anchor decide.
    canCopy = textSurface_ && textSurface_->hasSelection();
  } else if (callbacks_.currentTarget) {
    const RecordPaneTarget target = callbacks_.currentTarget();
    // Equal positions are an empty selection: caret 120 with anchor 120 grays Copy, caret 135 with
    // anchor 120 enables it.
    canCopy = target.view && target.view->caret != target.view->anchor;
  }
  PaneMenu menu;
  menu.push_back({kSurfaceCopy, u"&Copy\tCtrl+C", canCopy});
  menu.push_back({kSurfaceSelectAll, pretty ? u"Select &All\tCtrl+A" : u"Select &All of This Line\tCtrl+A"});
  addPaneSeparator(menu);
  menu.push_back({kSurfaceShowInViewer, u"&Show in Viewer", static_cast<bool>(callbacks_.showInViewer)});
  return menu;
}

PaneMenu CLineView::layoutMenuItems() const {
  return {{kCmdLayoutSource, u"&Source - the exact characters", true, layout_ == PaneLayout::Source},
          {kCmdLayoutRecord, u"&Record - the representation (View)", true, layout_ == PaneLayout::Record},
          {kCmdLayoutSplit, u"S&plit - Source | Record side by side", true, layout_ == PaneLayout::Split}};
}

PaneMenu CLineView::viewMenuItems() const {
  PaneMenu menu;
  const auto item = [this](RecordViewKind kind, std::u16string text) {
    // The id carries the kind, which runCommand gets back by subtracting the base: kind 3 travels
    // as 103. The check mark follows the chosen view, so under Auto it stays on Auto and not on
    // the view in effect.
    return PaneMenuItem{kCmdViewBase + static_cast<int>(kind), std::move(text), true, chosenView_ == kind};
  };
  // Names the default view of the layout and not the one in effect, so the Auto item tells what it
  // would lead to even while another view is chosen.
  const auto defaultView = static_cast<RecordViewKind>(recordLayout_.defaultView);
  menu.push_back(item(RecordViewKind::Auto, u"Auto (" + recordViewName(defaultView, recordLayout_) + u")"));
  addPaneSeparator(menu);
  for (const RecordViewKind kind : {RecordViewKind::Summary, RecordViewKind::Text, RecordViewKind::Fields,
                                    RecordViewKind::Tree, RecordViewKind::Pretty}) {
    // Text is listed for every format; the other views only if the layout offers them.
    if (kind == RecordViewKind::Text || recordLayout_.offers(kind)) {
      menu.push_back(item(kind, recordViewName(kind, recordLayout_)));
    }
  }
  return menu;
}

void CLineView::copyMenu(QPoint screen) {
  const int id = runMenu(copyMenuItems(), screen);
  if (id != 0) runCommand(id);
}

void CLineView::fieldMenu(int row, QPoint screen) {
  const int id = runMenu(fieldMenuItems(row), screen);
  // Passes on the row the menu was opened on, so single-field commands work on that row and not on
  // the selection.
  if (id != 0) runCommand(id, row);
}

// Passes no list row, and tells runCommand that the summary is the origin so that it looks up no
// field. The item is used again after the menu closes, so it has to stay alive while the menu is
// open.
void CLineView::messageMenu(const SummaryItem* item, QPoint screen) {
  const int id = runMenu(messageMenuItems(item), screen);
  if (id != 0) runCommand(id, -1, item, true);
}

void CLineView::surfaceMenu(QPoint screen, bool fromTextSurface) {
  // The focus moves before the menu opens, because copySelection and selectAllInPane look at it to
  // tell the Pretty text from the file view's selection.
  const bool pretty = fromTextSurface && effectiveView_ == RecordViewKind::Pretty;
  (pretty ? textSurface_ : sourceSurface_)->setFocus(Qt::PopupFocusReason);
  switch (runMenu(surfaceMenuItems(fromTextSurface), screen)) {
    case kSurfaceCopy:
      copySelection();
      break;
    case kSurfaceSelectAll:
      selectAllInPane();
      break;
    case kSurfaceShowInViewer:
      if (callbacks_.showInViewer) callbacks_.showInViewer();
      break;
    default:
      break;
  }
}

void CLineView::layoutMenu() {
  const int id = runMenu(layoutMenuItems(), belowLeft(geometry_.layoutButton));
  if (id != 0) runCommand(id);
}

void CLineView::viewMenu() {
  const int id = runMenu(viewMenuItems(), belowLeft(geometry_.viewButton));
  if (id != 0) runCommand(id);
}

// Handles the view range and the layout range first, then works out one field or summary item for
// the rest. It is public and can be called without a menu, so most cases test their conditions
// again instead of counting on a grayed item.
void CLineView::runCommand(int id, int row, const SummaryItem* item, bool fromSummary) {
  if (id >= kCmdViewBase && id <= kCmdViewBase + 7) {
    setView(static_cast<RecordViewKind>(id - kCmdViewBase));
    return;
  }
  if (id >= kCmdLayoutSource && id <= kCmdLayoutSplit) {
    setPaneLayout(static_cast<PaneLayout>(id - kCmdLayoutSource));
    return;
  }
  const bool fix = formatKind_ == kFormatFix;
  // A menu supplies a list row or a summary item, not both. The cases below test field and item
  // one after the other, so with both set a command could copy twice.
  const RecordField* field = fromSummary ? nullptr : fieldOfRow(row);
  // What a field or summary item command works on: the key or field name and the value.
  std::u16string key;
  std::u16string value;
  if (field) {
    // The name=value copy and the find and alert actions use this key, whereas Copy Name takes the
    // field's name directly.
    key = std::u16string(fieldKey(*field));
    value = std::u16string(field->value);
  } else if (item) {
    key = item->fieldName;
    value = summaryItemValue(*item);
  }
  switch (id) {
    case kCmdCopyValue:
      if (field || item) copy(value, u"the value");
      break;
    case kCmdCopyName:
      if (field) copy(std::u16string(field->name), u"the field name");
      if (item) copy(item->fieldName, u"the field");
      break;
    case kCmdCopyTag:
      if (field) copy(std::u16string(field->alias), u"the tag");
      break;
    case kCmdCopyMeaning:
      if (field) copy(std::u16string(field->note), u"the meaning");
      if (item) copy(item->meaning, u"the meaning");
      break;
    case kCmdCopyNameValue:
      if (field) copy(key + u"=" + value, fix ? u"tag=value" : u"name=value");
      if (item) copy(key + u"=" + value, u"field=value");
      break;
    case kCmdShowInSource:
      if (field) {
        // Marking comes first and showing second, so the viewer is brought up after the mark has
        // been made.
        markField(row);
      } else if (item) {
        markSummaryItem(*item);
      }
      if ((field || item) && callbacks_.showInViewer) callbacks_.showInViewer();
      break;
    case kCmdCopySelectedFields:
      copy(fieldsAsText(true), u"the selected fields");
      break;
    case kCmdCopyFieldsTsv:
      copy(fieldsAsText(false), u"the fields as TSV");
      break;
    case kCmdCopyFieldsJson:
      copy(fieldsAsJson(), u"the fields as JSON");
      break;
    case kCmdCopySource:
      // The summary's item promises the source record, so it copies the record even when the
      // layout works on single lines. From other menus the text follows the layout.
      if (fromSummary) {
        if (recordReadWhole()) copy(record_->record.text, u"the source record");
      } else if (sourceAvailable()) {
        copy(currentRecordText(), u"the source");
      }
      break;
    case kCmdCopyDisplayed:
      if (sourceAvailable()) {
        // Works on its own copy, because showFieldSeparators changes the string it is given and
        // the stored line or record has to keep the exact source.
        std::u16string text = currentRecordText();
        showFieldSeparators(text, true);
        copy(text, u"the displayed text");
      }
      break;
    case kCmdCopyPretty:
      if (prettyOk_) copy(prettyText_, u"the pretty record");
      break;
    case kCmdCopySummary:
      if (summaryOk_) copy(summaryAsText(summary_), u"the summary");
      break;
    case kCmdCopyLabelValue:
      if (item) copy(item->label + u": " + item->value, u"the label and value");
      break;
    case kCmdExportFields:
      exportFields();
      break;
    case kCmdCopyMessageSelection:
      if (summaryView_->surfaceHasSelection())
        copy(summaryView_->selectedText(), u"the selected message text");
      break;
    case kCmdCopyMessage:
      // Prefers the full text, so a message shown cut is still copied whole.
      if (item) copy(item->fullText.empty() ? item->value : std::u16string(item->fullText), u"the message");
      break;
    case kCmdToggleFullMessage:
      summaryView_->setExpanded(!summaryView_->expanded());
      break;
    default:
      // The field actions have no cases of their own. Id 207 becomes action 2 and gets the key and
      // value worked out above; any other unknown id ends here without effect.
      if (id >= kCmdFieldActionBase && id < kCmdFieldActionBase + 6 && (field || item) &&
          callbacks_.fieldAction) {
        callbacks_.fieldAction(static_cast<FieldAction>(id - kCmdFieldActionBase), key, value);
      }
      break;
  }
}

void CLineView::setView(RecordViewKind kind) {
  // Neither kind is in this pane's View menu. Turning them into Auto keeps them out of chosenView_
  // and the settings.
  if (kind == RecordViewKind::Line || kind == RecordViewKind::Source) kind = RecordViewKind::Auto;
  chosenView_ = kind;
  effectiveView_ = resolveRecordView(kind, recordLayout_);
  const std::u16string key = formatKeyOfShown();
  // Erasing before adding keeps at most one entry for each format key. Auto is stored as no entry
  // at all: choosing Fields leaves one entry, and going back to Auto removes it.
  std::erase_if(settings_.line.modes, [&key](const LineMode& mode) { return mode.first == key; });
  if (kind != RecordViewKind::Auto)
    settings_.line.modes.emplace_back(key, std::u16string(recordViewKey(kind)));
  if (callbacks_.settingsChanged) callbacks_.settingsChanged();
  rebuildColumns();
  reloadPane();
}

// One layout is stored for all formats, unlike the view, which setView stores for each format key.
void CLineView::setPaneLayout(PaneLayout layout) {
  layout_ = layout;
  settings_.line.layout = static_cast<std::uint8_t>(layout);
  if (callbacks_.settingsChanged) callbacks_.settingsChanged();
  reloadPane();
}

// Gives the key under which setView stores the view. All events share one key, whatever
// formatKind_ holds.
std::u16string CLineView::formatKeyOfShown() const {
  if (eventMode_) return u"windows-event";
  return std::u16string(builtinFormatInfo(formatKind_).key);
}

// Brings the pane up to date after a change of view or layout. Visibility is set first, missing
// data is read next, and only then are content, header texts and marks made from it.
void CLineView::reloadPane() {
  layoutPane();
  lastCaret_ = kNoCaret;
  // An event is already held by the pane, so it is shown again without asking the host for a
  // target or a record.
  if (eventMode_) {
    chooseAutomaticView();
    rebuildContent();
    update();
    return;
  }
  if (!callbacks_.currentTarget) return;
  const RecordPaneTarget target = callbacks_.currentTarget();
  // The ids guard against mixing two documents: if the host has moved to another one, the data
  // held here does not belong to it and the reload stops.
  if (!target.present() || target.documentId != shownDocument_) return;
  // A new layout or view may need data the former one did without. A line already loaded is kept,
  // while the record is fetched again.
  if (lineNeeded() && !lineLoaded_) readLine(target);
  if (recordNeeded() && callbacks_.currentRecord) setRecord(callbacks_.currentRecord());
  // Repeated because the record just set can change the texts and visibility the first pass was
  // based on.
  layoutPane();
  rebuildContent();
  updateHeaderTexts();
  updateMarks(target.view);
}

void CLineView::copySelection() {
  const bool pretty = effectiveView_ == RecordViewKind::Pretty && textSurface_->hasFocus();
  if (pretty) {
    // With the Pretty text focused and nothing selected, nothing is copied; the file view's
    // selection, which is not what the user sees here, is left alone.
    if (textSurface_->hasSelection()) copy(textSurface_->selectedText(), u"the selection");
    return;
  }
  // The surfaces show the file view's own selection: its Copy takes exactly the selected bytes.
  if (callbacks_.copyInViewer) callbacks_.copyInViewer();
}

void CLineView::selectAllInPane() {
  // In the Record layout the Pretty text is the only surface on screen, so it is taken without the
  // focus. In Split it needs the focus, as the command may be meant for the source side.
  if (effectiveView_ == RecordViewKind::Pretty &&
      (textSurface_->hasFocus() || layout_ == PaneLayout::Record)) {
    textSurface_->selectAll();
    return;
  }
  if (!callbacks_.selectBetween) return;
  // Selects in the file view through the host. If the line or record that lineMode_ asks for has
  // not been read, nothing is selected.
  if (lineMode_ && lineLoaded_) {
    callbacks_.selectBetween(caretLine_.textStart, caretLine_.textEnd);
  } else if (!lineMode_ && recordOk_) {
    callbacks_.selectBetween(record_->record.start, record_->record.end);
  }
}

// Takes the first that applies: selected message text, a focused surface, the focused list. True
// means the pane has dealt with the command, even if nothing was copied, as with a focused list
// that has no selected row.
bool CLineView::copy() {
  if (!created_) return false;
  // Needs no focus test, so a selection in the message goes ahead of a surface or list that has
  // the focus.
  if (summaryView_->surfaceHasSelection() && callbacks_.copyText) {
    copy(summaryView_->selectedText(), u"the selected message text");
    return true;
  }
  if (sourceSurface_->hasFocus() || textSurface_->hasFocus()) {
    copySelection();
    return true;
  }
  if (fieldList_->hasFocus() && callbacks_.copyText) {
    if (!selectedFieldRows().empty()) copy(fieldsAsText(true), u"the selected fields");
    return true;
  }
  return false;
}

// Follows the focus alone. The summary has no part in it, so with the focus there the answer is
// false.
bool CLineView::selectAll() {
  if (!created_) return false;
  if (sourceSurface_->hasFocus() || textSurface_->hasFocus()) {
    selectAllInPane();
    return true;
  }
  if (fieldList_->hasFocus()) {
    fieldList_->selectAll();
    return true;
  }
  return false;
}

std::u16string CLineView::fieldsAsText(bool selectedOnly) const {
  std::vector<std::uint64_t> rows;
  if (selectedOnly) {
    for (const int row : selectedFieldRows()) {
      // Turns list rows into entries: with fieldRows_ 2, 5, 9 and rows 0 and 2 selected, entries 2
      // and 9 are written. A row outside the list is skipped.
      if (row >= 0 && static_cast<std::size_t>(row) < fieldRows_.size()) rows.push_back(fieldRows_[row]);
    }
  } else {
    rows = fieldRows_;
  }
  // Before a parse succeeds record_ may not hold fields, so the shared empty record takes its
  // place.
  return fieldsAsTsv(recordLayout_, recordParsed_ ? record_->parsed : noParsedFields(), rows);
}

std::u16string CLineView::fieldsAsJson() const {
  return fieldsAsJsonText(recordParsed_ ? record_->parsed : noParsedFields(), fieldRows_);
}

void CLineView::exportFields() {
  if (!exportService_) return;
  std::vector<std::uint64_t> selected;
  for (const int row : selectedFieldRows()) selected.push_back(fieldRows_[static_cast<std::size_t>(row)]);
  TableExportRequest request;
  request.name = u"fields";
  request.title = u"fields";
  // Counts the rows in the list, which are also what makeTable writes when it is not asked for the
  // selection.
  request.rowCount = fieldRows_.size();
  request.selectedCount = created_ ? selected.size() : 0;
  // The table is made when the export asks, from what the list showed when it was opened.
  request.makeTable = [record = recordParsed_ ? record_ : nullptr, layout = recordLayout_, rows = fieldRows_,
                       selected](bool selectedOnly) {
    // Runs later and uses only captured copies, not the pane. The captured shared pointer keeps
    // the record alive even if the pane has moved to another one; it is null if nothing was
    // parsed, and the empty record then stands in.
    return fieldsAsTable(layout, record ? record->parsed : noParsedFields(), selectedOnly ? selected : rows);
  };
  exportService_->exportTable(std::move(request));
}

}  // namespace qv::app
