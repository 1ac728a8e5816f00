#pragma once
// The user's colours and aliases of a metrics view's series, by metric key, with the overlay flag (series
// of one unit share a lane). A metric set remembers them with its metrics; a view keeps them in its state.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

struct SeriesStyle {
  std::uint32_t color = 0;  // 0xRRGGBB in the low 24 bits; 0 when there is no colour
  bool hasColor = false;    // without it the series takes its automatic colour
  std::u16string alias;     // at most kSeriesAliasMaxLength characters; empty when none

  bool empty() const { return !hasColor && alias.empty(); }
  friend bool operator==(const SeriesStyle&, const SeriesStyle&) = default;
};

inline constexpr std::size_t kSeriesAliasMaxLength = 120;

struct SeriesStyleEntry {
  std::u16string key;
  SeriesStyle style;

  friend bool operator==(const SeriesStyleEntry&, const SeriesStyleEntry&) = default;
};

class SeriesStyles {
 public:
  bool overlay = false;  // one lane per unit

  // Ascending ordinal order of the key, one entry per key, no empty style: two equal sets of styles
  // compare equal whatever order they were set in.
  const std::vector<SeriesStyleEntry>& entries() const { return entries_; }

  // The style of a key (exact case), or an empty style.
  SeriesStyle get(std::u16string_view key) const;
  // Replaces the key's entry; an empty style removes it.
  void set(std::u16string_view key, SeriesStyle style);
  // Keeps the alias; no colour drops only the colour.
  void setColor(std::u16string_view key, std::optional<std::uint32_t> color);
  // Keeps the colour; the text loses blanks at both ends and is cut to kSeriesAliasMaxLength.
  void setAlias(std::u16string_view key, std::u16string_view text);
  // Carries a style over when a series is bound to another process or instance, which changes its key.
  void moveStyle(const MetricDefinition& from, const MetricDefinition& to);
  // Drops every entry whose key is no metric's key; returns how many were dropped.
  std::size_t keepOnly(const std::vector<MetricDefinition>& metrics);
  // These styles, a set's, for a list that takes the set's metrics' places one for one: the style of the
  // set's metric i goes to the new metric i, for every position both lists have.
  SeriesStyles remap(const std::vector<MetricDefinition>& setMetrics,
                     const std::vector<MetricDefinition>& newMetrics) const;

  friend bool operator==(const SeriesStyles&, const SeriesStyles&) = default;

 private:
  std::vector<SeriesStyleEntry> entries_;
};

}  // namespace qv
