#pragma once
// The whole line of a result, for an export: the Match column of the list shows a cut of it. The line is
// read from the tab that shows the file when it is open, else from the file searched, opened again only
// when it is still that file; an archive entry is not decoded again on the window thread. A line longer
// than a search matches at once is its first part, followed by a note that says it was cut.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/searchresults/ResultRow.h"
#include "search/refine/RefineLineSource.h"

namespace qv {
class DocumentSession;
class SearchService;
}  // namespace qv

namespace qv::app {

class ResultLineReader {
 public:
  // `openDocument` gives the open tab's document of a source, or null.
  using OpenDocument = std::function<DocumentSession*(const ResultSource&)>;
  ResultLineReader(const SearchService* searches, std::uint64_t session, OpenDocument openDocument);
  ~ResultLineReader();
  ResultLineReader(const ResultLineReader&) = delete;
  ResultLineReader& operator=(const ResultLineReader&) = delete;

  // Nothing when the line cannot be read where it was found.
  std::optional<std::u16string> lineOf(const ResultRow& row, const ResultSource& source);

 private:
  // The searched file opened again, or a source that is not opened (gone, changed, an archive entry).
  scan::RefineLineSource& reopened(std::int32_t sourceIndex);

  const SearchService* searches_;
  std::uint64_t session_;
  OpenDocument openDocument_;
  std::map<std::int32_t, scan::RefineLineSource> reopened_;
};

// The text of the line that starts at `lineStart`, without its terminator, with the cut note where it is
// longer than a search matches at once; nothing when no line starts there.
std::optional<std::u16string> lineTextAt(LineScanner& scanner, std::uint64_t dataEnd,
                                         std::uint64_t lineStart);

}  // namespace qv::app
