#pragma once
// A byte range of the active document to put on the clipboard, and the words that name it in messages
// ("the selection", "the record").

#include <cstdint>
#include <string>

namespace qv::app {

struct CopyRequest {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // exclusive
  bool withLineNumbers = false;
  std::u16string description;
};

}  // namespace qv::app
