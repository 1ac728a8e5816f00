/*
 * Rebuilds the list of investigations by reading each journal twice: journalHeader takes the first
 * line to decide whether the file belongs in the list, then loadIndex goes through all lines for
 * activity, counts and the end. A journal without an end line is listed as interrupted, with
 * values derived from its events. Entries are appended to the caller's list, and those added
 * before a cancellation stay.
 */
#include "ai/trace/InvestigationIndex.h"

#include <algorithm>

#include "ai/trace/InvestigationJournal.h"
#include "core/files/PersistenceBroker.h"

namespace qv {
namespace {

// The header of a journal, when its first line is one naming this very file.
std::optional<InvestigationInfo> journalHeader(const PersistenceBroker& broker, const std::u16string& name) {
  std::optional<InvestigationInfo> header;
  (void)broker.forEachLine(name, [&](std::string_view line) {
    // An empty file never gets here and so has no header. Comparing the name keeps a journal
    // copied under another name from being listed as a second investigation with the same id.
    auto parsed = parseInvestigationLine(line);
    if (const InvestigationLine* read = parsed ? &*parsed : nullptr;
        read != nullptr && read->kind == InvestigationLine::Kind::header &&
        investigationJournalName(read->info.id) == name)
      header = std::move(read->info);
    // Stops after the first line, whatever it held.
    return false;
  });
  return header;
}

}  // namespace

void loadIndex(const PersistenceBroker& broker, std::vector<InvestigationInfo>& investigations,
               const std::function<bool()>& cancelled) {
  for (const PersistenceBroker::FileInfo& file : broker.listFiles(u".jsonl")) {
    if (cancelled && cancelled()) return;
    std::optional<InvestigationInfo> header = journalHeader(broker, file.name);
    if (!header) continue;
    InvestigationInfo info = std::move(*header);
    info.bytes = file.size;
    std::uint64_t largestSeq = 0;
    bool ended = false;
    (void)broker.forEachLine(file.name, [&](std::string_view text) {
      auto parsed = parseInvestigationLine(text);
      const InvestigationLine* line = parsed ? &*parsed : nullptr;
      // An unreadable line, such as one cut short when the program stopped, is skipped and the
      // rest still counts.
      if (line == nullptr) return true;
      if (line->kind == InvestigationLine::Kind::event) {
        info.lastActivity = std::max({info.lastActivity, line->event.started, line->event.finished});
        largestSeq = std::max(largestSeq, line->event.seq);
      } else if (line->kind == InvestigationLine::Kind::end) {
        ended = true;
        // Copied member by member because an end line has no id, title or origin; assigning its
        // whole info would wipe those of the header.
        info.ended = line->info.ended;
        info.reason = line->info.reason;
        info.events = line->info.events;
        info.dropped = line->info.dropped;
        info.denied = line->info.denied;
        info.failed = line->info.failed;
        info.lastActivity = std::max(info.lastActivity, line->info.lastActivity);
      }
      return true;
    });
    if (!ended) {
      // Open when the program stopped.
      info.events = std::max(info.events, largestSeq);
      // For a start at 100 and events up to seq 7, the last finished at 180, the entry gets 7
      // events and an end at 180. With no events the end is the start, which readHeader put into
      // lastActivity.
      info.reason = InvestigationEndReason::interrupted;
      info.ended = info.lastActivity;
    }
    investigations.push_back(std::move(info));
  }
}

}  // namespace qv
