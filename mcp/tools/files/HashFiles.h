#pragma once
// The pieces of varnek_hash_files: its file list argument, the request it builds and the answer that
// shows a request's state.

#include <string>
#include <string_view>
#include <vector>

#include "evidence/filehash/FileHashService.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv::mcp::detail {

// The name AI clients call the tool by.
inline constexpr std::string_view kHashFilesTool = "varnek_hash_files";

// A file the request refused before the service saw it: shown first in the answer, as denied.
struct RefusedFile {
  std::u16string path;
  std::string category;
  std::u16string message;
};

// An array of at most 100 texts of 1 to 32,767 characters (absent: empty); false for anything else.
bool readPathList(const Arguments& arguments, std::string_view name, std::vector<std::u16string>& out);
// Adds the path unless the request holds it already (case ignored), with its size on disk (0 unknown).
void addHashFile(FileHashRequest& request, std::u16string path);
void writeHashedFile(JsonOut& out, const FileHashResult& result, std::size_t index);
// The answer of a request's state: the refused files first, then the service's results.
ToolOutcome writeHashState(const FileHashService::Batch& batch, const std::vector<RefusedFile>& refused);

}  // namespace qv::mcp::detail
