/*
 * Sorts a failed read by its error kind and context text: ShareBusy alone asks for a retry, and
 * the context decides whether it follows at once or after a pause.
 */
#include "sources/archive/BusyRead.h"

#include <cstring>

#include "sources/archive/ArchiveFailure.h"

namespace qv {

namespace {

bool hasContext(const Error& error, const char* context) {
  // Compared by content, as equal texts may lie at different addresses.
  return error.context != nullptr && std::strcmp(error.context, context) == 0;
}

}  // namespace

std::u16string waitingForReaderText() {
  return u"Waiting for its turn: " + archiveErrorText(ArchiveFailure::ReadersBusy);
}

BusyRead busyReadOf(const Error& error) {
  BusyRead busy;
  if (error.kind != ErrorKind::ShareBusy) return busy;
  busy.retry = true;
  busy.waitingForReader = hasContext(error, kArchiveReadersBusy);
  busy.afterMs = hasContext(error, kArchiveDecodingAhead) ? 0 : kBusyReadRetryMs;
  return busy;
}

}  // namespace qv
