#pragma once
// The window numbers of a linked group: a linked window holds the lock of its number for its life, so
// that no other window of the group takes the same number.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/system/UniqueHandle.h"

namespace qv {

struct WindowNumber {
  std::uint32_t number = 2;
  UniqueHandle lock;    // not held when every number was taken
  std::u16string path;  // of the lock file while held
};

// The lowest number from 2 to 1000 whose lock is free in `folder`, for the group of `scope`.
WindowNumber takeLinkedWindowNumber(std::u16string_view folder, std::u16string_view scope,
                                    std::u16string_view groupId);
// Gives the number back when the window ends, removing its lock file: each group has names of its own,
// so the files of ended groups would otherwise stay in the runtime folder.
void releaseLinkedWindowNumber(WindowNumber& number);

}  // namespace qv
