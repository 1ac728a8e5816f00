#pragma once
// The head orders of an application log's sample lines, tallied line by line, so that a reader of more
// lines of the same sample (the format context after detection) goes on from the lines already read
// rather than reading their heads again. The tally's order of first sightings settles ties.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "formats/families/LayoutLearning.h"

namespace qv {

class AppLogLayoutTally {
 public:
  void addLine(std::u16string_view line);
  void addLines(std::span<const std::u16string_view> lines) {
    for (std::u16string_view line : lines) addLine(line);
  }
  // The order most lines agree on; count 0 when none does or the default reading already fits.
  AppLogLayout layout() const;

  struct Sequence {
    std::array<AppLogTokenKind, kAppLogLayoutTokens> kinds{};
    std::uint8_t count = 0;
    std::size_t lines = 0;

    bool has(AppLogTokenKind kind) const;
    bool beginsWith(const Sequence& prefix) const;
    bool sameKinds(const Sequence& other) const;
  };

 private:
  std::vector<Sequence> seen_;  // in the order first seen
  std::size_t counted_ = 0;     // lines with a timestamp and a level
};

// The tally of the leading lines of one head sample, with the text it was read from: a reader given it
// goes on from it only for that same text, while it is alive (the address is compared, never read).
struct HeadLayoutLines {
  const char16_t* text = nullptr;
  std::size_t size = 0;
  std::size_t lines = 0;  // the sample's first lines, as splitSampleLines cuts them
  AppLogLayoutTally tally;

  bool readFrom(std::u16string_view sample) const { return text == sample.data() && size == sample.size(); }
};

}  // namespace qv
