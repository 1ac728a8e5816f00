#pragma once
// A look at the chunk headers of a saved log, without reading it whole: which chunks are damaged, and
// how many records each held, so that a partial read says what it skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

inline constexpr std::uint64_t kEvtxFileHeaderBytes = 4'096;
inline constexpr std::uint64_t kEvtxChunkBytes = 65'536;

struct EvtxDamagedChunk {
  std::uint32_t index = 0;        // 0-based, in file order
  std::uint32_t recordsLost = 0;  // records whose framing is still whole in the chunk
  bool truncated = false;         // the file ends inside it
  // A chunk cut by the file's end: the records its header counts (none when the header is cut too),
  // and whether its whole records before the cut were read.
  std::optional<std::uint64_t> recordsInHeader;
  bool wholeRecordsRead = false;
};

struct EvtxChunkScan {
  std::uint32_t chunks = 0;  // slots in the file, used or not
  std::vector<EvtxDamagedChunk> damaged;

  // "" when nothing is damaged; else one sentence per damaged chunk, joined by " ".
  std::u16string notice() const;
  // The file's size padded to the end of the chunk its end cuts, when whole records lie before the cut;
  // 0 when there is none.
  std::uint64_t paddedSize() const;
};

// Chunks that hold whole records but lack the chunk signature are damaged; so is a chunk cut by the file's
// end. A file that cannot be read gives an empty scan.
EvtxChunkScan scanEvtxChunks(const std::string& path);

// Records whose signature, size and trailing size copy agree, in one chunk's bytes.
std::uint32_t countEvtxRecordFrames(const unsigned char* data, std::size_t size);

}  // namespace qv
