/*
 * Creates the format studio window on first use, connects it to the main frame through callbacks,
 * and decides what it opens with. openFormatStudio settles on an installed profile or a new one
 * from a template, takes a sample from the active document, and passes both to the window. The
 * callbacks reach the profile store, workspace, settings and alerts at the time they are called,
 * so they see the state of that moment. They capture this component, which owns the window, and
 * two of them need the peers given by takePeers.
 */
#include "app/formatstudio/FormatStudioComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <cwctype>

#include "alerts/engine/AlertEngine.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/formatstudio/FormatTemplates.h"
#include "app/formatstudio/IFormatStudioHost.h"
#include "app/formatstudio/IStudioAlerts.h"
#include "app/formatstudio/IStudioAssociations.h"
#include "app/formatstudio/SampleHeaderLine.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/views/copy/RangeText.h"
#include "app/views/state/TabView.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/paths/PathText.h"
#include "documents/current/CurrentRecord.h"
#include "documents/favourites/FavoriteFormats.h"
#include "documents/records/RecordRuns.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "sources/file/PathHelpers.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

// Counted in UTF-16 units for the clipboard, and also the limit passed when a selection or a line
// is read from the log.
constexpr std::size_t kMaxClipboardSample = 65'536;
constexpr std::uint64_t kLogSampleRecords = 50;
constexpr std::uint64_t kLogSampleRecordChars = 4'096;
// Equal to four records of the length limit above: 4 x 4,096 = 16,384.
constexpr std::uint64_t kLogSampleChars = 16'384;

// The id of a new profile named after a file: letters and digits in lower case, the rest "-".
std::u16string proposedFormatId(std::u16string_view base) {
  // "My App_1" becomes "my-app-1". An id that does not start with a letter gets a prefix, so
  // "2024" becomes "log-2024" and an empty name "log-". The prefix comes before the length test:
  // "7" is already "log-7" and gets no suffix, while "ab" becomes "ab-format". The cut to 60 comes
  // last and so covers what was added.
  std::u16string id;
  for (const char16_t c : base)
    id += std::iswalnum(static_cast<wint_t>(c)) ? static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)))
                                                : u'-';
  if (id.empty() || !(std::iswalpha(static_cast<wint_t>(id[0])))) id = u"log-" + id;
  if (id.size() < 3) id += u"-format";
  if (id.size() > 60) id.resize(60);
  return id;
}

// Asks which template a new profile starts from; none when the user cancels.
std::optional<FormatTemplate> askFormatTemplate(QWidget* owner, FormatTemplate proposed) {
  ui::MessageDlgOptions options;
  options.title = u"New Custom Format";
  options.icon = 1;
  options.heading = u"Start from which template?";
  // Button ids are 1001 plus the template's number, and the answer is turned back by the same
  // subtraction: 1003 stands for template 2.
  for (std::uint8_t i = 0; i < kFormatTemplateCount; ++i) {
    const auto which = static_cast<FormatTemplate>(i);
    options.text += std::u16string(formatTemplateCaption(which)) + u" - " +
                    std::u16string(formatTemplateDescription(which)) + u"\n";
    options.buttons.push_back({1001 + i, std::u16string(formatTemplateCaption(which))});
  }
  options.defaultButton = 1001 + static_cast<int>(proposed);
  const int answer = ui::showMessageDlg(owner, options).button;
  // Closing the dialog gives an id outside this range. The bounds cover four templates and have to
  // follow kFormatTemplateCount if that changes.
  if (answer < 1001 || answer > 1004) return std::nullopt;
  return static_cast<FormatTemplate>(answer - 1001);
}

// The condition of an alert that tests one field and nothing else: the root itself, or the one
// condition of its group.
std::optional<FieldCondition> singleFieldCondition(const AlertDefinition& alert) {
  if (!alert.enabled) return std::nullopt;
  const PredicateNode* node = &alert.condition.predicate;
  // A group of one child means the same under "all" and "any", so it is unwrapped, one level deep.
  // A group with several conditions stays a group and yields nothing at the next test.
  if ((node->kind == PredicateKind::all || node->kind == PredicateKind::any) && node->children.size() == 1)
    node = &node->children.front();
  if (node->kind != PredicateKind::field || node->field.field.empty()) return std::nullopt;
  return node->field;
}

}  // namespace

FormatStudioComponent::FormatStudioComponent(const FrameServices& services, IFormatStudioHost& host)
    : host_(host),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings),
      executors_(services.executors) {}

// Defined here, where CFormatStudio is a complete type, which destroying the owned window
// requires.
FormatStudioComponent::~FormatStudioComponent() = default;

// Builds a sample from the record, the selection or the line at the caret. Nothing is returned
// when no document is open, the wanted text is not there, or reading fails, so callers can try
// another source, as openFormatStudio does.
std::optional<FormatSample> FormatStudioComponent::currentSample(SampleSource source) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) return std::nullopt;
  FormatSample sample;
  sample.fileName = std::u16string(fileNameOfPath(session->path()));
  const std::shared_ptr<const CurrentRecord> record = host_.currentRecord();
  const std::u16string place = record && record->lineNumberKnown
                                   ? u"line " + formatThousands(record->lineNumber)
                                   : std::u16string(u"the caret");
  const TabView& tail = host_.tailStateOf(active->viewId);
  if (source == SampleSource::Record) {
    if (!record || !record->ok || record->record.text.empty()) return std::nullopt;
    sample.text = record->record.text;
    sample.name = u"Record at " + place;
  } else if (source == SampleSource::Selection) {
    // Caret and anchor at the same place mean that nothing is selected.
    if (tail.caret == tail.anchor) return std::nullopt;
    // The caret may lie on either side of the anchor: 40 and 10 give the range 10 to 40, just as
    // 10 and 40 do.
    ByteSpan range{std::min(tail.caret, tail.anchor), std::max(tail.caret, tail.anchor)};
    Result<std::u16string> text =
        rangeText(session->scanner(), range, kMaxClipboardSample, true, false, false);
    if (!text) return std::nullopt;
    sample.text = std::move(*text);
    sample.name = u"Selection";
  } else {
    Result<std::uint64_t> start = session->scanner().lineStartOf(tail.caret);
    if (!start) return std::nullopt;
    Result<LineExtent> line = session->scanner().lineAt(*start);
    if (!line) return std::nullopt;
    // The range ends at contentEnd rather than at the end of the whole extent, which leaves the
    // line break out of the sample.
    ByteSpan range{line->start, line->contentEnd};
    Result<std::u16string> text =
        rangeText(session->scanner(), range, kMaxClipboardSample, false, false, false);
    if (!text) return std::nullopt;
    sample.text = std::move(*text);
    sample.name = u"Line at " + place;
  }
  if (sample.text.size() > kMaxSampleTextLength) sample.text.resize(kMaxSampleTextLength);
  addHeaderLine(*session, sample);
  return sample;
}

void FormatStudioComponent::applyStudioTheme() {
  if (formatStudio_) formatStudio_->applyTheme();
}

bool FormatStudioComponent::ownsWindow(const QWidget* window) const {
  // The first test matters for a null window: without a studio, get() is null too and the two
  // would compare equal.
  return formatStudio_ != nullptr && window == formatStudio_.get();
}

void FormatStudioComponent::addRunningWork(RunningWork& work) const {
  // The window object is kept after its first use, so a draft counts as unsaved work only while
  // the window is open.
  if (formatStudio_ != nullptr && formatStudio_->windowOpen() && formatStudio_->dirty()) ++work.unsavedDraft;
}

// The callbacks use the custom format store without a null test, so it must be there before the
// studio is made; openFormatStudio sees to that.
void FormatStudioComponent::createFormatStudio() {
  FormatStudioCallbacks callbacks;
  callbacks.saveDefinition = [this](const FormatDefinition& definition) -> Result<std::u16string> {
    Result<std::u16string> saved = host_.customFormatStore()->save(definition);
    // Reloaded before the result goes back, so the count of open files that the studio asks for
    // next is taken after the reload.
    if (saved) host_.reloadCustomFormats(false);
    return saved;
  };
  callbacks.countOpenFilesUsing = [this](const std::u16string& id) {
    std::uint64_t count = 0;
    if (const Workspace* workspace = host_.workspace())
      for (const std::uint32_t documentId : workspace->fileDocumentIds())
        if (const DocumentSession* session = workspace->findEntryById(documentId);
            session != nullptr && session->formatReference().kind == kFormatCustom &&
            session->formatReference().customId == id)
          ++count;
    return count;
  };
  callbacks.profileExists = [this](const std::u16string& id) {
    return host_.customFormatStore()->entryById(id) != nullptr;
  };
  callbacks.sampleFromLine = [this] { return currentSample(SampleSource::Line); };
  callbacks.sampleFromRecord = [this] { return currentSample(SampleSource::Record); };
  callbacks.sampleFromSelection = [this] { return currentSample(SampleSource::Selection); };
  callbacks.copyText = [this](const std::u16string& text, const std::u16string& description) {
    // A short text on one line is repeated in the status bar. A longer one, or one with line
    // breaks such as indented JSON, is not.
    if (ui::copyTextToClipboard(text, description, true, false) && text.size() <= 60 &&
        text.find(u'\n') == std::u16string::npos)
      status_.setStatus(u"Copied " + text, false);
  };
  callbacks.clipboardText = []() -> std::optional<std::u16string> {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return std::nullopt;
    const QString text = clipboard->text();
    // Text over the limit gives an empty string, which the caller can tell from the missing value
    // that means no clipboard.
    if (static_cast<std::size_t>(text.size()) > kMaxClipboardSample) return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
  };
  callbacks.loadSamples = [this](const std::u16string& id) {
    Result<std::vector<FormatSample>> samples = host_.customFormatStore()->loadSamples(id);
    // Samples that cannot be loaded count as none, so the profile still opens.
    return samples ? std::move(*samples) : std::vector<FormatSample>{};
  };
  callbacks.saveSamples = [this](const std::u16string& id, const std::vector<FormatSample>& samples) {
    return host_.customFormatStore()->saveSamples(id, samples);
  };
  callbacks.alertsUsingFields = [this](const std::vector<std::u16string>& fields) {
    std::vector<std::u16string> rules;
    if (const AlertEngine* engine = peers_->alerts.alertEngine())
      for (const AlertDefinition& alert : engine->definitions())
        if (const std::optional<FieldCondition> condition = singleFieldCondition(alert))
          for (const std::u16string& field : fields)
            if (equalsIgnoreCase(condition->field, field)) rules.push_back(alert.name);
    return rules;
  };
  callbacks.currentFilePath = [this]() -> std::u16string {
    const DocumentSession* document = active_.activeDocument();
    // An empty path makes the Use For menu disable its file and folder entries, which is what
    // happens when folder configuration is not in use.
    return document != nullptr && host_.folderConfigInUse() ? fullPathName(document->path())
                                                            : std::u16string();
  };
  callbacks.applyAssociation = [this](FormatStudioCallbacks::Association association,
                                      const std::u16string& id, QWidget* parent) {
    return peers_->associations.applyStudioAssociation(association, id, parent);
  };
  callbacks.isFavorite = [this](const std::u16string& id) {
    // Favourites are kept as text with the kind in front, "custom:" and the id, and toggleFavorite
    // below must build the same text to find them.
    const std::vector<std::u16string>& favourites = settings_.settings().favoriteFormats;
    return std::find(favourites.begin(), favourites.end(), u"custom:" + id) != favourites.end();
  };
  callbacks.toggleFavorite = [this](const std::u16string& id) {
    std::vector<std::u16string>& favourites = settings_.settings().favoriteFormats;
    const std::u16string text = u"custom:" + id;
    // A full list changes nothing and says nothing.
    if (!removeFavoriteFormatId(favourites, text) && !toggleFavoriteFormatId(favourites, text)) return;
    settings_.scheduleSettingsSave();
  };
  formatStudio_ = std::make_unique<CFormatStudio>(host_.renderContext(), executors_.backgroundExecutor(),
                                                  std::move(callbacks));
}

void FormatStudioComponent::openFormatStudio(StudioOpen how, const std::u16string& profileId) {
  CustomFormatStore* customFormats = host_.customFormatStore();
  if (host_.safeMode() || customFormats == nullptr) return;
  if (!formatStudio_) createFormatStudio();

  DocumentSession* document = active_.activeDocument();
  const bool activeIsCustom = document != nullptr && document->formatReference().kind == kFormatCustom;
  // A given profile id overrides the requested way of opening. Auto then edits the active
  // document's custom format, or starts a new profile if it has none.
  if (!profileId.empty()) how = StudioOpen::EditProfile;
  if (how == StudioOpen::Auto) how = activeIsCustom ? StudioOpen::EditProfile : StudioOpen::NewProfile;
  std::u16string id = profileId;
  if (id.empty() && activeIsCustom) id = document->formatReference().customId;
  // The window already shows this profile, so it is brought to the front with its unsaved edits
  // instead of being loaded again from the store.
  if (how == StudioOpen::EditProfile && !id.empty() && formatStudio_->windowOpen() &&
      formatStudio_->draft().id == id) {
    formatStudio_->showNormal();
    formatStudio_->raise();
    formatStudio_->activateWindow();
    return;
  }

  FormatDefinition definition;
  bool installed = false;
  const CustomFormatEntry* entry =
      how == StudioOpen::EditProfile && !id.empty() ? customFormats->entryById(id) : nullptr;
  // An id that is unknown, or an entry without a definition, goes on to the branch for a new
  // profile; in the edit case no template question is asked.
  if (entry != nullptr && entry->definition) {
    definition = *entry->definition;
    installed = true;
  } else {
    std::u16string base =
        document != nullptr ? std::u16string(fileNameOfPath(document->path())) : u"my-format";
    // Cut at the first dot: "app.2024.log" gives "app". A name that starts with a dot is kept
    // whole, so that the base does not become empty.
    if (const std::size_t dot = base.find(u'.'); dot != std::u16string::npos && dot != 0) base.resize(dot);
    const std::u16string newId =
        uniqueFormatId(proposedFormatId(base), [customFormats](std::u16string_view taken) {
          // The callback answers whether an id is taken, hence the negation.
          return !isFormatIdUnused(customFormats->entries(), taken);
        });
    FormatTemplate proposed = FormatTemplate::LineBased;
    if (how == StudioOpen::CloneApplicationLog ||
        (document != nullptr && document->formatReference().kind == kFormatAppLog))
      proposed = FormatTemplate::CloneApplicationLog;
    if (how == StudioOpen::FromCurrentLog && document != nullptr && document->format()) {
      // The later test wins: a delimited log is proposed as Delimited even if its records span
      // several lines.
      if (recordFramingLimits(*document->format()).multiLine) proposed = FormatTemplate::MultiLine;
      if (builtinFormatInfo(document->formatReference().kind).family == FormatFamily::Delimited)
        proposed = FormatTemplate::Delimited;
    }
    FormatTemplate chosen = proposed;
    if (how == StudioOpen::NewProfile || how == StudioOpen::FromCurrentLog) {
      const std::optional<FormatTemplate> answer = askFormatTemplate(&host_.window(), proposed);
      // Cancelling returns before open() is called, so a studio window that is already open keeps
      // its draft.
      if (!answer) return;
      chosen = *answer;
    }
    // For "app.log" the name is "app format", or "app (application log)" for the cloned template;
    // without a document it is "My format".
    const std::u16string name =
        (document != nullptr ? base : std::u16string(u"My")) +
        (chosen == FormatTemplate::CloneApplicationLog ? u" (application log)" : u" format");
    definition = templateDefinition(chosen, newId, name);
  }

  // The whole record is preferred, because a single line may be just a part of it. The line at the
  // caret is the fallback.
  std::optional<FormatSample> sample = currentSample(SampleSource::Record);
  if (!sample) sample = currentSample(SampleSource::Line);
  if (how == StudioOpen::FromCurrentLog && document != nullptr && document->format()) {
    if (const ViewState* active = active_.activeView()) {
      std::vector<std::uint8_t> scratch;
      const std::shared_ptr<const CurrentRecord> record = host_.currentRecord();
      // Starts at the beginning of the current record where it is known, since the caret may stand
      // in the middle of one with several lines.
      const std::uint64_t from = record ? record->record.start : host_.tailStateOf(active->viewId).caret;
      const ToolRecordRun run = readLinesForTool(
          DocumentRecords{document->scanner(), *document->format(), scratch,
                          [document](std::uint64_t line) { return document->offsetOfLine(line); },
                          [document](std::uint64_t position) { return document->lineNumberAt(position); }},
          RecordRunMode::fromOffset, from, kLogSampleRecords, kLogSampleRecordChars, kLogSampleChars);
      // When the run finds no records, the sample taken above from the record or the line stays in
      // use.
      if (!run.records.empty()) {
        FormatSample records;
        for (const ToolRecord& one : run.records) {
          if (!records.text.empty()) records.text += u"\n";
          records.text += one.text;
        }
        records.fileName = std::u16string(fileNameOfPath(document->path()));
        records.name = run.records.front().lineNumberKnown
                           ? format(u"{} records from line {}", run.records.size(),
                                    formatThousands(run.records.front().lineNumber))
                           : format(u"{} records", run.records.size());
        // The joined records are a new sample that did not pass through currentSample, so the
        // header line has to be asked for again.
        addHeaderLine(*document, records);
        sample = std::move(records);
      }
    }
  }
  // A delimited log fits the template's columns to its own: its separators, its header names or the
  // number of columns of the sample's first line.
  if (how == StudioOpen::FromCurrentLog && !installed && definition.framing.kind == FramingKind::Delimited &&
      document != nullptr && document->format() &&
      builtinFormatInfo(document->format()->kind).family == FormatFamily::Delimited) {
    const FormatContext& context = *document->format();
    const std::u16string_view text = sample ? std::u16string_view(sample->text) : std::u16string_view();
    // Without a line break find_first_of gives npos and the whole text is the first line. An empty
    // sample gives an empty line.
    const std::u16string_view first = text.substr(0, text.find_first_of(u"\r\n"));
    SplitBuffer columns;
    splitDelimited(first, context.delimiterSettings(), columns);
    fitDelimitedColumns(definition, context.delimiterSettings(),
                        context.namesAssumed ? std::vector<std::u16string>{} : context.columnNames,
                        first.empty() ? 0 : columns.columns.size());
  }
  (void)formatStudio_->open(&host_.window(), std::move(definition), installed,
                            sample.value_or(FormatSample{}));
}

void FormatStudioComponent::takePeers(const PeerDirectory& peers) {
  // Has to run before the studio looks up alert rules or applies an association, since those
  // callbacks go through peers_ without a test.
  peers_.take({.alerts = peers.take<IStudioAlerts>(), .associations = peers.take<IStudioAssociations>()});
}

void FormatStudioComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IFormatStudio>(*this);
  peers.offer<IOwnedWindows>(*this);
  peers.offer<IRunningWork>(*this);
}

}  // namespace qv::app
