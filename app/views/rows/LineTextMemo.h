#pragma once
// The decoded, tab-expanded and coloured text of the short lines the last frame showed. A caret move or a
// repaint builds the same page again; its lines are taken from here instead of being read, decoded and
// coloured once more. A line is taken only when everything its text came from is what it was then: its
// bytes' place and the document's generation, the encoding, the format object itself (not merely one at
// the same address), the tab width and the colouring state the line starts in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/colouring/MarkupLineColouring.h"
#include "formats/colouring/StyleSpan.h"
#include "sources/text/TextEncoding.h"

namespace qv {
struct FormatContext;
}

namespace qv::app {

class LineTextMemo {
 public:
  // Where a line's text came from, its format's owner aside.
  struct Key {
    std::uint64_t start = 0;
    std::uint64_t contentEnd = 0;
    std::uint64_t nextStart = 0;
    std::uint64_t generation = 0;
    const FormatContext* format = nullptr;
    TextEncoding encoding;
    std::uint32_t tabWidth = 0;
    MarkupState markupBefore;

    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Text {
    std::u16string text;
    std::vector<std::uint32_t> offsets;
    std::u16string display;
    std::vector<std::uint32_t> columns;
    std::vector<StyleSpan> styles;
    MarkupState markupAfter;
  };

  // The lines kept since the last call become the ones found; those kept from now on are the next.
  void startFrame();
  // The text kept for a line with this key and format owner in the last frame, or null; it may be moved
  // to keep() for the next frame. Lines are asked for in order.
  Text* find(const Key& key, const std::weak_ptr<const FormatContext>& formatOwner);
  void keep(Key key, std::weak_ptr<const FormatContext> formatOwner, Text text);

 private:
  struct Entry {
    Key key;
    std::weak_ptr<const FormatContext> formatOwner;
    Text text;
  };
  static bool same(const Entry& kept, const Key& key, const std::weak_ptr<const FormatContext>& formatOwner);

  std::vector<Entry> last_;
  std::vector<Entry> next_;
  std::size_t cursor_ = 0;
};

}  // namespace qv::app
