// The samples of the Custom Format Studio: the current sample replaced from a log view, the clipboard
// or a file; samples added, duplicated, removed and selected on the Sample node; and Test All, which
// runs every sample through the draft on the background executor and fills the test grid.

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <span>

#include "app/formatstudio/CFormatStudio.h"
#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "formats/preview/SamplePreview.h"
#include "sources/file/FileSource.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"

namespace qv::app {

namespace {

// Limits for a sample taken from a file; whichever is reached first ends it.
constexpr std::uint64_t kSampleFileBytes = 65'536;
constexpr std::size_t kSampleFileLines = 20;

// The node stores its kind as a plain byte, hence the cast before comparing.
bool isSampleNode(const CFormatStudio::DefinitionNode& node) {
  return node.kind == static_cast<std::uint8_t>(CFormatStudio::NodeKind::Sample);
}

// "PASS · TYPE (fallback) - reason", or empty without a result for the sample.
std::u16string resultText(const SampleTestResult& result) {
  std::u16string text = result.passed() ? u"PASS" : u"FAIL";
  text += u" \u00B7 ";
  text += result.recordType.empty() ? std::u16string(u"no type") : result.recordType;
  if (result.fallback) text += u" (fallback)";
  if (!result.reason.empty()) text += u" - " + result.reason;
  return text;
}

}  // namespace

// Appends the sample and makes it the current one. An absent or empty sample, or a full list,
// changes nothing but the status line.
void CFormatStudio::addSample(std::optional<FormatSample> sample, const std::u16string& what) {
  if (!sample || sample->text.empty()) {
    setStatus(format(u"No {} to add - focus a log view first", what), true);
    return;
  }
  if (samples_.size() >= kMaxSamples) {
    setStatus(format(u"At most {} samples", kMaxSamples), true);
    return;
  }
  // The placeholder makes room for the first real sample.
  if (samples_.size() == 1 && samples_.front().text.empty()) samples_.clear();
  // A text that is too long is cut, not refused.
  if (sample->text.size() > kMaxSampleTextLength) sample->text.resize(kMaxSampleTextLength);
  samples_.push_back(std::move(*sample));
  currentSample_ = samples_.size() - 1;
  // Results belong to samples by their place in the list, so they are dropped when the list
  // changes.
  testResults_.reset();
  if (isSampleNode(selection_)) {
    rebuildTree(selection_);
  }
  markDraftChanged(true);
  setStatus(format(u"Sample added: {} ({} samples)", what, samples_.size()), false);
}

// Replaces the current sample where addSample appends one. The empty check comes first, so a
// failed attempt keeps the sample already there.
void CFormatStudio::useSample(std::optional<FormatSample> sample, const std::u16string& what) {
  if (!sample || sample->text.empty()) {
    setStatus(format(u"Cannot use {} - focus a log view first", what), true);
    return;
  }
  replaceCurrentSample(std::move(*sample));
  setStatus(u"Sample: " + what, false);
}

void CFormatStudio::replaceCurrentSample(FormatSample sample) {
  if (sample.text.size() > kMaxSampleTextLength) sample.text.resize(kMaxSampleTextLength);
  // A current index past the end, as with an empty list, appends the sample and points to it, so
  // the index is valid afterwards.
  if (currentSample_ >= samples_.size()) {
    samples_.push_back(std::move(sample));
    currentSample_ = samples_.size() - 1;
  } else {
    samples_[currentSample_] = std::move(sample);
  }
  // The tree keeps its selection and the Sample node shows the new name; the draft is not changed.
  if (windowCreated_) rebuildTree(selection_);
  // Starting a running timer begins its wait again, so quick changes in a row put the preview off
  // until they pause.
  if (timer1_ != nullptr) timer1_->start(kPreviewDelayMs);
}

// The list is never left empty: the last sample gives way to an empty one, which addSample
// recognises as the placeholder.
void CFormatStudio::removeSample() {
  if (samples_.size() >= 2) {
    samples_.erase(samples_.begin() +
                   static_cast<std::ptrdiff_t>(std::min(currentSample_, samples_.size() - 1)));
    // The sample that moves up becomes current, or the new last one when the end was removed: with
    // three samples and index 2, two remain and the index becomes 1.
    currentSample_ = std::min(currentSample_, samples_.size() - 1);
  } else {
    samples_.assign(1, FormatSample{});
    currentSample_ = 0;
  }
  testResults_.reset();
  if (isSampleNode(selection_)) rebuildTree(selection_);
  markDraftChanged(true);
}

// Writes the new sample into the existing editor rows instead of rebuilding them. An index out of
// range or already current does nothing.
void CFormatStudio::selectSample(std::size_t index) {
  if (index >= samples_.size() || index == currentSample_) return;
  currentSample_ = index;
  const FormatSample& sample = samples_[index];
  // Setting a control from code emits its change signals too, so the flag is up meanwhile. The old
  // value is put back, not false, so a caller that raised the flag keeps it raised.
  const bool wasRebuilding = rebuilding_;
  rebuilding_ = true;
  for (const EditorRow& row : rows_) {
    if (row.id == 45 || row.id == 46 || row.id == 48) {
      auto* edit = qobject_cast<QLineEdit*>(row.control);
      if (edit == nullptr) continue;
      // An expected count of 0 is shown as an empty box, and showTestResults leaves it out
      // likewise.
      edit->setText(ui::toQString(row.id == 45                  ? sample.name
                                  : row.id == 46                ? sample.fileName
                                  : sample.expectedRecords == 0 ? std::u16string()
                                                                : format(u"{}", sample.expectedRecords)));
    } else if (row.id == 47) {
      if (auto* combo = qobject_cast<QComboBox*>(row.control)) {
        // An empty expected type is listed as "(any)". findText gives -1 for a type not in the
        // list, which max turns into the first entry.
        const int found = combo->findText(
            ui::toQString(sample.expectedType.empty() ? std::u16string(u"(any)") : sample.expectedType));
        combo->setCurrentIndex(std::max(found, 0));
      }
    }
  }
  rebuilding_ = wasRebuilding;
  if (isSampleNode(selection_))
    if (QTreeWidgetItem* item = definitionTree_->currentItem())
      item->setText(0, ui::toQString(nodeLabel(selection_)));
  if (timer1_ != nullptr) timer1_->start(kPreviewDelayMs);
}

// Each run has its own shared state, held by the window and by the posted task, so an older run
// can finish after a newer one has taken its place.
void CFormatStudio::testAllSamples() {
  // A run still being computed is told that nobody listens: its result is dropped when it arrives.
  if (testAll_) {
    const std::lock_guard lock(testAll_->mutex);
    testAll_->window = nullptr;
  }
  auto run = std::make_shared<TestAll>();
  run->window = this;
  testAll_ = run;
  setStatus(format(u"Testing {} samples...", samples_.size()), false);
  // The task works on copies of the draft and the samples made here, so editing can go on while it
  // runs.
  executor_->post(
      [run, draft = normalizedDefinition(draft_), samples = samples_] {
        // The tests run before the lock is taken, so the window waits at most for the result to be
        // handed over.
        SampleTestRun report = testFormatSamples(draft, samples, previewSample);
        const std::lock_guard lock(run->mutex);
        run->result = std::move(report);
        // The window is checked and the event posted under one lock, so it cannot be detached in
        // between. The result is stored before the event, which Qt then owns and delivers on the
        // window's thread.
        if (run->window != nullptr)
          QCoreApplication::postEvent(run->window,
                                      new QEvent(static_cast<QEvent::Type>(kTestResultsReadyEvent)));
        return false;
      },
      "task");
}

// An event of a replaced run can still arrive. It then finds either no result yet, and returns, or
// the newer run's result, and takes it; that run's own event then finds nothing.
void CFormatStudio::onTestResultsReady() {
  if (!testAll_) return;
  {
    const std::lock_guard lock(testAll_->mutex);
    if (!testAll_->result) return;
    testResults_ = std::move(testAll_->result);
    // An optional that was moved from still counts as filled, so it is emptied by hand to keep a
    // second event from taking it again.
    testAll_->result.reset();
  }
  showTestResults();
  const SampleTestRun& run = *testResults_;
  setStatus(summarizeSampleTests(run), run.classifiedCorrectly != run.samples || run.parseErrors != 0);
}

// Also works without results: the third column then stays blank, as it does for a sample beyond
// the end of the results.
void CFormatStudio::showTestResults() {
  if (sampleGrid_ == nullptr) return;
  const bool wasRebuilding = rebuilding_;
  rebuilding_ = true;
  sampleGrid_->setUpdatesEnabled(false);
  sampleGrid_->clear();
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    const FormatSample& sample = samples_[i];
    auto* item = new QTreeWidgetItem(sampleGrid_);
    item->setText(0, ui::toQString(sample.name.empty() ? std::u16string(u"(unnamed)") : sample.name));
    std::u16string expected = sample.expectedType.empty() ? std::u16string(u"(any)") : sample.expectedType;
    if (sample.expectedRecords != 0) expected += format(u" \u00B7 {} rec.", sample.expectedRecords);
    item->setText(1, ui::toQString(expected));
    if (testResults_ && i < testResults_->results.size())
      item->setText(2, ui::toQString(resultText(testResults_->results[i])));
  }
  if (QTreeWidgetItem* current = sampleGrid_->topLevelItem(static_cast<int>(currentSample_))) {
    sampleGrid_->setCurrentItem(current);
    current->setSelected(true);
  }
  sampleGrid_->setUpdatesEnabled(true);
  rebuilding_ = wasRebuilding;
}

void CFormatStudio::pasteSample() {
  const std::optional<std::u16string> text =
      callbacks_.clipboardText ? callbacks_.clipboardText() : std::nullopt;
  if (!text || text->empty()) return;
  // The clipboard has no file name, so the pasted text keeps that of the sample it replaces.
  const std::u16string fileName = currentSample_ < samples_.size() ? samples_[currentSample_].fileName : u"";
  useSample(FormatSample{u"Pasted", *text, fileName, {}, 0}, u"the pasted text");
}

void CFormatStudio::loadSample() {
  const std::optional<std::u16string> chosen =
      ui::chooseFile(this, u"Load Sample", {}, ui::nameFilterOf(u"Logs", u"*.log;*.txt"));
  // No value means no file was chosen, and the current sample stays.
  if (chosen) useSampleFile(*chosen);
}

void CFormatStudio::useSampleFile(const std::u16string& path) {
  // Read on the window thread: only a regular file, which never waits for a writer.
  auto source = FileSource::open(path);
  if (!source) {
    // Only these two refusals add the error's own text; other failures get the short message.
    const ErrorKind kind = source.error().kind;
    const bool refused = kind == ErrorKind::NotRegularFile || kind == ErrorKind::IsFolder;
    setStatus(refused ? u"Cannot open the file: " + errorText(source.error()) : u"Cannot open the file",
              true);
    return;
  }
  // A read error reads as an empty file.
  std::string bytes(kSampleFileBytes, '\0');
  auto read = (*source)->readAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  // Cut to the bytes really read, so the zero padding of a shorter file does not get into the
  // sample. After a failed read the text is empty and useSample refuses it.
  bytes.resize(read ? static_cast<std::size_t>(*read) : 0);
  std::string_view start = bytes;
  // The UTF-8 byte order mark is not part of the first line and would stand before its text.
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  std::u16string text = utf8ToUtf16(start);
  // At most 20 lines: the 20th line feed and everything after it go.
  std::size_t feeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The count rises only at a line feed. With 25 lines the first 19 feeds pass and the text is
    // cut at the 20th; with fewer than 20 feeds it stays whole.
    if (text[i] != u'\n' || ++feeds < kSampleFileLines) continue;
    text.resize(i);
    break;
  }
  const std::u16string name(fileNameOfPath(path));
  useSample(FormatSample{name, std::move(text), name, {}, 0}, u"the start of the file");
}

}  // namespace qv::app
