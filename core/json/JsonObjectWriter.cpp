/*
 * Builds the object by appending to one string that starts with the opening brace. The value
 * methods first call key(), which puts a comma before any name but the first, and then append
 * their value. finish() adds the closing brace and moves the text out. Names are not compared, so
 * a repeated one is written twice.
 */
#include "core/json/JsonObjectWriter.h"

#include <fmt/format.h>

#include <utility>

#include "core/json/JsonEscape.h"
#include "core/text/numbers/HexText.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

void appendQuotedUtf8(std::string& out, std::string_view text) {
  out.push_back('"');
  json::appendEscapedBytes(out, text, json::kJournalEscapes);
  out.push_back('"');
}

}  // namespace

JsonObjectWriter::JsonObjectWriter() : text_("{") {}

void JsonObjectWriter::key(std::string_view name) {
  if (!first_) text_.push_back(',');
  first_ = false;
  appendQuotedUtf8(text_, name);
  text_.push_back(':');
}

void JsonObjectWriter::member(std::string_view name, std::string_view utf8) {
  key(name);
  appendQuotedUtf8(text_, utf8);
}

void JsonObjectWriter::addText(std::string_view name, std::u16string_view text) {
  member(name, utf16ToUtf8(text));
}

void JsonObjectWriter::intMember(std::string_view name, std::int64_t value) {
  key(name);
  fmt::format_to(std::back_inserter(text_), "{}", value);
}

void JsonObjectWriter::unsignedMember(std::string_view name, std::uint64_t value) {
  key(name);
  fmt::format_to(std::back_inserter(text_), "{}", value);
}

void JsonObjectWriter::boolMember(std::string_view name, bool value) {
  key(name);
  text_ += value ? "true" : "false";
}

// The text left behind has no opening brace, so the next object needs a new writer.
std::string JsonObjectWriter::finish() {
  text_.push_back('}');
  first_ = true;
  return std::exchange(text_, std::string());
}

// A prefix of 42 gives "000000000000002a-", followed by the bytes in hex.
std::string formatIdUtf8(std::uint64_t prefix, const FileIdBytes& bytes) {
  std::string out = fmt::format("{:016x}-", prefix);
  appendHexBytes(out, bytes);
  return out;
}

}  // namespace qv
