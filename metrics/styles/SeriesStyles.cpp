#include "metrics/styles/SeriesStyles.h"

#include <algorithm>

#include "core/text/find/CharClass.h"

namespace qv {

SeriesStyle SeriesStyles::get(std::u16string_view key) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [key](const SeriesStyleEntry& entry) { return entry.key == key; });
  return found == entries_.end() ? SeriesStyle{} : found->style;
}

void SeriesStyles::set(std::u16string_view key, SeriesStyle style) {
  std::erase_if(entries_, [key](const SeriesStyleEntry& entry) { return entry.key == key; });
  if (style.empty()) return;
  if (!style.hasColor) style.color = 0;  // so that equal styles compare equal
  const auto position = std::find_if(entries_.begin(), entries_.end(),
                                     [key](const SeriesStyleEntry& entry) { return !(entry.key < key); });
  entries_.insert(position, SeriesStyleEntry{std::u16string(key), std::move(style)});
}

void SeriesStyles::setColor(std::u16string_view key, std::optional<std::uint32_t> color) {
  SeriesStyle style = get(key);
  style.hasColor = color.has_value();
  style.color = color.value_or(0);
  set(key, std::move(style));
}

void SeriesStyles::setAlias(std::u16string_view key, std::u16string_view text) {
  SeriesStyle style = get(key);
  style.alias = std::u16string(trimWideSpace(text).substr(0, kSeriesAliasMaxLength));
  // A cut through a surrogate pair would leave half a character behind.
  if (style.alias.size() == kSeriesAliasMaxLength && isHighSurrogate(style.alias.back()))
    style.alias.pop_back();
  set(key, std::move(style));
}

void SeriesStyles::moveStyle(const MetricDefinition& from, const MetricDefinition& to) {
  if (from.key == to.key) return;
  SeriesStyle style = get(from.key);
  set(from.key, SeriesStyle{});
  set(to.key, std::move(style));
}

std::size_t SeriesStyles::keepOnly(const std::vector<MetricDefinition>& metrics) {
  return std::erase_if(entries_, [&metrics](const SeriesStyleEntry& entry) {
    return std::none_of(metrics.begin(), metrics.end(),
                        [&entry](const MetricDefinition& metric) { return metric.key == entry.key; });
  });
}

SeriesStyles SeriesStyles::remap(const std::vector<MetricDefinition>& setMetrics,
                                 const std::vector<MetricDefinition>& newMetrics) const {
  SeriesStyles remapped;
  remapped.overlay = overlay;
  const std::size_t count = std::min(setMetrics.size(), newMetrics.size());
  for (std::size_t i = 0; i < count; ++i) remapped.set(newMetrics[i].key, get(setMetrics[i].key));
  return remapped;
}

}  // namespace qv
