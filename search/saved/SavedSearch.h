#pragma once
// A named, versioned search definition that outlives the session: kept as one ".vnksearch.json" file,
// exported and imported as the same file.

#include <cstdint>
#include <string>

#include "search/definition/SearchDefinition.h"

namespace qv {

struct SavedSearch {
  std::u16string id;  // "s" and "a".."z", "0".."9", "-"; 2 to 65 characters
  std::u16string name;
  std::u16string description;
  std::uint32_t version = 1;    // 1 to 2,147,483,647
  SearchDefinition definition;  // never holds a session source
  std::int64_t createdUtc = 0;  // ticks, UTC
  std::int64_t modifiedUtc = 0;

  friend bool operator==(const SavedSearch&, const SavedSearch&) = default;
};

}  // namespace qv
