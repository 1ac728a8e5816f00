#pragma once
// The event XPath of a query, compiled once and tested against each event's XML in-process: the
// subset the event log's queries use (paths of elements and attributes, predicates, = != < <= > >=,
// and, or, not(), parentheses, text and number literals). Times compare as times.

#include <memory>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "eventlog/xml/EventXmlDocument.h"

namespace qv {

class EventXPathMatch {
 public:
  EventXPathMatch();
  ~EventXPathMatch();
  EventXPathMatch(EventXPathMatch&&) noexcept;
  EventXPathMatch& operator=(EventXPathMatch&&) noexcept;

  // Refused, with the sentence that says where, when the query is outside the supported subset. "*" and
  // "" match all.
  static Checked<std::unique_ptr<EventXPathMatch>> compile(std::u16string_view xpath);

  bool matchesAll() const;
  bool matches(const EventXmlDocument& document) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
};

}  // namespace qv
