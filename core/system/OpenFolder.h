#pragma once
// One folder held open, whose entries are read by name first (with the type the folder itself records)
// and described one by one afterwards: a listing of a huge folder can describe only what it shows first.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/Result.h"
#include "core/system/FileFacts.h"
#include "core/system/UniqueHandle.h"

namespace qv::sys {

// The entry's type as the folder records it; Unknown where the file system keeps none.
enum class NamedType : std::uint8_t { Unknown = 0, Directory = 1, Link = 2, Other = 3 };

struct FolderName {
  std::string name;  // the system's bytes
  NamedType type = NamedType::Unknown;
};

class OpenFolder {
 public:
  // Fails with `context` when the folder cannot be opened.
  static Result<OpenFolder> open(std::u16string_view folder, const char* context);

  // The entries without "." and "..", in the order the system gives them.
  Result<std::vector<FolderName>> names(const char* context) const;
  // The facts of the entry `name` itself (a link is not followed).
  Result<FileFacts> facts(const std::string& name, const char* context) const;
  // The facts of what the entry leads to: a link is followed, relative to this folder.
  Result<FileFacts> targetFacts(const std::string& name, const char* context) const;

 private:
  explicit OpenFolder(UniqueHandle handle) : handle_(std::move(handle)) {}

  UniqueHandle handle_;
};

}  // namespace qv::sys
