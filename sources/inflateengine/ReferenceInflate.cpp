/*
 * Decodes raw DEFLATE bit by bit into a sliding window and turns each way a stream can be
 * malformed into its own error text. Input bytes go through a 64-bit accumulator, symbols are
 * decoded from it by canonical Huffman tables, and literals and matches are appended to the
 * window, whose older part is handed to the consumer whenever it fills. Later matches copy from
 * that same window, so its newest 32 KiB must outlive every hand-over. Helpers report running out
 * of input as a plain false or a sentinel, and the block decoders then ask endError whether the
 * reader failed or the data just stopped.
 */
#include "sources/inflateengine/ReferenceInflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "sources/inflateengine/DeflateTables.h"

namespace qv {
namespace {

using namespace deflate;

constexpr std::size_t kInputBytes = 65536;
constexpr std::size_t kWindowFlushAt = 131072;
constexpr std::size_t kWindowKeep = 32768;
constexpr int kFastBits = 9;

// Sentinels of decodeSymbol: -1 the data ended, -2 no code matches.
constexpr int kEnded = -1;
constexpr int kNoCode = -2;

constexpr const char* kBlockType3 = "inflate: block type 3";
constexpr const char* kStoredLength = "inflate: a stored block's length check";
constexpr const char* kTooManyCodes = "inflate: too many codes";
constexpr const char* kBadCodeLengthCode = "inflate: an invalid code-length code";
constexpr const char* kRepeatFirst = "inflate: a repeat with nothing before it";
constexpr const char* kTooManyLengths = "inflate: too many code lengths";
constexpr const char* kBadCodeLength = "inflate: an invalid code length";
constexpr const char* kNoEndOfBlock = "inflate: no end-of-block code";
constexpr const char* kOverSubscribed = "inflate: an over-subscribed code";
constexpr const char* kBadLiteral = "inflate: an invalid literal / length code";
constexpr const char* kBadLength = "inflate: an invalid length code";
constexpr const char* kBadDistance = "inflate: an invalid distance code";
constexpr const char* kTooFarBack = "inflate: a distance before the start of the output";

// Canonical decoding table: counts per length and symbols in code order, plus a one-lookup table for
// every code of up to 9 bits (entry: symbol << 4 | length; 0 when no short code has those bits).
struct HuffmanTable {
  // count and symbols decode a code of any length; fast only shortens the common case. An entry is
  // never 0 for a real code, since its low four bits hold a length of at least 1.
  std::array<std::uint16_t, kMaxCodeBits + 1> count{};
  std::array<std::uint16_t, 288> symbols{};
  std::array<std::uint16_t, 1u << kFastBits> fast{};
  int longest = 0;  // no code is longer: bits beyond it cannot complete one
};

// False when the lengths over-subscribe the code space; an incomplete code is accepted.
bool buildTable(HuffmanTable& table, std::span<const std::uint8_t> lengths) {
  table.count.fill(0);
  table.fast.fill(0);
  for (const std::uint8_t length : lengths) ++table.count[length];
  table.count[0] = 0;
  int left = 1;
  table.longest = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    // left is the number of codes of this length still free: each free prefix splits in two, then
    // this length takes its share. In the example it goes 2, 3, 1, 0; below zero, two codes would
    // have to share bits.
    left = left * 2 - table.count[static_cast<std::size_t>(bits)];
    if (left < 0) return false;
    if (table.count[static_cast<std::size_t>(bits)] != 0) table.longest = bits;
  }
  std::array<std::uint16_t, kMaxCodeBits + 2> offset{};
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    offset[static_cast<std::size_t>(bits + 1)] = static_cast<std::uint16_t>(
        offset[static_cast<std::size_t>(bits)] + table.count[static_cast<std::size_t>(bits)]);
  }
  // Symbols of equal length go in ascending order, as canonical codes are assigned. A reused table
  // may keep old symbols past the last one written, but the counts never lead there.
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0) table.symbols[offset[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
  }
  // Walk the canonical codes in order, filling the fast entries of the short ones.
  std::uint32_t code = 0;
  std::size_t index = 0;
  for (int bits = 1; bits <= kFastBits; ++bits) {
    for (int n = 0; n < table.count[static_cast<std::size_t>(bits)]; ++n, ++code, ++index) {
      std::uint32_t reversed = 0;
      // Codes are sent highest bit first while the accumulator has the next bit lowest, so the
      // index is the code reversed. The bits above it belong to whatever follows, so every value
      // of them gets the same entry: a 3-bit code fills 64 of the 512.
      for (int bit = 0; bit < bits; ++bit) reversed |= ((code >> bit) & 1u) << (bits - 1 - bit);
      const auto entry = static_cast<std::uint16_t>((table.symbols[index] << 4) | bits);
      for (std::uint32_t fill = reversed; fill < (1u << kFastBits); fill += 1u << bits)
        table.fast[fill] = entry;
    }
    code <<= 1;
  }
  return true;
}

struct FixedTables {
  HuffmanTable literal;
  HuffmanTable distance;
  FixedTables() {
    std::array<std::uint8_t, 288> lengths{};
    // All 288 symbols get a code, since the lengths of 286 and 287 shape the others' codes;
    // codedBlock refuses those two when they turn up.
    for (std::size_t i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    buildTable(literal, lengths);
    std::array<std::uint8_t, 30> distances{};
    // Thirty of the 32 five-bit codes are assigned; the last two match nothing, so decodeSymbol
    // gives kNoCode for them.
    distances.fill(5);
    buildTable(distance, distances);
  }
};

const FixedTables& fixedTables() {
  static const FixedTables tables;  // built once, thread-safe by the language
  return tables;
}

class Inflater {
 public:
  Inflater(const InflateReader& reader, const InflateConsumer& consumer, std::uint64_t limit)
      : reader_(reader), consumer_(consumer), limit_(limit), input_(kInputBytes) {
    // The window is below the flush mark before each append, and one append adds at most a longest
    // match, so it does not reallocate while decoding.
    window_.reserve(kWindowFlushAt + kMaxMatch);
  }

  Result<InflateCounts> run() {
    for (bool final = false; !final;) {
      if (!need(3)) return endError();
      final = take(1) != 0;
      const auto type = take(2);
      Status block = ok();
      if (type == 0) {
        block = storedBlock();
      } else if (type == 1) {
        block = codedBlock(fixedTables().literal, fixedTables().distance);
      } else if (type == 2) {
        block = dynamicBlock();
      } else {
        return makeError(ErrorKind::InvalidData, kBlockType3);
      }
      if (!block) return block.error();
    }
    // Output short of the flush mark reaches the consumer only here. A stream that fails earlier
    // returns its error without handing over what the window still holds.
    if (auto flushed = flushWindow(window_.size()); !flushed) return flushed.error();
    // Whole bytes left in the accumulator were read ahead and lie past the final block. With 13
    // bits left, one byte is given back, and the other 5 bits are the unused end of the stream's
    // last byte.
    return InflateCounts{taken_ - static_cast<std::uint64_t>(bitCount_ / 8), produced_};
  }

 private:
  // Tops the accumulator up to at least `bits` bits (at most 57 are ever asked); false at the end.
  bool need(int bits) {
    // Bytes go in above the bits already held. With fewer than 57 bits held the shift is at most
    // 56, so the new byte still fits in 64 bits.
    while (bitCount_ < bits) {
      if (position_ == filled_ && !refill()) return false;
      bits_ |= std::uint64_t{input_[position_++]} << bitCount_;
      bitCount_ += 8;
      ++taken_;
    }
    return true;
  }

  // Called only once the whole input buffer has been used, so overwriting it loses nothing. After
  // an end or an error the reader is not called again.
  bool refill() {
    if (ended_) return false;
    auto got = reader_(std::span(input_));
    if (!got) {
      // need can only say false, so the reader's Error is kept here for endError to return
      // unchanged. It surfaces only if decoding needs more bits than are held.
      readerError_ = got.error();
      ended_ = true;
      return false;
    }
    filled_ = std::min<std::size_t>(*got, input_.size());
    position_ = 0;
    if (filled_ == 0) ended_ = true;
    return filled_ != 0;
  }

  std::uint32_t take(int bits) {
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << bits) - 1));
    bits_ >>= bits;
    bitCount_ -= bits;
    return value;
  }

  Error endError() const {
    return readerError_ ? *readerError_ : makeError(ErrorKind::InvalidData, kInflateEndsEarly);
  }

  // A symbol, kEnded or kNoCode.
  int decodeSymbol(const HuffmanTable& table) {
    need(kFastBits);  // near the end fewer bits may be there; the checks below use what is
    const std::uint16_t entry = table.fast[bits_ & ((1u << kFastBits) - 1)];
    // The index may include zeros standing in for bits beyond the end, so an entry counts only if
    // its whole code is really there.
    if (entry != 0 && (entry & 15) <= bitCount_) {
      take(entry & 15);
      return entry >> 4;
    }
    int code = 0;
    int first = 0;
    int index = 0;
    // Reads bit by bit: first is the lowest code of the current length and index the place of its
    // symbol. In buildTable's example, the bits 0, 1, 1 reach length 3 with code 3, first 2 and
    // index 1, which gives symbols[2], symbol 1. A table without codes yields kNoCode at once.
    for (int bits = 1; bits <= table.longest; ++bits) {
      if (bitCount_ < bits && !need(bits)) return kEnded;
      code |= static_cast<int>((bits_ >> (bits - 1)) & 1u);
      const int count = table.count[static_cast<std::size_t>(bits)];
      if (code - count < first) {
        take(bits);
        return table.symbols[static_cast<std::size_t>(index + (code - first))];
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return kNoCode;
  }

  Status storedBlock() {
    // Stored data starts on a byte boundary. Bytes enter the accumulator whole, so the remainder
    // by 8 is what is left of the current byte; bytes read ahead stay for the length fields.
    take(bitCount_ % 8);
    if (!need(32)) return endError();
    const std::uint32_t length = take(16);
    if ((take(16) ^ 0xFFFFu) != length) return makeError(ErrorKind::InvalidData, kStoredLength);
    for (std::uint32_t i = 0; i < length; ++i) {
      if (!need(8)) return endError();
      if (auto put = literal(static_cast<std::uint8_t>(take(8))); !put) return put;
    }
    return ok();
  }

  Status dynamicBlock() {
    if (!need(14)) return endError();
    const int hlit = static_cast<int>(take(5)) + 257;
    const int hdist = static_cast<int>(take(5)) + 1;
    const int hclen = static_cast<int>(take(4)) + 4;
    if (hlit > kLiteralLengthCodes || hdist > kDistanceCodes)
      return makeError(ErrorKind::InvalidData, kTooManyCodes);
    // Lengths not sent stay 0, meaning the symbol has no code.
    std::array<std::uint8_t, kCodeLengthCodes> runLengths{};
    for (int i = 0; i < hclen; ++i) {
      if (!need(3)) return endError();
      runLengths[kCodeLengthOrder[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(take(3));
    }
    if (!buildTable(runTable_, runLengths)) return makeError(ErrorKind::InvalidData, kBadCodeLengthCode);

    // Both alphabets' lengths form one sequence, so a repeat may run from the literal lengths into
    // the distance lengths. They are split only after all have been read.
    std::array<std::uint8_t, kLiteralLengthCodes + kDistanceCodes> lengths{};
    const int total = hlit + hdist;
    for (int at = 0; at < total;) {
      const int symbol = decodeSymbol(runTable_);
      if (symbol == kEnded) return endError();
      if (symbol == kNoCode) return makeError(ErrorKind::InvalidData, kBadCodeLength);
      if (symbol < 16) {
        lengths[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t value = 0;
      int repeat = 0;
      if (symbol == 16) {
        if (at == 0) return makeError(ErrorKind::InvalidData, kRepeatFirst);
        if (!need(2)) return endError();
        value = lengths[static_cast<std::size_t>(at - 1)];
        repeat = 3 + static_cast<int>(take(2));
      } else if (symbol == 17) {
        if (!need(3)) return endError();
        repeat = 3 + static_cast<int>(take(3));
      } else {
        if (!need(7)) return endError();
        repeat = 11 + static_cast<int>(take(7));
      }
      // Checked before writing, so a repeat that overshoots the announced total is refused and
      // none of it is stored.
      if (at + repeat > total) return makeError(ErrorKind::InvalidData, kTooManyLengths);
      while (repeat-- > 0) lengths[static_cast<std::size_t>(at++)] = value;
    }
    if (lengths[kEndOfBlock] == 0) return makeError(ErrorKind::InvalidData, kNoEndOfBlock);
    const auto all = std::span(lengths);
    // Distance lengths may all be 0 in a block of literals alone. A match in such a block then
    // fails in codedBlock as a bad distance.
    if (!buildTable(literalTable_, all.first(static_cast<std::size_t>(hlit))) ||
        !buildTable(distanceTable_,
                    all.subspan(static_cast<std::size_t>(hlit), static_cast<std::size_t>(hdist)))) {
      return makeError(ErrorKind::InvalidData, kOverSubscribed);
    }
    return codedBlock(literalTable_, distanceTable_);
  }

  Status codedBlock(const HuffmanTable& literals, const HuffmanTable& distances) {
    for (;;) {
      const int symbol = decodeSymbol(literals);
      if (symbol == kEnded) return endError();
      if (symbol == kNoCode) return makeError(ErrorKind::InvalidData, kBadLiteral);
      if (symbol < 256) {
        if (auto put = literal(static_cast<std::uint8_t>(symbol)); !put) return put;
        continue;
      }
      if (symbol == kEndOfBlock) return ok();
      // This must come before the table lookups below, as the fixed code can deliver 286 and 287.
      if (symbol > 285) return makeError(ErrorKind::InvalidData, kBadLength);
      const auto lengthCode = static_cast<std::size_t>(symbol - 257);
      if (!need(kLengthExtra[lengthCode])) return endError();
      const int length = kLengthBase[lengthCode] + static_cast<int>(take(kLengthExtra[lengthCode]));
      const int distanceSymbol = decodeSymbol(distances);
      if (distanceSymbol == kEnded) return endError();
      // Below zero here means kNoCode, as kEnded was returned above.
      if (distanceSymbol < 0 || distanceSymbol >= kDistanceCodes)
        return makeError(ErrorKind::InvalidData, kBadDistance);
      const auto distanceCode = static_cast<std::size_t>(distanceSymbol);
      if (!need(kDistanceExtra[distanceCode])) return endError();
      const int distance = kDistanceBase[distanceCode] + static_cast<int>(take(kDistanceExtra[distanceCode]));
      if (auto copied = copy(length, distance); !copied) return copied;
    }
  }

  Status literal(std::uint8_t byte) {
    if (produced_ >= limit_) return makeError(ErrorKind::LimitExceeded, kInflateTooMuchOutput);
    window_.push_back(byte);
    ++produced_;
    return window_.size() >= kWindowFlushAt ? slideWindow() : ok();
  }

  Status copy(int length, int distance) {
    // Once the window has slid it holds at least 32 KiB, as far as DEFLATE can reach, so this can
    // fail only near the start of the output.
    if (static_cast<std::size_t>(distance) > window_.size())
      return makeError(ErrorKind::InvalidData, kTooFarBack);
    // A match that would cross the limit is refused whole, so produced_ never exceeds limit_.
    if (produced_ + static_cast<std::uint64_t>(length) > limit_) {
      return makeError(ErrorKind::LimitExceeded, kInflateTooMuchOutput);
    }
    const std::size_t from = window_.size() - static_cast<std::size_t>(distance);
    const std::size_t at = window_.size();
    window_.resize(at + static_cast<std::size_t>(length));
    // Taken after the resize, which could move the storage.
    std::uint8_t* data = window_.data();
    if (distance >= length) {
      std::memcpy(data + at, data + from, static_cast<std::size_t>(length));
    } else {
      // Overlapping: each byte may be one this copy just wrote, so the pattern repeats.
      for (int i = 0; i < length; ++i)
        data[at + static_cast<std::size_t>(i)] = data[from + static_cast<std::size_t>(i)];
    }
    produced_ += static_cast<std::uint64_t>(length);
    return window_.size() >= kWindowFlushAt ? slideWindow() : ok();
  }

  // At 131072 bytes, the first 98304 are handed over and the last 32768 move to the front. The
  // consumer must see them before the move overwrites them.
  Status slideWindow() {
    const std::size_t handOver = window_.size() - kWindowKeep;
    if (auto flushed = flushWindow(handOver); !flushed) return flushed;
    std::memmove(window_.data(), window_.data() + handOver, kWindowKeep);
    window_.resize(kWindowKeep);
    return ok();
  }

  Status flushWindow(std::size_t bytes) {
    if (bytes == 0) return ok();
    return consumer_(std::span<const std::uint8_t>(window_.data(), bytes));
  }

  const InflateReader& reader_;
  const InflateConsumer& consumer_;
  const std::uint64_t limit_;
  std::vector<std::uint8_t> input_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  std::uint64_t bits_ = 0;
  int bitCount_ = 0;
  // Counts bytes moved into the accumulator, not bytes the reader delivered, which may be many
  // more.
  std::uint64_t taken_ = 0;
  bool ended_ = false;
  std::optional<Error> readerError_;
  std::vector<std::uint8_t> window_;
  std::uint64_t produced_ = 0;
  HuffmanTable runTable_;
  HuffmanTable literalTable_;
  HuffmanTable distanceTable_;
};

}  // namespace

Result<InflateCounts> inflateStreamByReference(const InflateReader& reader, const InflateConsumer& consumer,
                                               std::uint64_t outputLimit) {
  Inflater inflater(reader, consumer, outputLimit);
  return inflater.run();
}

}  // namespace qv
