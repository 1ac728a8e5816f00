#pragma once
// A sequence job over log files written to a temporary folder and over synthetic event tabs, run slice
// by slice on the test's thread, and the texts of the sequences it stored.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "search/service/SequenceJob.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"

namespace qv::test {

// "2024-03-01T10:00:00.000Z INFO  [main] {text}\n" at `seconds` after 10:00 UTC.
inline std::string sequenceLogLine(int seconds, std::string_view text) {
  const std::int64_t ticks = *ticksFromParts(2024, 3, 1, 10, 0, 0, 0) + seconds * kTicksPerSecond;
  return formatIsoUtc(ticks) + " INFO  [main] " + std::string(text) + "\n";
}

inline std::int64_t sequenceTicksAt(int seconds) {
  return *ticksFromParts(2024, 3, 1, 10, 0, 0, 0) + seconds * kTicksPerSecond;
}

struct SequenceRig {
  TempFolder folder;
  std::shared_ptr<SearchSession> session = std::make_shared<SearchSession>();
  std::shared_ptr<SearchService::SequenceJob> job;

  // Steps that each find one text; `windows` in seconds after the step before (step 1's is ignored).
  SequenceRig(const std::vector<std::u16string>& stepTexts, const std::vector<std::pair<int, int>>& windows,
              std::function<void()> notifier = nullptr) {
    session->maxStored = SearchService::kMaxStoredHits;
    session->state = SessionState::running;
    std::vector<SequenceAssembler::StepWindow> stepWindows;
    for (const auto& [earliest, latest] : windows)
      stepWindows.push_back({earliest * kTicksPerSecond, latest * kTicksPerSecond});
    job = std::make_shared<SearchService::SequenceJob>(
        session, nullptr, std::move(notifier),
        [](std::int64_t local) { return std::optional<std::int64_t>(local); },
        [](std::int64_t utc) { return std::optional<std::int64_t>(utc); }, std::move(stepWindows));
    for (const std::u16string& text : stepTexts) {
      auto compiled =
          CompiledPredicate::compile(PredicateNode::group({PredicateNode::textNode(text, false)}));
      job->predicates.push_back(std::make_shared<const CompiledPredicate>(std::move(*compiled)));
      job->stepMasks.push_back(1);
    }
  }

  // A log file of the given lines, read as an application log (or `kind`); its ledger index.
  std::int32_t addFile(const std::string& name, const std::string& content, FormatKind kind = kFormatAppLog) {
    const std::string path = folder.write(name, content);
    auto source = FileSource::open(utf8ToUtf16(path));
    SearchService::SequenceJob::FileSource file;
    file.source = std::move(*source);
    file.encoding = TextEncoding{};
    file.dataEnd = content.size();
    file.lineLimit = 16'384;
    file.format = std::make_shared<FormatContext>(makeFormatContext(kind, utf8ToUtf16(content), {}));
    file.mask = 1;
    file.name = utf8ToUtf16(name);
    SourceRecord record;
    record.displayName = file.name;
    record.path = utf8ToUtf16(path);
    file.ledgerIndex = session->storage->addSource(record);
    const std::int32_t index = file.ledgerIndex;
    job->files.push_back(std::move(file));
    return index;
  }

  std::int32_t addEventTab(std::shared_ptr<EventRowsShared> tab, std::u16string name) {
    SearchService::SequenceJob::EventSource event;
    event.state = std::move(tab);
    event.mask = 1;
    event.name = name;
    SourceRecord record;
    record.displayName = std::move(name);
    record.event = true;
    event.ledgerIndex = session->storage->addSource(record);
    const std::int32_t index = event.ledgerIndex;
    job->events.push_back(std::move(event));
    return index;
  }

  // Runs slices until the session ends, at most `slices` of them.
  void run(int slices = 10'000) {
    for (int i = 0; i < slices && !ended(); ++i) job->slice();
  }

  bool ended() const {
    std::lock_guard lock(session->mutex);
    return session->state != SessionState::running;
  }
  SessionState state() const {
    std::lock_guard lock(session->mutex);
    return session->state;
  }
  std::string status() const {
    std::lock_guard lock(session->mutex);
    return toUtf8(session->statusText);
  }
  std::vector<SequenceRow> sequences() const {
    std::lock_guard lock(session->mutex);
    return session->sequences;
  }
  std::vector<scan::Stored> hits() const {
    std::lock_guard lock(session->mutex);
    return session->hits;
  }
  SessionTotals totals() const {
    std::lock_guard lock(session->mutex);
    return session->totals;
  }
  // The preview of every member of sequence `index`, in step order.
  std::vector<std::string> memberTexts(std::size_t index) const {
    const std::vector<SequenceRow> rows = sequences();
    const std::vector<scan::Stored> stored = hits();
    std::vector<std::string> texts;
    const SequenceRow& row = rows.at(index);
    for (std::size_t m = row.firstMember; m < row.firstMember + row.memberCount; ++m)
      texts.push_back(toUtf8(session->storage->text(stored.at(m).textId)));
    return texts;
  }
};

}  // namespace qv::test
