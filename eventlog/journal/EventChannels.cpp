/*
 * Describes the one live channel, the systemd journal, and gathers the properties of a live or
 * saved log for display. Facts from the file system are collected before the log is opened, so
 * path, size and last write survive a failed open. Values that could not be found stay absent, and
 * the text leaves out their lines.
 */
#include "eventlog/journal/EventChannels.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/channel/OpenEventChannel.h"
#include "eventlog/evtx/EvtxReaderProcess.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/journal/JournalEventXml.h"
#include "eventlog/journal/JournalHandle.h"

namespace qv {
namespace {

// The start of Unix time in UTC ticks, added to file times, which count from 1970.
constexpr std::int64_t kPropertiesEpochTicks = 116'444'736'000'000'000;
constexpr std::int64_t kPropertiesTicksPerSecond = 10'000'000;

// The journal's persistent folder when it exists, else the runtime one.
std::string localJournalFolder() {
  // With the error code, a folder that cannot be examined counts as absent instead of throwing.
  // The runtime folder is returned without a test.
  std::error_code error;
  return std::filesystem::is_directory("/var/log/journal", error) ? "/var/log/journal" : "/run/log/journal";
}

// The size and newest change of every journal file below `folder` (two levels, as journals keep them).
void addJournalFiles(const std::string& folder, EventChannelProperties& properties) {
  std::error_code error;
  std::uint64_t size = 0;
  std::int64_t newest = 0;
  bool any = false;
  // The error-code forms keep the walk from throwing. An error ends the loop, and the files
  // counted until then still stand.
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it.depth() > 1) it.disable_recursion_pending();
    const std::string name = it->path().filename().string();
    if (!name.ends_with(".journal") && !name.ends_with(".journal~")) continue;
    struct stat info {};
    // A file that has gone since it was listed, or cannot be examined, is passed over.
    if (::stat(it->path().c_str(), &info) != 0) continue;
    any = true;
    size += static_cast<std::uint64_t>(info.st_size);
    // Seconds and nanoseconds are brought to ticks of 100 ns: 1.5 s is 10,000,000 + 5,000,000 =
    // 15,000,000.
    newest = std::max<std::int64_t>(
        newest, info.st_mtim.tv_sec * kPropertiesTicksPerSecond + info.st_mtim.tv_nsec / 100);
  }
  // With no journal file found, size and time stay absent, so the text does not show zero bytes
  // and a 1970 date.
  if (!any) return;
  properties.fileSize = size;
  properties.lastWriteTime = kPropertiesEpochTicks + newest;
}

}  // namespace

Result<std::vector<EventChannelInfo>> listEventChannels() {
  EventChannelInfo journal;
  journal.name = std::u16string(kJournalChannelName);
  // Type 1 is shown as "Operational" by channelTypeName.
  journal.type = 1;
  journal.classic = isClassicLog(journal.name);
  JournalPlace local;
  // Opening the journal is itself the test of whether it can be read; the handle is dropped at
  // once. On failure the channel is still listed.
  journal.configRead = static_cast<bool>(JournalHandle::open(local));
  std::vector<EventChannelInfo> channels{journal};
  std::sort(channels.begin(), channels.end(), [](const EventChannelInfo& a, const EventChannelInfo& b) {
    return lessOrdinalIgnoreCase(a.name, b.name);
  });
  return channels;
}

EventChannelProperties readChannelProperties(const EventLogSource& source) {
  EventChannelProperties properties;
  const bool savedLog = source.kind == EventLogSourceKind::LogFile;
  properties.info.name = savedLog ? source.path : source.channel;
  // The classic names apply to channels only; a saved log is named by its path here.
  properties.info.classic = !savedLog && isClassicLog(source.channel);
  if (!savedLog) {
    properties.info.type = 1;
    properties.info.configRead = true;
    properties.isolation = u"System";
  }
  const std::string path = savedLog ? utf16ToUtf8(source.path) : localJournalFolder();
  properties.logFilePath = utf8ToUtf16(path);
  struct stat info {};
  // A folder, whether the live journal's or a saved one, is summed over its files; a single saved
  // file reports its own size and time. If a live folder is missing, both stay absent.
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    addJournalFiles(path, properties);
  } else if (savedLog && ::stat(path.c_str(), &info) == 0) {
    properties.fileSize = static_cast<std::uint64_t>(info.st_size);
    properties.lastWriteTime =
        kPropertiesEpochTicks + info.st_mtim.tv_sec * kPropertiesTicksPerSecond + info.st_mtim.tv_nsec / 100;
  }
  // A failure here is returned as part of the properties, beside the file facts already filled in.
  auto channel = os::openEventChannel(source);
  if (!channel) {
    properties.openError = channel.error();
    return properties;
  }
  // Two layers are checked: the read may fail, or succeed on a log without events. Either way the
  // oldest record stays absent.
  if (const auto oldest = (*channel)->oldestEvent(); oldest && oldest->has_value())
    properties.oldestRecord = (*oldest)->recordId;
  // Only a single saved file that is not a ".journal" is counted; for the live journal, journal
  // files and folders the count stays absent. If the reader cannot be opened, the other properties
  // are still returned.
  if (savedLog && !source.path.ends_with(u".journal") && !S_ISDIR(info.st_mode)) {
    // Counted by a reader process, as every read of a saved log is: the file may be hostile.
    if (auto reader = EvtxReaderProcess::open(path, 0)) {
      properties.recordCount = (*reader)->recordCount();
      EvtxReaderProcess::release(std::move(*reader));
    }
  }
  return properties;
}

std::u16string eventPropertiesText(const EventChannelProperties& properties, const EventLogSource& source) {
  std::u16string text = u"Name: " + properties.info.name + u"\n";
  // A saved log has no channel settings, so type, state and isolation are written for channels
  // only.
  if (source.kind == EventLogSourceKind::Channel) {
    text += u"Type: " + std::u16string(channelTypeName(properties.info.type)) + u"\n";
    text += properties.info.enabled ? u"Enabled: yes\n" : u"Enabled: no\n";
    text +=
        u"Isolation: " + (properties.isolation.empty() ? std::u16string(u"-") : properties.isolation) + u"\n";
  }
  if (!properties.logFilePath.empty()) text += u"Log file: " + properties.logFilePath + u"\n";
  if (properties.maximumSize) text += u"Maximum size: " + formatByteSize(*properties.maximumSize) + u"\n";
  if (properties.recordCount)
    text += u"Events in the log: " + formatThousands(*properties.recordCount) + u"\n";
  if (properties.fileSize) text += u"File size: " + formatByteSize(*properties.fileSize) + u"\n";
  if (properties.lastWriteTime)
    text += u"Last written: " + formatLocalTime(*properties.lastWriteTime, true, false) + u"\n";
  if (properties.openError) text += u"Log: " + describeEventLogError(*properties.openError, &source) + u"\n";
  // Each line above ends with a line break, so the one added here leaves an empty line before the
  // URI, and the text ends without a break.
  return text + u"\nURI: " + eventLogSourceUri(source);
}

}  // namespace qv
