#pragma once
// Archives made by the tests themselves with the archive library's writer (the program only reads).

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileIdentity.h"

namespace qv::test {

struct FixtureEntry {
  std::string name;  // UTF-8
  std::string content;
  bool folder = false;
};

enum class Filter { None, Gzip, Zstd, Xz, Bzip2, Lz4 };
enum class Format { Raw, Zip, Tar, SevenZip };

inline void addFilter(archive* writer, Filter filter) {
  switch (filter) {
    case Filter::None:
      break;
    case Filter::Gzip:
      archive_write_add_filter_gzip(writer);
      break;
    case Filter::Zstd:
      archive_write_add_filter_zstd(writer);
      break;
    case Filter::Xz:
      archive_write_add_filter_xz(writer);
      break;
    case Filter::Bzip2:
      archive_write_add_filter_bzip2(writer);
      break;
    case Filter::Lz4:
      archive_write_add_filter_lz4(writer);
      break;
  }
}

inline void setFormat(archive* writer, Format format) {
  switch (format) {
    case Format::Raw:
      archive_write_set_format_raw(writer);
      break;
    case Format::Zip:
      archive_write_set_format_zip(writer);
      break;
    case Format::Tar:
      archive_write_set_format_pax_restricted(writer);
      break;
    case Format::SevenZip:
      archive_write_set_format_7zip(writer);
      break;
  }
}

// `passphrase` makes a ZIP whose entries are encrypted (traditional PKWARE encryption).
inline void writeArchive(const std::string& path, Format format, Filter filter,
                         const std::vector<FixtureEntry>& entries, const char* passphrase = nullptr) {
  // The writer converts names through the thread's locale, as the reader does.
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  locale_t previous = ::uselocale(utf8);
  archive* writer = archive_write_new();
  setFormat(writer, format);
  addFilter(writer, filter);
  // Names are UTF-8 and say so, as zip tools write them; without the flag readers take them as CP437.
  if (format == Format::Zip) archive_write_set_options(writer, "zip:hdrcharset=UTF-8");
  // A deflate stream per empty entry costs more than everything else in archives of 100,000 entries.
  const bool allEmpty =
      std::all_of(entries.begin(), entries.end(), [](const FixtureEntry& e) { return e.content.empty(); });
  if (format == Format::Zip && allEmpty && passphrase == nullptr) {
    archive_write_set_options(writer, "zip:compression=store");
  }
  if (passphrase != nullptr) {
    ASSERT_EQ(archive_write_set_options(writer, "zip:encryption=zipcrypt"), ARCHIVE_OK)
        << archive_error_string(writer);
    archive_write_set_passphrase(writer, passphrase);
  }
  ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK) << archive_error_string(writer);
  for (const auto& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, item.name.c_str());
    archive_entry_set_filetype(entry, item.folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, item.folder ? 0755 : 0644);
    archive_entry_set_mtime(entry, 1'700'000'000, 0);
    if (!item.folder) {
      archive_entry_set_size(entry, static_cast<std::int64_t>(item.content.size()));
    }
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
    if (!item.content.empty()) archive_write_data(writer, item.content.data(), item.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  ::uselocale(previous);
}

inline void writeCompressed(const std::string& path, Filter filter, const std::string& content) {
  writeArchive(path, Format::Raw, filter, {{"data", content}});
}

// The reference a search or listing would make, with the archive's identity when `withIdentity`.
inline CompressedMemberRef memberOf(const std::string& path, const std::string& entry = {},
                                    bool withIdentity = false) {
  CompressedMemberRef member;
  member.archivePath = utf8ToUtf16(path);
  member.kind = archiveKindOfName(member.archivePath);
  member.entry = utf8ToUtf16(entry);
  if (withIdentity) member.identity = fileIdentityOf(member.archivePath).identity;
  return member;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A gzip log of `text` cut at half its compressed bytes, as a copy that stopped short leaves it.
inline void writeCutGzip(const std::string& path, const std::string& text) {
  const std::string whole = path + ".whole";
  writeCompressed(whole, Filter::Gzip, text);
  const std::string compressed = readFile(whole);
  std::remove(whole.c_str());
  writeFile(path, compressed.substr(0, compressed.size() / 2));
}

// Numbered text lines: every line differs, so a wrong offset shows.
inline std::string numberedLines(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text +=
        "2026-12-14 11:40:" + std::to_string(i % 60) + " INFO line " + std::to_string(i) + " of the log\n";
  }
  text.resize(bytes);
  return text;
}

}  // namespace qv::test
