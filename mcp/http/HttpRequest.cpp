/*
 * Finds headers by exact comparison in arrival order, so names must be passed in lower case;
 * results point into the request and last no longer.
 */
#include "mcp/http/HttpRequest.h"

namespace qv {

std::vector<std::string_view> HttpRequest::values(std::string_view name) const {
  std::vector<std::string_view> found;
  for (const auto& [key, value] : headers) {
    if (key == name) found.emplace_back(value);
  }
  return found;
}

const std::string* HttpRequest::first(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace qv
