/*
 * Renders file hash results as a checksum list, CSV, JSON or a tab-separated table.
 * writeHashExport picks one of the first three, builds the whole text in UTF-16 and hands it to
 * the sink as UTF-8 in a single write; the table is returned to its caller as text. The formats
 * share the helpers for detail, size and line flattening, but each has its own rule for what to
 * show when a file was not hashed to completion. The digest of a file that changed while being
 * read is shown only in JSON, under a separate name.
 */
#include "evidence/filehash/FileHashExport.h"

#include "core/base/Format.h"
#include "core/export/ExportSink.h"
#include "core/ids/Identifier.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"

namespace qv {

namespace {

// Keeps one result on one line and in its own columns where the format has no quoting. Each
// character is replaced singly, so a CR LF pair becomes two spaces.
std::u16string flattened(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  return text;
}

// For a changed file the change text wins, and an errorMessage it may also carry is left out; the
// JSON writes both.
std::u16string detailOf(const FileHashResult& result) {
  return result.status == FileHashStatus::changed ? result.changeText() : result.errorMessage;
}

// A completed result shows the size taken before hashing, any other the size taken after, which
// may be unset; callers check that the identity is known first.
std::uint64_t shownSize(const FileHashResult& result) {
  return result.status == FileHashStatus::completed ? result.sizeBefore : result.sizeAfter;
}

// Quoted when it holds a separator or a quote; a value a spreadsheet would read as a formula is
// defused with a leading "'".
std::u16string csvField(std::u16string value, bool text) {
  // The prefix goes in before the quoting test, so it ends up inside the quotes: =a,b becomes
  // "'=a,b".
  if (text && !value.empty() &&
      (value[0] == u'\t' || value[0] == u'\r' || value[0] == u'+' || value[0] == u'-' || value[0] == u'=' ||
       value[0] == u'@'))
    value.insert(0, 1, u'\'');
  // The semicolon counts as a separator too, because spreadsheets in some locales split on it.
  if (value.find_first_of(u",;\"\r\n") == std::u16string::npos) return value;
  std::u16string quoted = u"\"";
  for (const char16_t c : value) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  return quoted + u"\"";
}

std::u16string csvTime(std::int64_t ticks) {
  if (ticks <= 0) return {};
  const std::u16string iso = formatTicksIso(ticks);  // "2024-05-01T10:00:00.1234567Z"
  // Cuts by fixed positions, so it relies on the layout above: the date is the first 10
  // characters, the time the 8 after the T. That example becomes "2024-05-01 10:00:00 +00:00", the
  // fraction dropped, not rounded.
  return iso.substr(0, 10) + u" " + iso.substr(11, 8) + u" +00:00";
}

std::u16string listText(std::span<const FileHashResult> results, const HashExportContext& context) {
  std::u16string text = format(u"# SHA-256 of {} file(s) - Varnek {} - {}\r\n", results.size(),
                               context.productVersion, formatTicksIso(context.exportedAt));
  for (const FileHashResult& result : results) {
    if (result.status == FileHashStatus::completed) {
      // The layout of sha256sum in binary mode, hash then " *" then path. Results without a valid
      // hash go on "#" lines instead, which that tool skips as comments.
      text += result.sha256Hex() + u" *" + flattened(result.path) + u"\r\n";
      continue;
    }
    const std::u16string detail = flattened(detailOf(result));
    text += format(u"# {}: {}{}\r\n", flattened(result.path), fileHashStatusText(result.status),
                   detail.empty() ? std::u16string() : u" - " + detail);
  }
  return text;
}

std::u16string csvText(std::span<const FileHashResult> results) {
  // The leading byte order mark lets a spreadsheet recognise UTF-8. The column names must stay in
  // the same order as the fields array below.
  std::u16string text =
      u"\uFEFFFile,Path,Algorithm,SHA-256,Size,Bytes hashed,Status,Detail,Started,Finished,File identity\r\n";
  for (const FileHashResult& result : results) {
    // Without an identity the size and identity cells stay empty, so an unread size is not shown
    // as 0.
    const bool known = result.identityBefore != FileIdentity{};
    const std::u16string fields[] = {
        csvField(fileNameOf(result.path), true),
        csvField(result.path, true),
        u"SHA-256",
        result.status == FileHashStatus::completed ? result.sha256Hex() : std::u16string(),
        known ? format(u"{}", shownSize(result)) : std::u16string(),
        format(u"{}", result.bytesHashed),
        csvField(std::u16string(fileHashStatusText(result.status)), true),
        csvField(detailOf(result), true),
        csvTime(result.startedAt),
        csvTime(result.finishedAt),
        known ? formatId(result.identityBefore) : std::u16string(),
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) text += (i == 0 ? u"" : u",") + fields[i];
    text += u"\r\n";
  }
  return text;
}

std::u16string jsonText(std::span<const FileHashResult> results, const HashExportContext& context) {
  JsonWriter w;
  w.text = u"{";
  w.member(u"kind", u"varnek.fileHashes");
  w.numberMember(u"schemaVersion", 1);
  w.member(u"productVersion", context.productVersion);
  w.memberIfNotEmpty(u"productCommit", context.productCommit);
  w.timeMember(u"exportedAt", context.exportedAt);
  w.member(u"algorithm", u"SHA-256");
  w.member(u"hashScope", u"physicalFile");
  w.key(u"files");
  w.text += u"[";
  // The elements are finished objects appended as raw text, so the commas between them are placed
  // here and not by the writer. With no results the array is still closed properly.
  for (std::size_t i = 0; i < results.size(); ++i)
    w.text += std::u16string(i == 0 ? u"\r\n  " : u",\r\n  ") + fileHashResultJson(results[i]);
  w.text += u"\r\n]}\r\n";
  return w.text;
}

}  // namespace

// Gives one object with no line break after it, so jsonText can place it in its array.
std::u16string fileHashResultJson(const FileHashResult& result) {
  JsonWriter w;
  w.text = u"{";
  w.member(u"path", result.path);
  w.member(u"name", fileNameOf(result.path));
  w.member(u"status", fileHashStatusName(result.status));
  w.member(u"algorithm", u"SHA-256");
  w.member(u"hashScope", u"physicalFile");
  if (result.status == FileHashStatus::completed) w.member(u"sha256", result.sha256Hex());
  // The digest covers the bytes read, which may match no single state of the file, so it gets
  // another name and is not mistaken for the file's hash.
  if (result.status == FileHashStatus::changed) w.member(u"sha256OfBytesRead", result.sha256Hex());
  if (result.status != FileHashStatus::denied) {
    w.numberMember(u"bytesHashed", result.bytesHashed);
    // Looks at fileId alone, where csvText compares the whole identity.
    if (result.identityBefore.fileId != FileIdBytes{}) {
      w.member(u"fileIdentity", formatId(result.identityBefore));
      w.numberMember(u"size", shownSize(result));
      w.timeMember(u"lastWriteTime", result.lastWriteBefore);
    }
    w.timeMember(u"startedAt", result.startedAt);
    w.timeMember(u"finishedAt", result.finishedAt);
    // Times are in 100 ns ticks, so 25,000 ticks give 2 ms, rounded down. The order check keeps a
    // missing or earlier finish from wrapping to a huge unsigned number.
    if (result.startedAt != 0 && result.finishedAt >= result.startedAt)
      w.numberMember(u"durationMs",
                     static_cast<std::uint64_t>(result.finishedAt - result.startedAt) / 10'000);
  }
  if (result.status == FileHashStatus::changed) {
    w.key(u"change");
    w.text += u"{";
    // The brace is written by hand, so the writer must be told that the next member is the first
    // and takes no comma; setting it back to false after the closing brace gives the next outer
    // member its comma.
    w.first = true;
    w.member(u"summary", result.changeText());
    w.numberMember(u"sizeBefore", result.sizeBefore);
    w.numberMember(u"sizeAfter", result.sizeAfter);
    w.timeMember(u"lastWriteBefore", result.lastWriteBefore);
    w.timeMember(u"lastWriteAfter", result.lastWriteAfter);
    w.boolMemberText(u"identityChanged", result.identityAfter != result.identityBefore);
    w.boolMemberText(u"replacedAtPath", result.replacedAtPath);
    w.text += u"}";
    w.first = false;
  }
  // Depends on the message and not on the status, so a changed or denied result can carry an error
  // object as well.
  if (!result.errorMessage.empty()) {
    w.key(u"error");
    w.text += u"{";
    w.first = true;
    w.memberIfNotEmpty(u"category", utf8ToUtf16(result.errorCategory));
    w.member(u"message", result.errorMessage);
    w.text += u"}";
    w.first = false;
  }
  return w.text + u"}";
}

Status writeHashExport(std::span<const FileHashResult> results, HashExportFormat exportFormat,
                       const HashExportContext& context, ExportSink& sink) {
  // A format other than csv or json falls through to the list.
  const std::u16string text = exportFormat == HashExportFormat::csv    ? csvText(results)
                              : exportFormat == HashExportFormat::json ? jsonText(results, context)
                                                                       : listText(results, context);
  return sink.write(utf16ToUtf8(text));
}

std::u16string hashResultsTableText(std::span<const FileHashResult> results) {
  std::u16string text = u"File\tSHA-256\tSize\tStatus\tPath\r\n";
  for (const FileHashResult& result : results) {
    // Unlike the CSV, this always shows a number: when sizeAfter is 0 it falls back to
    // expectedSize.
    const std::uint64_t size = result.status == FileHashStatus::completed ? result.sizeBefore
                               : result.sizeAfter != 0                    ? result.sizeAfter
                                                                          : result.expectedSize;
    std::u16string status(fileHashStatusText(result.status));
    if (const std::u16string detail = detailOf(result); !detail.empty()) status += u": " + detail;
    // The status is flattened after the detail is joined to it, so a line break in an error
    // message cannot split the row.
    text += flattened(fileNameOf(result.path)) + u"\t" +
            (result.status == FileHashStatus::completed ? result.sha256Hex() : std::u16string()) + u"\t" +
            format(u"{}", size) + u"\t" + flattened(status) + u"\t" + flattened(result.path) + u"\r\n";
  }
  return text;
}

}  // namespace qv
