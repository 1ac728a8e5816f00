#pragma once
// The simple form of the Advanced Search view as plain values, and how it becomes a search request:
// the view reads its controls into a SearchForm and asks requestOfForm, so that every rule of the form
// holds without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/base/Checked.h"
#include "search/launch/SearchRequest.h"

namespace qv::app {

// The entries of the form's lists, in list order.
enum class QueryMode : std::uint8_t { text = 0, regex = 1, fieldCondition = 2 };
enum class FormScope : std::uint8_t {
  currentSource = 0,
  openSources = 1,
  withinResults = 2,
  folderContents = 3,
  folderNames = 4,
};
enum class FormTime : std::uint8_t {
  any = 0,
  last15Minutes = 1,
  lastHour = 2,
  last24Hours = 3,
  today = 4,
  between = 5
};

struct SearchForm {
  std::u16string query;
  QueryMode mode = QueryMode::text;
  bool matchCase = false;
  FormScope scope = FormScope::openSources;
  std::u16string folder;
  bool subfolders = true;
  FormTime time = FormTime::any;
  std::u16string from;
  std::u16string to;
};

// What the form reads from the window when it becomes a request.
struct FormContext {
  std::u16string currentSource;     // empty when no source is focused
  std::uint64_t withinSession = 0;  // the pinned session, else the one Search Results shows
  std::int64_t localNow = 0;        // local wall-clock ticks
  std::int64_t today = 0;           // local midnight
};

// The control that takes the focus to fix a problem.
enum class FormControl : std::uint8_t { query = 0, scope = 1, from = 2, to = 3 };

struct FormProblem {
  std::u16string text;
  FormControl control = FormControl::query;
};

inline constexpr std::int64_t kTicksPerMinute = 600'000'000;
inline constexpr std::int64_t kTicksPerDay = 864'000'000'000;

// A folder-contents search carries its definition, whose folder source also reads the archives in it.
std::variant<SearchRequest, FormProblem> requestOfForm(const SearchForm& form, const FormContext& context);

// The check while typing: refused with the matcher's complaint about a regular expression or field
// condition; plain text, an empty query and a file-name search always pass.
Checked<void> checkFormQuery(const SearchForm& form);

// A local time as the form writes it: "2026-10-06 10:00", with ":05" and ".250" only when not zero.
std::u16string formatDraftTime(std::int64_t localTicks);

// From of a fresh "Between...": an hour before now, cut to the minute ("2026-10-06 10:00").
std::u16string defaultBetweenFrom(std::int64_t localNow);

}  // namespace qv::app
