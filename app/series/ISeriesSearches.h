#pragma once
// Advanced Search as the dated series hand it a log with its earlier generations. The searches
// implement it; it is here, not in app/searches/, because the searches reach the series through the
// Problems list.

#include <string>

namespace qv::app {

class ISeriesSearches {
 public:
  virtual ~ISeriesSearches() = default;

  // Advanced Search shown (without the keyboard focus) with the log and its earlier generations as its
  // one source.
  virtual void searchLogHistory(const std::u16string& path, const std::u16string& patternText) = 0;
};

}  // namespace qv::app
