#pragma once
// The incident as plain text for people: the report (README.txt of an export) and the details shown
// beside the list of incidents, with a preview of the kept records. Every line ends with CR LF.

#include <string>
#include <string_view>

#include "incidents/model/AlertOccurrence.h"

namespace qv {

class IncidentStore;

std::u16string incidentReportText(const AlertOccurrence& occurrence);
// The report without its closing paragraph, then the kept records of each item; never fails.
std::u16string incidentDetailText(const IncidentStore& store, std::u16string_view id);

// Characters below 32 and < > : " / \ | ? * become "_"; at most `maxChars`; trailing dots and spaces
// removed; "incident" when nothing is left.
std::u16string sanitizeFileName(std::u16string_view text, std::size_t maxChars);
// "item-{} {}.log" for a records item with a payload; empty otherwise.
std::u16string readableItemFileName(const OccurrenceItem& item);
// Every run of tab, line feed, carriage return and space made one space; nothing trimmed.
std::u16string collapseWhitespace(std::u16string_view text);

}  // namespace qv
