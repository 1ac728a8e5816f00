#pragma once
// A Search Results session as the settings keep it across restarts.

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

enum class SearchScope : std::uint8_t {
  OpenSources = 0,
  FolderFiles = 1,
  FolderFileNames = 2,
  OneSource = 3,
  EarlierResults = 4,  // refers to results of this run; never kept
};

enum class SearchRequester : std::uint8_t { User = 0, Ai = 1 };

struct KeptSearchRequest {
  SearchScope scope = SearchScope::OpenSources;
  std::u16string folder;
  std::u16string query;
  bool regex = false;
  bool matchCase = false;
  bool structured = false;
  bool withSubfolders = true;
  // 100-nanosecond ticks; `last` is a window length.
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  std::optional<std::int64_t> last;
  std::u16string source;
  // The search definition in its JSON text form (UTF-8); the search engine reads it.
  std::optional<std::string> definitionJson;
  std::u16string savedSearch;
  std::uint32_t savedSearchVersion = 0;
  SearchRequester requester = SearchRequester::User;
  std::u16string description;

  bool hasOptionalLimits() const { return from || to || last; }

  friend bool operator==(const KeptSearchRequest&, const KeptSearchRequest&) = default;
};

}  // namespace qv
