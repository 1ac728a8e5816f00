#pragma once
// What screen readers and magnifiers see of a log view: a read-only text made of the rows on screen
// (joined by line feeds), the caret within it, the selection and the place of every character. The
// document itself is never offered whole: it may be far larger than any reader wants.

namespace qv::app {

class CTailView;

// Registers the interface for every log view; once per process, later calls do nothing.
void installTailViewAccessible();

// The caret's offset in the text the interface offers; 0 when the caret is not on screen.
int tailViewCaretOffset(const CTailView& view);

}  // namespace qv::app
