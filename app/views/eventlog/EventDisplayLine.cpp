#include "app/views/eventlog/EventDisplayLine.h"

#include <string>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"

namespace qv::app {
namespace {

void appendEventColumn(std::u16string& text, std::u16string_view value, std::size_t width) {
  text.append(value);
  if (value.size() < width) text.append(width - value.size(), u' ');
}

void addEventSpan(VisibleRow& line, std::size_t start, std::size_t end, TextStyle style) {
  if (start < end)
    line.styles.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), style});
}

std::optional<TextStyle> levelStyle(std::uint8_t level) {
  switch (level) {
    case 1:
    case 2:
      return kEventErrorStyle;
    case 3:
      return kEventWarningStyle;
    case 5:
      return kEventDimStyle;
    default:
      return std::nullopt;
  }
}

void appendProvider(std::u16string& text, std::u16string_view provider, std::size_t width) {
  if (provider.size() > width && width > 1) {
    text.append(cutToLength(provider, width - 1));
    text.push_back(kEllipsis);
    return;
  }
  appendEventColumn(text, provider, width);
}

}  // namespace

void formatEventDisplayLine(const EventRow& row, std::u16string_view provider, const EventLineWidths& widths,
                            VisibleRow& line) {
  line.clear();
  std::u16string& text = line.text;
  appendEventColumn(text, formatLocalTimestamp(row.timeCreated), widths.time);
  text.append(u"  ");
  std::u16string message;
  if (!row.isEvent()) {
    text.append(u"\u2014\u2014 ");
    oneLineClip(row.message, kEventLineMessageUnits, message);
    text.append(message);
    addEventSpan(line, 0, text.size(), kEventDimStyle);
    return;
  }
  const std::u16string level = eventLevelText(row.level);
  if (const auto style = levelStyle(row.level))
    addEventSpan(line, text.size(), text.size() + level.size(), *style);
  appendEventColumn(text, level, widths.level);
  text.append(u"  ");
  appendProvider(text, provider, widths.provider);
  text.append(u"  ");
  appendEventColumn(text, format(u"{}", row.eventId), widths.eventId);
  text.append(u"  ");
  const bool unreadable = (row.flags & kEventMessageUnreadable) != 0;
  oneLineClip(unreadable ? eventUnreadableText(row.message) : row.message, kEventLineMessageUnits, message);
  if (unreadable) addEventSpan(line, text.size(), text.size() + message.size(), kEventDimStyle);
  text.append(message);
  if (row.messagePending()) {
    addEventSpan(line, text.size(), text.size() + 1, kEventDimStyle);
    text.push_back(kEllipsis);
  }
}

}  // namespace qv::app
