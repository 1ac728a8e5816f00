/*
 * Copies one source file into the package as a redacted member, line by line, and gathers the
 * hashes, counts and changed spans that describe it. The caller repeats step while it returns
 * true; false means the member is finished or has failed. step opens the entry, draws lines from
 * nextLine, redacts them, hands them to put, and ends through finishMember once the captured
 * length is reached. position_ counts source bytes and memberBytes_ stored ones, so they drift
 * apart when a redaction changes a line's length.
 */
#include "evidence/wholefile/WholeFileMember.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/redactionrules/SecretFieldValues.h"
#include "evidence/zip/ZipWriter.h"
#include "sources/file/ByteSource.h"

namespace qv {
namespace {

constexpr std::size_t kMemberNameChars = 64;
constexpr std::size_t kReadBlock = 1'048'576;
constexpr std::string_view kTruncated = "The file could not be read to its end (it was truncated?)";

bool keptInName(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'.' || c == u'_';
}

}  // namespace

// ".env log" becomes ".env_log" and then "env_log". A name of dots only is erased whole and ends
// as file.log, as do the two names refused below.
std::string wholeFileMemberName(std::u16string_view fileName) {
  std::string name;
  for (const char16_t c : fileName.substr(0, kMemberNameChars))
    name.push_back(keptInName(c) ? static_cast<char>(c) : '_');
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty() || name == "original.txt" || name == "records.jsonl") return "file.log";
  return name;
}

WholeFileMember::WholeFileMember(Input input, RedactionSet redactor)
    : input_(std::move(input)), redactor_(std::move(redactor)) {}

// Gives false so callers can leave with `return fail(...)`. A set failure_ also makes later calls
// of step return at once.
bool WholeFileMember::fail(std::string_view code, std::u16string message) {
  failure_ = WholeFileFailure{code, std::move(message)};
  return false;
}

// Member bytes are hashed and counted only after the write succeeded, so both describe what the
// entry holds.
bool WholeFileMember::put(ZipWriter& writer, std::string_view bytes) {
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (auto written = writer.write(span); !written) {
    if (written.error().kind == ErrorKind::LimitExceeded) {
      return fail(
          "evidence_limit_exceeded",
          format(
              u"The package grew beyond its limit of {} (Settings > Alerts & Incidents) - nothing was saved",
              formatByteSize(input_.packageLimit)));
    }
    return fail("package_write_failed", u"The package could not be written: " + errorText(written.error()));
  }
  memberHash_.update(span);
  memberBytes_ += span.size();
  return true;
}

bool WholeFileMember::begin(ZipWriter& writer) {
  path_ = packageMemberPath(input_.sourceIndex, wholeFileMemberName(input_.displayName));
  if (auto begun = writer.beginEntry(path_); !begun) {
    return fail("package_write_failed", u"The package could not be written: " + errorText(begun.error()));
  }
  started_ = true;
  return true;
}

// Needs position_ below lengthAtCapture, which step checks. "ab\ncd" with a length of 5 gives
// "ab\n" and then "cd".
bool WholeFileMember::nextLine(std::string& line) {
  line.clear();
  for (;;) {
    if (position_ >= bufferStart_ + buffer_.size()) {
      // Capped at the captured length, so bytes appended to the file beyond it stay out of the
      // member.
      const std::uint64_t want = std::min<std::uint64_t>(kReadBlock, input_.lengthAtCapture - position_);
      buffer_.resize(static_cast<std::size_t>(want));
      bufferStart_ = position_;
      auto got = input_.file->readAt(position_, buffer_);
      // With toItsEnd, an early end is no failure: a read of nothing at byte 900 of 1000 makes 900
      // the length, and what the line holds so far is handed over.
      if (got && *got == 0 && input_.toItsEnd) {
        buffer_.clear();
        input_.lengthAtCapture = position_;
        return true;
      }
      if (!got || *got == 0) return fail("source_unavailable", asciiToUtf16(kTruncated));
      buffer_.resize(static_cast<std::size_t>(*got));
    }
    const auto at = static_cast<std::size_t>(position_ - bufferStart_);
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(at);
    const auto newline = std::find(begin, buffer_.end(), std::uint8_t{'\n'});
    const auto end = newline == buffer_.end() ? buffer_.end() : newline + 1;
    line.append(begin, end);
    position_ += static_cast<std::uint64_t>(end - begin);
    // Without a newline the loop reads on, so a line may span several blocks.
    if (newline != buffer_.end() || position_ >= input_.lengthAtCapture) return true;
  }
}

bool WholeFileMember::step(ZipWriter& writer, const std::atomic<bool>* cancel) {
  if (written_ || failure_) return false;
  if (!started_ && !begin(writer)) return false;
  const auto sliceStart = std::chrono::steady_clock::now();
  const std::uint64_t sliceFrom = position_;
  const std::uint64_t sliceEnd = std::min(position_ + kWholeFileSliceBytes, input_.lengthAtCapture);
  std::string line;
  const bool secretFields = input_.format && mayNameSecretFields(*input_.format, redactor_);
  // The length is looked at again on each turn because nextLine may lower it. Whole lines are
  // taken, so a slice can run past sliceEnd.
  while (position_ < std::min(sliceEnd, input_.lengthAtCapture)) {
    if (cancel != nullptr && cancel->load()) return fail("cancelled", u"Cancelled - no package was saved");
    if (!nextLine(line)) return false;
    if (line.empty()) break;  // an entry read to its end ended here
    sourceHash_.update(line);
    // A byte-order mark at the start is kept as it is, outside the first line's text.
    std::string_view body = line;
    std::string_view prefix;
    if (lines_ == 0 && body.starts_with("\xEF\xBB\xBF")) prefix = body.substr(0, 3), body.remove_prefix(3);
    std::size_t textEnd = body.size();
    // The line ending is kept out of the redaction and put back afterwards: "pw=1\r\n" has 6 bytes
    // and a textEnd of 4.
    if (textEnd > 0 && body[textEnd - 1] == '\n') --textEnd;
    if (textEnd > 0 && body[textEnd - 1] == '\r') --textEnd;
    std::u16string text = utf8ToUtf16(body.substr(0, textEnd));
    std::size_t replaced = redactor_.redactLine(text);
    if (secretFields) replaced += redactSecretFieldValues(text, *input_.format, redactor_);
    ++lines_;
    // An untouched line is written from its original bytes, so the way to UTF-16 and back cannot
    // alter it.
    if (replaced == 0) {
      if (!put(writer, line)) return false;
      continue;
    }
    exact_ = false;
    replacements_ += replaced;
    const std::string stored = std::string(prefix) + utf16ToUtf8(text) + std::string(body.substr(textEnd));
    // Every other line is kept as the file's bytes: the manifest names the lines redaction changed.
    changed_.noteChanged({position_ - line.size(), position_, memberBytes_, stored.size()});
    // Comes after noteChanged, because put moves memberBytes_ on. If nothing changed before, a
    // 20-byte line at 100 stored as 26 bytes is noted as source 100 to 120, stored at 100, length
    // 26.
    if (!put(writer, stored)) return false;
  }
  if (input_.readRate > 0) {
    // At a readRate of 1,000,000, a slice of 500,000 bytes deserves 500 ms; if it took 120 ms,
    // delay_ becomes 380 ms.
    const auto deserved = std::chrono::milliseconds((position_ - sliceFrom) * 1000 / input_.readRate);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sliceStart);
    delay_ = deserved > took ? deserved - took : std::chrono::milliseconds(0);
  }
  if (position_ < input_.lengthAtCapture) return true;
  return finishMember(writer);
}

// Gives false on success too, as no further step is needed; written_ marks that case.
bool WholeFileMember::finishMember(ZipWriter& writer) {
  if (auto ended = writer.endEntry(); !ended) {
    return fail("package_write_failed", u"The package could not be written: " + errorText(ended.error()));
  }
  auto memberDigest = memberHash_.finish();
  auto sourceDigest = sourceHash_.finish();
  if (!memberDigest || !sourceDigest)
    return fail("package_write_failed", u"The package could not be written: SHA-256");
  artifact_.path = path_;
  artifact_.role = u"file";
  artifact_.source = input_.sourceIndex;
  artifact_.bytes = memberBytes_;
  artifact_.sha256 = digestHex(*memberDigest);
  artifact_.sourceEncoding = u"UTF-8";
  artifact_.storedEncoding = u"UTF-8";
  // Set even when nothing was replaced; exactSourceBytes tells whether the stored bytes equal the
  // source's.
  artifact_.redacted = true;
  artifact_.replacements = replacements_;
  artifact_.exactSourceBytes = exact_ && replacements_ == 0;
  artifact_.originalSha256 = digestHex(*sourceDigest);
  // One range spans the whole file, up to a length nextLine may have lowered. The changed spans
  // are moved out, so this must run only once, which written_ ensures.
  range_ = ManifestRange{
      0,  input_.lengthAtCapture,     0, memberBytes_, 0, static_cast<std::uint32_t>(lines_), 0, {},
      {}, std::move(changed_.changed)};
  written_ = true;
  delay_ = std::chrono::milliseconds(0);
  return false;
}

}  // namespace qv
