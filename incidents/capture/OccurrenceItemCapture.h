#pragma once
// What a capture keeps of one evidence item while it runs: its lines before and after the trigger, its
// problems and where it reads. Shared by the capture's source files only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Error.h"
#include "incidents/capture/OccurrenceCapture.h"
#include "incidents/capture/RecordFileReader.h"

namespace qv {

struct OccurrenceCapture::ItemCapture {
  std::size_t index = 0;  // into the occurrence's items
  CaptureItem request;
  bool sameFileAsTrigger = false;
  std::uint64_t bytes = 0;
  std::vector<std::string> beforeLines;
  std::vector<std::string> afterLines;
  std::vector<std::u16string> problems;
  std::u16string unavailableReason;
  std::u16string error;
  bool done = false;
  std::int64_t windowEnd = 0;
  std::int64_t deadline = 0;
  std::uint32_t records = 0;
  std::unique_ptr<RecordFileReader> reader;
  // `reader` reads the copy a copy-and-truncate left of the file at `path`.
  bool readsCopy = false;
  std::u16string path;
  std::uint64_t position = 0;
  std::uint32_t afterCount = 0;
  bool windowPassed = false;
  std::uint32_t generation = 1;
  bool resumedCapturing = false;
  bool limited = false;
  std::uint32_t samples = 0;
  std::uint32_t events = 0;
};

// Helpers the capture's source files share.
std::u16string capturePlural(std::uint64_t count);
std::u16string localTimeOfDay(std::int64_t now);
// Whether a read failed because the file shrank under the reader (a copy-and-truncate, mostly).
bool shrankUnder(const Error& error, RecordFileReader& reader);
std::u16string captureFileNameOf(std::u16string_view path);

}  // namespace qv
