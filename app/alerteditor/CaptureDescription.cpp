/*
 * Turns a list of capture items into one line of text. Items are handled in list order and joined
 * with "; ", each by the branch for its kind. All three branches word their time window through
 * the same helper, so minutes and seconds read alike throughout.
 */
#include "app/alerteditor/CaptureDescription.h"

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"

namespace qv::app {
namespace {

constexpr std::int64_t kCaptureMsPerMinute = 60'000;
constexpr std::uint8_t kCriticalAndErrors = 0x06;
constexpr std::uint8_t kCriticalErrorsWarnings = 0x0E;

// Whole minutes are shown as minutes, anything else as seconds with the fraction cut: 300,000
// gives "5 min", 90,000 gives "90 s", 1,500 gives "1 s". Zero counts as whole minutes and gives "0
// min".
std::u16string spanText(std::int64_t ms) {
  if (ms % kCaptureMsPerMinute == 0) return format(u"{} min", ms / kCaptureMsPerMinute);
  return format(u"{} s", ms / 1'000);
}

std::u16string windowText(std::int64_t beforeMs, std::int64_t afterMs) {
  return format(u"{} before and {} after", spanText(beforeMs), spanText(afterMs));
}

// The mask is compared as a whole, so a combination without wording of its own appears in hex:
// 0x02 gives "levels 0x02".
std::u16string levelsText(std::uint8_t levels) {
  if (levels == 0) return u"all levels";
  if (levels == kCriticalAndErrors) return u"critical and errors";
  if (levels == kCriticalErrorsWarnings) return u"critical, errors, warnings";
  return format(u"levels 0x{:02x}", levels);
}

std::u16string fileItemText(const CaptureItem& item, std::u16string_view triggerFile) {
  const std::u16string file = !item.path.empty()    ? std::u16string(fileNameOfPath(item.path))
                              : triggerFile.empty() ? std::u16string(u"the file")
                                                    : std::u16string(triggerFile);
  std::u16string text;
  // One non-zero side is enough to show both. With records and time set, the window follows after
  // a comma and the file is named once; with time alone, the file name leads.
  if (item.recordsBefore != 0 || item.recordsAfter != 0)
    text = format(u"{} records before and {} after in {}", item.recordsBefore, item.recordsAfter, file);
  if (item.beforeMs != 0 || item.afterMs != 0)
    text += (text.empty() ? format(u"{} ", file) : std::u16string(u", ")) +
            windowText(item.beforeMs, item.afterMs);
  return text.empty() ? format(u"the matching record of {}", file) : text;
}

}  // namespace

std::u16string describeCaptureItems(const std::vector<CaptureItem>& items, std::u16string_view triggerFile,
                                    const std::function<std::u16string(std::u16string_view)>& setName) {
  std::u16string text;
  for (const CaptureItem& item : items) {
    if (!text.empty()) text += u"; ";
    switch (item.kind) {
      case CaptureKind::file:
        text += fileItemText(item, triggerFile);
        break;
      case CaptureKind::eventLog:
        text += format(u"{} ({}) {}", item.path.empty() ? std::u16string(u"events") : item.path,
                       levelsText(item.levels), windowText(item.beforeMs, item.afterMs));
        break;
      case CaptureKind::metrics: {
        std::u16string what;
        if (!item.set.empty())
          what = u"Metric Set " + (setName ? setName(item.set) : item.set);
        else
          what = format(u"{} metrics", item.metrics.size());
        text += format(u"{} {}", what, windowText(item.beforeMs, item.afterMs));
        break;
      }
    }
  }
  return text;
}

}  // namespace qv::app
