/*
 * Builds the text in memory, with a fresh writer per item, so an empty list gives an empty string.
 */
#include "core/settings/RecentItemLines.h"

#include "core/json/JsonObjectWriter.h"
#include "core/time/TimeText.h"

namespace qv {

std::string writeRecentItemLines(std::string_view kind, const std::vector<RecentItem>& items) {
  std::string lines;
  for (const RecentItem& item : items) {
    JsonObjectWriter writer;
    writer.member("t", kind);
    writer.addText("path", item.path);
    writer.member("utc", formatIsoUtc(item.time));
    writer.intMember("count", item.count);
    // Left out rather than written empty, so a reader must treat "fid" as optional.
    if (item.fileId) writer.member("fid", formatIdUtf8(item.fileId->volumeSerial, item.fileId->fileId));
    lines += writer.finish();
    lines.push_back('\n');
  }
  return lines;
}

}  // namespace qv
