#pragma once
// The framed messages between the program and its saved-log reader process: a 32-bit type, a 32-bit
// length, then the payload, in the byte order of the machine (both ends are the same executable). The
// reader's answers are outside input: every length and count is checked against the limits below.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class EvtxFrame : std::uint32_t {
  Open = 1,     // u64 padded size, then the path's bytes
  Opened = 2,   // u32 open error code (0: opened), u64 record count, u8 whether the padded copy was read
  Ids = 3,      // no payload: every record's identifier, in batches
  IdBatch = 4,  // u32 first index, then per record u8 read, u64 identifier
  IdsEnd = 5,   // no payload
  Records = 6,  // u32 count, then that many u32 record indices
  Record = 7,   // u32 index, u8 read, u64 identifier, then the event XML's UTF-16 units
};

inline constexpr std::size_t kEvtxFrameHeaderBytes = 8;
// A path, or a request for one batch of records.
inline constexpr std::uint32_t kEvtxMaxRequestBytes = 65'536;
inline constexpr std::uint32_t kEvtxMaxRecordsAsked = 1'024;
inline constexpr std::uint32_t kEvtxMaxIdBatch = 4'096;
inline constexpr std::size_t kEvtxIdEntryBytes = 9;
// One record's event XML; a larger one is reported as unreadable by the reader.
inline constexpr std::uint32_t kEvtxMaxXmlUnits = 4u << 20;
inline constexpr std::size_t kEvtxRecordHeadBytes = 13;
inline constexpr std::uint32_t kEvtxMaxReplyBytes = kEvtxRecordHeadBytes + kEvtxMaxXmlUnits * 2;

// Appends frames to one buffer, written out in one go.
class EvtxFrameWriter {
 public:
  void begin(EvtxFrame type);
  template <typename T>
  void put(T value) {
    const auto at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  void putBytes(const void* data, std::size_t size);
  // Fills in the open frame's length.
  void end();
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
  std::size_t frameStart_ = 0;
};

// Reads the fields of one payload; any read past its end fails, and so does everything after it.
class EvtxPayloadReader {
 public:
  explicit EvtxPayloadReader(std::string_view payload) : rest_(payload) {}
  template <typename T>
  std::optional<T> get() {
    if (failed_ || rest_.size() < sizeof(T)) {
      failed_ = true;
      return std::nullopt;
    }
    T value;
    std::memcpy(&value, rest_.data(), sizeof(T));
    rest_.remove_prefix(sizeof(T));
    return value;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

struct EvtxFrameHead {
  EvtxFrame type = EvtxFrame::Open;
  std::uint32_t length = 0;
};

// The head at the start of `bytes` (at least kEvtxFrameHeaderBytes long); nothing when its type is unknown
// or its length passes `maxLength`.
std::optional<EvtxFrameHead> readEvtxFrameHead(std::string_view bytes, std::uint32_t maxLength);

}  // namespace qv
