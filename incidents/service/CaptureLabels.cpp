/*
 * Builds the short texts by which capture items are shown to people. capturePolicySummary joins
 * the labels of captureItemLabel, which picks a name and details by the item's kind and adds
 * captureWindowText at the end. Pieces are joined through appendLabelPiece, so an absent part
 * leaves no stray separator.
 */
#include "incidents/service/CaptureLabels.h"

#include "core/base/Format.h"
#include "core/text/numbers/DurationText.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

// "logs/app.log" gives "app.log"; a path without a slash is returned whole.
std::u16string labelFileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

void appendLabelPiece(std::u16string& out, std::u16string_view piece, std::u16string_view separator) {
  if (piece.empty()) return;
  if (!out.empty()) out += separator;
  out += piece;
}

}  // namespace

// One zero duration is still written out, so the reader sees that side of the window too.
std::u16string captureWindowText(const CaptureItem& item) {
  if (item.beforeMs == 0 && item.afterMs == 0) return {};
  return format(u"{} before / {} after", formatShortDuration(item.beforeMs * kTicksPerMillisecond),
                formatShortDuration(item.afterMs * kTicksPerMillisecond));
}

std::u16string captureItemLabel(const CaptureItem& item, std::u16string_view ownFileName) {
  std::u16string name;
  std::u16string details;
  switch (item.kind) {
    case CaptureKind::file:
      // A file item without a path means the alert's own file, whose name the caller supplies.
      name = item.path.empty() ? std::u16string(ownFileName) : labelFileNameOf(item.path);
      if (item.recordsBefore != 0 || item.recordsAfter != 0)
        details = format(u"{} record{} before / {} after", item.recordsBefore,
                         item.recordsBefore == 1 ? u"" : u"s", item.recordsAfter);
      break;
    case CaptureKind::eventLog: {
      // Only a saved log is cut to its file name. A live channel's name can contain a slash itself
      // and must be shown whole.
      const bool saved = item.path.ends_with(u".evtx") || item.path.ends_with(u".EVTX");
      name = saved ? labelFileNameOf(item.path) : item.path;
      static constexpr std::u16string_view kLevels[] = {u"critical", u"error", u"warning", u"information",
                                                        u"verbose"};
      std::u16string levels;
      // Bit n of the mask stands for level n, from 1 to 5, while kLevels starts at index 0. A mask
      // of 12 has bits 2 and 3 set and gives "error, warning".
      for (std::size_t level = 1; level <= 5; ++level)
        if ((item.levels & (1u << level)) != 0) appendLabelPiece(levels, kLevels[level - 1], u", ");
      if (!levels.empty()) name += u" (" + levels + u")";
      std::u16string providers;
      for (const std::u16string& provider : item.providers) appendLabelPiece(providers, provider, u", ");
      if (!providers.empty()) name += u" from " + providers;
      break;
    }
    case CaptureKind::metrics:
      name = item.set;
      // A single metric is named, by its counter path if it has no name; more are only counted, as
      // in "set + 3 metrics" for an item whose set is "set".
      if (item.metrics.size() == 1) {
        const MetricDefinition& metric = item.metrics.front();
        appendLabelPiece(name, metric.name.empty() ? counterPath(metric) : metric.name, u" + ");
      } else if (item.metrics.size() > 1) {
        appendLabelPiece(name, format(u"{} metrics", item.metrics.size()), u" + ");
      }
      break;
  }
  // Record counts, where a file item has them, come before the time window. With neither, the
  // label is the name alone, without a colon.
  appendLabelPiece(details, captureWindowText(item), u", ");
  return details.empty() ? name : name + u": " + details;
}

std::u16string capturePolicySummary(const std::vector<CaptureItem>& items, std::u16string_view ownFileName) {
  if (items.empty()) return u"the trigger only";
  std::u16string summary;
  for (const CaptureItem& item : items) appendLabelPiece(summary, captureItemLabel(item, ownFileName), u"; ");
  return summary;
}

}  // namespace qv
