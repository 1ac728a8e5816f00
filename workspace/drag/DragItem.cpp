#include "workspace/drag/DragItem.h"

#include <array>

#include "core/base/Format.h"
#include "core/text/lists/TextAtOrFirst.h"
#include "core/text/numbers/NumberText.h"

namespace qv {
namespace {

constexpr std::array<std::u16string_view, 4> kKindNames = {u"file", u"folder", u"eventlog", u"metric"};
constexpr std::size_t kMaxSourceDragChars = 16'457'568;  // 502 lines of 32,784
constexpr std::size_t kMaxDragItems = 500;
constexpr std::size_t kMaxItemText = 32'768;
constexpr std::u16string_view kSourceHeader = u"Varnek.sources 1";

Refusal refuseDrag(std::u16string_view why) {
  return Refusal{std::u16string(why)};
}

bool malformedItem(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxItemText) return true;
  for (const char16_t c : text)
    if (c < 32) return true;
  return false;
}

std::u16string_view fileNameOf(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

std::u16string counted(std::size_t count, std::u16string_view one, std::u16string_view many) {
  return format(u"{} {}", count, count == 1 ? one : many);
}

}  // namespace

std::u16string_view dragItemKindName(DragItemKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return textAtOrFirst(kKindNames, index);
}

std::optional<DragItemKind> parseDragItemKind(std::u16string_view text) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == text) return static_cast<DragItemKind>(i);
  return std::nullopt;
}

std::u16string formatSourceDrag(std::uint32_t process, const std::vector<DragItem>& items) {
  std::u16string text = format(u"{}\nprocess {}\n", kSourceHeader, process);
  for (const DragItem& item : items) text += format(u"{}\t{}\n", dragItemKindName(item.kind), item.text);
  return text;
}

Checked<SourceDrag> parseSourceDrag(std::u16string_view text) {
  if (text.size() > kMaxSourceDragChars) return refuseDrag(u"too large");
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find(u'\n');
    if (end == std::u16string_view::npos) return refuseDrag(u"a line without its end");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 2) return refuseDrag(u"not a Varnek source drag");
  if (lines[0] != kSourceHeader) return refuseDrag(u"not a Varnek source drag of this version");
  const std::u16string_view processText =
      lines[1].starts_with(u"process ") ? lines[1].substr(8) : std::u16string_view();
  const auto process = processText.size() <= 10 ? parseDecimalU64(processText) : std::nullopt;
  if (!process || *process > 0xFFFF'FFFFull) return refuseDrag(u"no process");
  SourceDrag drag;
  drag.process = static_cast<std::uint32_t>(*process);
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::size_t tab = lines[i].find(u'\t');
    if (tab == std::u16string_view::npos) return refuseDrag(u"an item without its kind");
    const auto kind = parseDragItemKind(lines[i].substr(0, tab));
    if (!kind) return refuseDrag(u"an unknown kind of item");
    const std::u16string_view item = lines[i].substr(tab + 1);
    if (malformedItem(item)) return refuseDrag(u"an empty, over-long or malformed item");
    if (drag.items.size() == kMaxDragItems) return refuseDrag(format(u"more than {} items", kMaxDragItems));
    drag.items.push_back(DragItem{*kind, std::u16string(item)});
  }
  return drag;
}

std::u16string describeDragPayload(const std::vector<DragItem>& items) {
  if (items.empty()) return u"nothing";
  const DragItemKind kind = items.front().kind;
  for (const DragItem& item : items)
    if (item.kind != kind) return counted(items.size(), u"source", u"sources");
  switch (kind) {
    case DragItemKind::File:
      return items.size() == 1 ? std::u16string(fileNameOf(items.front().text))
                               : counted(items.size(), u"files", u"files");
    case DragItemKind::Folder:
      return counted(items.size(), u"folder", u"folders");
    case DragItemKind::EventLog:
      return items.size() == 1 ? items.front().text + u" event log"
                               : counted(items.size(), u"event logs", u"event logs");
    case DragItemKind::Metric:
      return counted(items.size(), u"metric", u"metrics");
  }
  return counted(items.size(), u"source", u"sources");
}

}  // namespace qv
