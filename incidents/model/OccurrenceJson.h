#pragma once
// The stored form of an incident: its occurrence record as the JSON of "manifest.json" (kind
// "varnek.alertOccurrence", schema version 2 written, 1 and 2 read) and the kept-record and
// generation lines of its item files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/json/FieldFaults.h"
#include "incidents/model/AlertOccurrence.h"

namespace qv {

struct JsonWriter;
struct JsonNode;

inline constexpr std::uint32_t kOccurrenceSchemaVersion = 2;

std::u16string writeOccurrenceJson(const AlertOccurrence& occurrence);
// The record, or its first problem.
Checked<AlertOccurrence> parseOccurrenceJson(std::u16string_view text);

// The identity of a logged source as the "source" member of an object: `key` and an object of "name",
// then "path", "fileId", "generation", "formatId" and "encoding" where they are set. The reader refuses
// other members, repeated ones and a "fileId" that is not the written form; the first problem is kept in
// `faults`.
void writeSourceJson(JsonWriter& writer, std::u16string_view key, const SourceReference& source);
bool readSourceJson(json::FieldFaults& faults, const JsonNode& value, SourceReference& source);

// The members of a kept record without the braces, and their reader (check name "record").
void writeKeptRecordMembers(JsonWriter& writer, const KeptRecord& record);
bool readKeptRecordMembers(const JsonNode& object, KeptRecord& record, json::FieldFaults& faults);

// A new file generation in an item file: the records that follow come from it.
struct GenerationLine {
  std::uint32_t generation = 0;
  std::u16string note;
  std::u16string path;
  FileIdentity identity;

  friend bool operator==(const GenerationLine&, const GenerationLine&) = default;
};

// One kept sample of a metrics item: `metric` is the place of its metric in the item's metrics.
struct KeptSample {
  std::uint32_t metric = 0;
  MetricSample sample;

  friend bool operator==(const KeptSample&, const KeptSample&) = default;
};

struct PayloadLine {
  std::variant<KeptRecord, GenerationLine, KeptSample, KeptEvent> content;
};

// The most characters (UTF-16 units) an item-file line may have to be read back.
inline constexpr std::size_t kPayloadLineCharacters = 262'144;

// One line of an item file, UTF-8 without its line end.
std::string recordLineJson(const KeptRecord& record);
// The record's line, its text cut (and the record marked cut, its match ranges kept within the text) as
// far as the line needs to stay readable: a record framed whole can hold far more text than a line may.
std::string recordLineJsonWithinLimit(const KeptRecord& record);
std::string generationLineJson(const GenerationLine& line);
std::string sampleLineJson(std::uint32_t metric, const MetricSample& sample);
// {"evt":{"rid":…,"time":…,"level":…,"id":…,"task":…,"provider":…,"message":…}} with "time" only when set
// and "cut" and "hit" only when true.
std::string eventLineJson(const KeptEvent& event);
// Nothing when the line is not a readable "rec", "gen", "smp" or "evt" line.
std::optional<PayloadLine> parsePayloadLine(std::string_view utf8Line);

// The 49-character text of a file identity, and its reader (empty text: the zero identity; upper-case
// digits, which the writer never writes, give no value).
std::u16string fileIdentityText(const FileIdentity& identity);
std::optional<FileIdentity> parseIdOrEmpty(std::u16string_view text);

}  // namespace qv
