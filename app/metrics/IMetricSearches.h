#pragma once
// The searches as a metrics view hands Advanced Search a request to show filled in. The searches
// implement it; it lives here because they stand above the metrics.

#include <string>

namespace qv {
struct SearchRequest;
}  // namespace qv

namespace qv::app {

class IMetricSearches {
 public:
  virtual ~IMetricSearches() = default;

  // Advanced Search, shown with the request filled in and a note of where it came from.
  virtual void showSearchRequest(const SearchRequest& request, const std::u16string& note) = 0;
};

}  // namespace qv::app
