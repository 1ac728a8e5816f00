/*
 * Wraps one sd_journal handle behind a reader that is opened, positioned, stepped and read entry
 * by entry. Seeking to the head or tail selects no entry yet, so step() has to succeed before
 * read(), forwards from the head or backwards from the tail; seekCursor() takes that step itself.
 * read() copies what it needs out of the journal, so an entry outlives later moves.
 */
#include "eventlog/journal/JournalHandle.h"

#include <systemd/sd-journal.h>

#include "eventlog/channel/EventLogError.h"

namespace qv {
namespace {

// sd-journal returns failures as negative errno values, so the sign is flipped first. ENOTDIR
// shares code 2 with ENOENT: a folder path that leads to a plain file reads as not found.
Error journalError(int result, const char* context) {
  const int code = -result;
  if (code == EACCES || code == EPERM) return eventLogError(kEventAccessDeniedCode, context);
  if (code == ENOENT || code == ENOTDIR) return eventLogError(2, context);
  return errorFromCode(code, context);
}

}  // namespace

JournalHandle::~JournalHandle() {
  if (journal_ != nullptr) sd_journal_close(journal_);
}

Result<std::unique_ptr<JournalHandle>> JournalHandle::open(const JournalPlace& place) {
  std::unique_ptr<JournalHandle> handle(new JournalHandle);
  int result = 0;
  if (place.local) {
    result = sd_journal_open(&handle->journal_, SD_JOURNAL_LOCAL_ONLY);
  } else if (!place.folder.empty()) {
    result = sd_journal_open_directory(&handle->journal_, place.folder.c_str(), 0);
  } else {
    // The array borrows the strings of `place.files` and has to end in a null pointer, which is
    // how sd-journal finds its length.
    std::vector<const char*> paths;
    for (const std::string& file : place.files) paths.push_back(file.c_str());
    paths.push_back(nullptr);
    result = sd_journal_open_files(&handle->journal_, paths.data(), 0);
  }
  if (result < 0) {
    handle->journal_ = nullptr;
    return journalError(result, "EvtOpenLog");
  }
  return handle;
}

bool JournalHandle::seekHead() {
  return sd_journal_seek_head(journal_) >= 0;
}

bool JournalHandle::seekTail() {
  return sd_journal_seek_tail(journal_) >= 0;
}

bool JournalHandle::step(bool backwards) {
  return (backwards ? sd_journal_previous(journal_) : sd_journal_next(journal_)) > 0;
}

// Seeking succeeds even when the entry is gone and lands near it, so the cursor is tested after
// the step.
bool JournalHandle::seekCursor(const std::string& cursor) {
  if (sd_journal_seek_cursor(journal_, cursor.c_str()) < 0) return false;
  if (sd_journal_next(journal_) <= 0) return false;
  return sd_journal_test_cursor(journal_, cursor.c_str()) > 0;
}

bool JournalHandle::read(JournalEntry& entry, std::string& cursor) {
  entry.fields.clear();
  char* text = nullptr;
  if (sd_journal_get_cursor(journal_, &text) < 0 || text == nullptr) return false;
  cursor = text;
  std::free(text);
  entry.seqnum = journalCursorSeqnum(cursor);
  if (sd_journal_get_realtime_usec(journal_, &entry.realtimeUsec) < 0) entry.realtimeUsec = 0;
  const void* data = nullptr;
  std::size_t length = 0;
  sd_journal_restart_data(journal_);
  // The data is only lent until the next call, hence the copies. The split is at the first '=', so
  // "A=b=c" gives "A" and "b=c".
  while (sd_journal_enumerate_available_data(journal_, &data, &length) > 0) {
    const std::string_view field(static_cast<const char*>(data), length);
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) continue;
    entry.fields.emplace_back(std::string(field.substr(0, equals)), std::string(field.substr(equals + 1)));
  }
  return true;
}

int JournalHandle::waitDescriptor() {
  const int fd = sd_journal_get_fd(journal_);
  return fd < 0 ? -1 : fd;
}

void JournalHandle::process() {
  sd_journal_process(journal_);
}

}  // namespace qv
