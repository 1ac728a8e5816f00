#pragma once
// What one log view keeps of its place in a document: the top, the caret and the selection, following or
// paused, and the display options its rows are built with. The navigator and the caret model change it;
// the workspace saves it with the view.

#include <cstdint>

namespace qv {

struct TabView {
  std::uint32_t viewId = 0;
  std::uint32_t documentId = 0;

  // The first shown line (a byte offset) and, with word wrap, the first shown row inside it.
  std::uint64_t top = 0;
  bool topValid = false;
  std::uint32_t topRow = 0;
  std::uint32_t hScroll = 0;  // first shown display column without word wrap

  // A paused view stays where it is while the document grows; `pausedAt` is the data end when it paused.
  bool paused = false;
  std::uint64_t pausedAt = 0;

  bool showLineNumbers = true;
  bool showObservationTime = false;
  bool wrap = false;
  std::uint32_t wrapColumns = 0;
  std::uint32_t tabWidth = 4;
  std::uint8_t cjkColumns = 2;
  std::uint8_t emojiColumns = 2;

  // The selection is the range between caret and anchor; none when they are equal.
  std::uint64_t caret = 0;
  std::uint64_t anchor = 0;
  bool caretAtEnd = false;     // at the end of the last line's text: a live view keeps following with it
  bool caretAffinity = false;  // at the end of a wrapped row rather than the start of the next
  std::int32_t goalColumn = 0;
  bool goalColumnKnown = false;
  bool realignCaret = false;  // move caret and anchor to the start of the caret's line once

  std::uint64_t revealStart = 0;
  std::uint64_t revealEnd = 0;
  bool revealRequested = false;

  std::uint64_t searchStart = 0;
  std::uint64_t searchEnd = 0;
  bool searchShown = false;

  std::uint64_t markStart = 0;
  std::uint64_t markEnd = 0;
  std::uint8_t markKind = 0;
  bool markShown = false;

  // Columns of a wide East Asian character (low byte) and of an emoji (next byte).
  std::uint16_t characterWidths() const {
    return static_cast<std::uint16_t>(cjkColumns | (emojiColumns << 8));
  }
  bool wraps() const { return wrap && wrapColumns > 0; }
};

}  // namespace qv
