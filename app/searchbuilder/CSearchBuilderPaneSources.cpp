// The builder's source rows: adding a source from the menu, changing its kind, browsing for its path,
// the lists of open sources and earlier searches, an archive path naming one entry, and a step's choice
// of sources.

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "app/searchbuilder/BuilderTexts.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "app/searchbuilder/SourceKinds.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "eventlog/session/EventLogSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/RequestDescription.h"
#include "search/drafts/DraftEditing.h"
#include "search/service/SearchService.h"
#include "search/service/SearchSession.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/descriptor/EventLogSource.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr char16_t kBrowseGlyph = 0xE838;
constexpr char16_t kSubfoldersGlyph = 0xED25;
constexpr char16_t kFormatGlyph = 0xE71C;
// The placeholder takes kMaxDefinitionSources when showAddSourceMenu refuses a further source.
constexpr std::u16string_view kSourcesMessage = u"A search has at most {} sources.";
// Qt's name filter form: a caption, then the patterns in parentheses, parted by blanks. The
// adjacent literals are joined as they stand, so a piece that is followed by another ends in a
// blank. Without it two patterns would run together, as in "*.tar.bz2*.tar.lz4".
constexpr std::u16string_view kArchiveFilter =
    u"Archives and compressed logs (*.zip *.7z *.rar *.tar *.tar.gz *.tgz *.tar.zst *.tar.xz *.tar.bz2 "
    u"*.tar.lz4 "
    u"*.gz *.zst *.xz *.bz2 *.lz4)";

// The test is case-sensitive and looks at the start of the path alone. A history source needs a
// log file with rotations, so showAddSourceMenu and setSourceKind leave its path empty when the
// current tab is named by such an address.
bool isEventLogAddress(std::u16string_view path) {
  return path.starts_with(u"eventlog://") || path.starts_with(u"evtx://");
}

// A copy of what the combo shows, so fillSourceChoices can use it after the session's lock is
// released.
struct SessionChoice {
  std::uint64_t id = 0;
  std::u16string text;
};

// Finished searches, newest first, without file-name searches.
std::vector<SessionChoice> sessionChoices(Workspace* workspace) {
  std::vector<SessionChoice> choices;
  if (workspace == nullptr) return choices;
  const SearchService& service = workspace->searchService();
  // The list is walked backwards to put the newest session first, so the service must keep its
  // sessions in the order they were added.
  for (auto it = service.sessions().rbegin(); it != service.sessions().rend(); ++it) {
    const SearchSession& session = **it;
    if (session.request.scope == SearchRequest::Scope::folderNames) continue;
    // Held to the end of this turn of the loop, so the state and the number of hits are read under
    // one lock and belong together. One session is locked at a time.
    std::lock_guard lock(session.mutex);
    if (session.state == SessionState::notRun || session.state == SessionState::running) continue;
    choices.push_back(SessionChoice{
        session.id, format(u"#{}  {}  ({})", session.id,
                           shortenText(describeQuery(session.request, session.regexDialect), 90),
                           formatThousands(session.hits.size()))});
  }
  return choices;
}

}  // namespace

// Fills the slots of one source row according to its kind. row.index must be a valid index into
// draft_.sources; the label counts from one, so index 0 shows S1, the same name stepSourceChoices
// gives it. The slot numbers are a contract with the other methods: a path lives in
// kFirstEditSlot, a list of choices in kSecondComboSlot and the format filter in
// kSecondButtonSlot.
void CSearchBuilderPane::createSourceControls(Row& row, std::size_t position) {
  const SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  makeLabel(row, kLabelSlot, format(u"S{}", row.index + 1));
  std::vector<std::u16string> kinds(kBuilderSourceKindTexts.begin(), kBuilderSourceKindTexts.end());
  makeCombo(row, position, kFirstComboSlot, kinds, builderSourceKindEntry(source.kind));
  switch (source.kind) {
    case SourceKind::source:
      // Made empty and filled afterwards, because fillSourceChoices finds the combo through the
      // row's slot and does nothing while the slot holds no combo.
      makeCombo(row, position, kSecondComboSlot, {}, -1, true);
      fillSourceChoices(row);
      break;
    case SourceKind::folder:
      makeEdit(row, position, kFirstEditSlot, source.path, u"Folder");
      makeButton(row, position, kFirstButtonSlot, kBrowseGlyph, u"", u"Choose the folder...");
      makeButton(row, position, kToggleSlot, kSubfoldersGlyph, u"", u"Include subfolders", true,
                 source.recursive);
      makeFormatButton(row, position,
                       u"Only files of these formats (the format each file resolves to: .varnek, your "
                       u"associations, detection)");
      break;
    case SourceKind::session:
      makeCombo(row, position, kSecondComboSlot, {}, -1);
      fillSourceChoices(row);
      break;
    case SourceKind::metric:
      // A metric source can be described but not edited here, hence the disabled field. It has no
      // entry among the builder's kinds, so the kind combo above falls back to entry 0.
      makeEdit(row, position, kFirstEditSlot, describeSource(source), u"Metric")->setEnabled(false);
      break;
    case SourceKind::history:
      makeEdit(row, position, kFirstEditSlot, source.path,
               u"Log file (its rotations: app.log.1, app.log.2.gz, u_ex261107.log.gz)");
      makeButton(row, position, kFirstButtonSlot, kBrowseGlyph, u"", u"Choose the log file...");
      makeFormatButton(
          row, position,
          u"Only generations of these formats (the format each resolves to: .varnek, your associations, "
          u"detection)");
      break;
    case SourceKind::archive:
      // Path and entry are shown as one text: logs.zip with the entry api/api.log gives
      // logs.zip::api/api.log. sourcePathEdited takes that form apart again.
      makeEdit(row, position, kFirstEditSlot,
               source.entry.empty() ? source.path : source.path + u"::" + source.entry,
               u"Archive: logs.zip, history.tar.gz, app.log.2.gz (one entry: logs.zip::api/api.log)");
      makeButton(row, position, kFirstButtonSlot, kBrowseGlyph, u"",
                 u"Choose the archive or compressed file...");
      makeFormatButton(row, position,
                       u"Only entries of these formats (the format each entry resolves to by its own name)");
      break;
    case SourceKind::open:
      makeFormatButton(row, position, u"Only sources of these formats (as they are shown)");
      break;
  }
  makeButton(row, position, kRemoveSlot, 0xE711, u"", u"Remove this source");
}

// Null when the host installed no workspace callback or has no workspace at the moment. The
// pointer is borrowed, and the callers here pass it straight on without keeping it.
const CustomFormatStore* CSearchBuilderPane::customFormats() const {
  Workspace* workspace = host_.workspace ? host_.workspace() : nullptr;
  return workspace == nullptr ? nullptr : workspace->customFormats().get();
}

// The tooltip names every id of the filter; the caption is its short text.
void CSearchBuilderPane::makeFormatButton(Row& row, std::size_t position, const std::u16string& tooltip) {
  const SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  // With the ids json and csv the text becomes "Only sources of these formats: json csv". With no
  // filter the loop adds nothing, and the caller's own tooltip is shown instead of this one.
  std::u16string tip =
      source.formats.empty() ? std::u16string(u"Any format") : u"Only sources of these formats:";
  for (const std::u16string& id : source.formats) tip += u" " + id;
  makeButton(row, position, kSecondButtonSlot, kFormatGlyph,
             formatFilterText(source.formats, customFormats()), source.formats.empty() ? tooltip : tip);
}

// Switches one format of the row's filter on or off, or clears the filter. An empty list of
// formats means that any format is accepted. The menu is built from the draft at the moment of the
// click, so its check marks follow earlier choices.
void CSearchBuilderPane::showFormatMenu(Row& row) {
  SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  const std::vector<FormatChoice> choices = formatChoices(source.kind == SourceKind::open, customFormats());
  std::vector<BuilderMenuEntry> entries;
  entries.push_back(BuilderMenuEntry{u"Any format", true, source.formats.empty(), false});
  // The separator takes up index 1, which is why the formats start at index 2 in the answer of
  // chooseMenu.
  entries.push_back(BuilderMenuEntry{u"", true, false, true});
  for (const FormatChoice& choice : choices) {
    const bool checked =
        std::find(source.formats.begin(), source.formats.end(), choice.id) != source.formats.end();
    entries.push_back(BuilderMenuEntry{choice.text, true, checked, false});
  }
  const int chosen = chooseMenu(row.slots[kSecondButtonSlot], entries);
  // A negative answer means nothing was chosen, and 1 is the separator. Both leave the draft and
  // the button as they are and send no change notice.
  if (chosen < 0 || chosen == 1) return;
  if (chosen == 0) {
    source.formats.clear();
  } else {
    // Menu index 5 is choices[3], because two entries stand before the formats.
    const std::u16string& id = choices[static_cast<std::size_t>(chosen - 2)].id;
    const auto found = std::find(source.formats.begin(), source.formats.end(), id);
    if (found != source.formats.end()) {
      // Once kMaxSourceFormats ids are in the filter a further one is not added, while a checked
      // one can still be taken out.
      source.formats.erase(found);
    } else if (source.formats.size() < kMaxSourceFormats) {
      source.formats.push_back(id);
    }
  }
  // The row is not rebuilt, so caption and tooltip are renewed on the existing button, with the
  // same rules as in makeFormatButton. The cast relies on that method having put a tool button
  // into this slot.
  auto* button = static_cast<QToolButton*>(row.slots[kSecondButtonSlot]);
  button->setText(ui::toQString(formatFilterText(source.formats, customFormats())));
  std::u16string tip =
      source.formats.empty() ? std::u16string(u"Any format") : u"Only sources of these formats:";
  for (const std::u16string& id : source.formats) tip += u" " + id;
  button->setToolTip(ui::toQString(tip));
  notifyChanged();
}

// Adds a source of the chosen kind with a sensible start value from the host, then asks for a
// rebuild that puts the focus on its field. The limit is checked before the menu opens, so a full
// draft shows the message and no menu.
void CSearchBuilderPane::showAddSourceMenu(QWidget* under) {
  if (draft_.sources.size() >= kMaxDefinitionSources)
    return showMessage(format(kSourcesMessage, kMaxDefinitionSources));
  // The position in this menu is used as an index into kBuilderSourceKinds, so both lists must
  // keep the same order: entry 2 is the folder, entry 5 the archive. An entry added or moved here
  // needs the same change there.
  const std::vector<BuilderMenuEntry> entries = {
      {u"All open sources"},
      {u"The current source"},
      {u"A folder..."},
      {u"The results of the shown search"},
      {u"The history of the current source (rotated and compressed)"},
      {u"An archive or compressed file..."},
  };
  const int chosen = chooseMenu(under, entries);
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return;
  SearchSource source;
  source.kind = kBuilderSourceKinds[static_cast<std::size_t>(chosen)];
  const std::u16string current = host_.currentSourcePath ? host_.currentSourcePath() : std::u16string();
  const std::u16string folder = host_.currentFolder ? host_.currentFolder() : std::u16string();
  switch (source.kind) {
    case SourceKind::source:
      source.path = current;
      break;
    case SourceKind::folder: {
      std::optional<std::u16string> chosenFolder;
      if (host_.chooseFolder) chosenFolder = host_.chooseFolder(this, folder);
      // Cancelling the dialog does not cancel the source: the row is still added, with the host's
      // current folder as its path. A cancelled archive choice below adds its row with an empty
      // path.
      source.path = chosenFolder ? *chosenFolder : folder;
      break;
    }
    case SourceKind::session:
      // 0 stands for no session, which is also what the frame's hook answers before Search Results
      // exists.
      source.session = host_.shownSession ? host_.shownSession() : 0;
      break;
    case SourceKind::history:
      source.path = isEventLogAddress(current) ? std::u16string() : current;
      break;
    case SourceKind::archive: {
      std::optional<std::u16string> file;
      // When chooseFile_ is set it answers in place of the system dialog, with the same title,
      // filter and start folder.
      if (chooseFile_) {
        file = chooseFile_(u"Choose an archive or compressed log", std::u16string(kArchiveFilter), folder);
      } else {
        file = ui::chooseFile(this, u"Choose an archive or compressed log", folder,
                              ui::toQString(kArchiveFilter));
      }
      source.path = file.value_or(std::u16string());
      break;
    }
    default:
      break;
  }
  // The new source is taken to be the last of the draft, and the focus request below names it by
  // that index.
  addSource(draft_, source);
  const int index = static_cast<int>(draft_.sources.size() - 1);
  const bool pathField = source.kind == SourceKind::folder || source.kind == SourceKind::history ||
                         source.kind == SourceKind::archive;
  requestRebuild(FocusRequest{RowKind::Source, index, {}, pathField ? kFirstEditSlot : kSecondComboSlot});
}

// Turns an existing row into another kind. Choosing the kind it already has returns at once, so
// the typed path is not lost. Otherwise the values of the old kind are dropped first, because a
// leftover archive entry or file mask would go on describing a source that is gone. A new archive
// source starts with an empty path.
void CSearchBuilderPane::setSourceKind(Row& row, SourceKind kind) {
  SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  if (source.kind == kind) return;
  source.kind = kind;
  source.path.clear();
  source.include.clear();
  source.exclude.clear();
  source.entry.clear();
  source.session = 0;
  source.recursive = true;
  if (kind == SourceKind::source || kind == SourceKind::history) {
    source.path = host_.currentSourcePath ? host_.currentSourcePath() : std::u16string();
    if (kind == SourceKind::history && isEventLogAddress(source.path)) source.path.clear();
  } else if (kind == SourceKind::folder) {
    source.path = host_.currentFolder ? host_.currentFolder() : std::u16string();
  } else if (kind == SourceKind::session) {
    source.session = host_.shownSession ? host_.shownSession() : 0;
  }
  // Rows of these two kinds have no format button, so a filter kept from the former kind could be
  // neither seen nor removed. Between folder, history, archive and open sources the filter is
  // kept.
  if (kind == SourceKind::source || kind == SourceKind::session) source.formats.clear();
  requestRebuild(FocusRequest{RowKind::Source, row.index, {}, kFirstEditSlot});
}

// Browses for the path of a folder, history or archive row, starting at its present path. For an
// archive that path comes without its entry, and the choice replaces the whole text of the field,
// including a "::entry" part. A cancelled dialog leaves the field untouched.
void CSearchBuilderPane::chooseSourcePath(Row& row) {
  const SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  auto* field = qobject_cast<QLineEdit*>(row.slots[kFirstEditSlot]);
  if (field == nullptr) return;
  std::optional<std::u16string> chosen;
  if (source.kind == SourceKind::history || source.kind == SourceKind::archive) {
    const std::u16string title = source.kind == SourceKind::history
                                     ? u"Choose the log whose history to search"
                                     : u"Choose an archive or compressed log";
    const std::u16string filter = source.kind == SourceKind::archive ? std::u16string(kArchiveFilter) : u"";
    if (chooseFile_) {
      chosen = chooseFile_(title, filter, source.path);
    } else {
      chosen = ui::chooseFile(this, title, source.path, ui::toQString(filter));
    }
  } else if (host_.chooseFolder) {
    chosen = host_.chooseFolder(this, source.path);
  }
  // The field's change notice writes the path into the draft.
  if (chosen) field->setText(ui::toQString(*chosen));
}

void CSearchBuilderPane::fillSourceChoices(Row& row) {
  auto* combo = qobject_cast<QComboBox*>(row.slots[kSecondComboSlot]);
  if (combo == nullptr) return;
  // Clearing and filling a combo makes Qt send change signals that are no choice of the user;
  // building_ marks that time. The old value is put back at the end instead of false, so that a
  // build already under way keeps its mark.
  const bool wasBuilding = building_;
  building_ = true;
  combo->clear();
  Workspace* workspace = host_.workspace ? host_.workspace() : nullptr;
  const SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  if (source.kind == SourceKind::source) {
    if (workspace != nullptr) {
      for (const std::uint32_t id : workspace->fileDocumentIds())
        if (const DocumentSession* document = workspace->findEntryById(id))
          combo->addItem(ui::toQString(document->path()));
      for (const std::uint32_t id : workspace->eventDocumentIds())
        if (const EventLogSession* log = workspace->findEntry(id))
          combo->addItem(ui::toQString(eventLogSourceUri(log->source())));
    }
    // Qt selects the first item added to an empty combo. Taking the selection away and setting the
    // text shows the source's own path, even one that is not among the open documents.
    combo->setCurrentIndex(-1);
    combo->setEditText(ui::toQString(source.path));
  } else if (source.kind == SourceKind::session) {
    for (const SessionChoice& choice : sessionChoices(workspace)) {
      // The id travels as the item's data, since the visible text is shortened and meant for
      // reading. sourceChoiceChanged gets it back through currentData.
      combo->addItem(ui::toQString(choice.text), QVariant::fromValue<qulonglong>(choice.id));
      if (choice.id == source.session) combo->setCurrentIndex(combo->count() - 1);
    }
  }
  building_ = wasBuilding;
}

// Takes over a change of the second combo, which two sorts of rows use. A condition row is found
// by row.path and a source row by row.index, so the condition is dealt with first and returns
// before the index is used.
void CSearchBuilderPane::sourceChoiceChanged(Row& row, Notice notice) {
  auto* combo = qobject_cast<QComboBox*>(row.slots[kSecondComboSlot]);
  if (combo == nullptr) return;
  if (row.kind == RowKind::Condition) {
    if (notice != Notice::selection) return;
    if (DraftCondition* condition = conditionAt(draft_, row.path);
        condition != nullptr && combo->currentIndex() >= 0)
      condition->source = static_cast<std::uint32_t>(combo->currentIndex());
    return notifyChanged();
  }
  SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  if (source.kind == SourceKind::session) {
    // Other notices and an empty selection leave the session id as it was, because without a
    // selected item there is no id to read.
    if (notice == Notice::selection && combo->currentIndex() >= 0)
      source.session = combo->currentData().toULongLong();
  } else if (source.kind == SourceKind::source) {
    // Every notice counts here, since a typed path is as valid as one picked from the list.
    source.path = ui::fromQString(combo->currentText());
  }
  notifyChanged();
}

// Writes the text of the path field into the draft. For an archive it also parts the entry from
// the path and rebuilds the row when the archive changes between holding many entries and holding
// one.
void CSearchBuilderPane::sourcePathEdited(Row& row, const std::u16string& text) {
  SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
  if (source.kind != SourceKind::archive) {
    source.path = text;
    return notifyChanged();
  }
  // Must be read before the path is overwritten below, as it is compared with the new state.
  const bool wasMulti = isMultiEntryArchivePath(source.path);
  // Cleared first, so that deleting the "::" part from the text also removes the entry. For
  // logs.zip::api/api.log the split gives the path logs.zip and the entry api/api.log.
  source.entry.clear();
  source.path = text;
  if (const auto member = splitMemberPath(text)) {
    source.path = member->first;
    source.entry = member->second;
  }
  const bool multi = isMultiEntryArchivePath(source.path);
  // A rebuild on each keystroke would replace the field being typed in, so it is asked for only
  // when this state changes.
  if (wasMulti == multi) return notifyChanged();
  // The include and exclude masks pick among several entries and have no use when the path names a
  // single one.
  if (!multi) {
    source.include.clear();
    source.exclude.clear();
  }
  requestRebuild(FocusRequest{RowKind::Source, row.index, {}, kFirstEditSlot});
}

// Builds the texts of a step's source combo and reports through selected which one it shows. Entry
// 0 means every source, and source i has entry i + 1, so three sources give entries 0 to 3.
std::vector<std::u16string> CSearchBuilderPane::stepSourceChoices(const DraftStep& step,
                                                                  int& selected) const {
  std::vector<std::u16string> choices{u"in every source"};
  for (std::size_t i = 0; i < draft_.sources.size(); ++i)
    choices.push_back(format(u"in S{}  {}", i + 1, shortenText(describeSource(draft_.sources[i]), 60)));
  selected = 0;
  if (step.sources.empty()) return choices;
  // A step limited to source index 2 selects entry 3, "in S3".
  if (step.sources.size() == 1 && step.sources[0] < draft_.sources.size()) {
    selected = static_cast<int>(step.sources[0]) + 1;
    return choices;
  }
  // A step over several sources gets an entry of its own at the end: with three sources in the
  // draft, the indexes 0 and 2 add "in S1 + S3" as entry 4. A single index beyond the draft's
  // sources also comes here. The list is not empty at this point, so its first element can be
  // read.
  std::u16string several = format(u"in S{}", step.sources[0] + 1);
  for (std::size_t i = 1; i < step.sources.size(); ++i) several += format(u" + S{}", step.sources[i] + 1);
  choices.push_back(several);
  selected = static_cast<int>(choices.size() - 1);
  return choices;
}

}  // namespace qv::app
