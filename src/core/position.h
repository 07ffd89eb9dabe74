#pragma once

#include <cstddef>

namespace scrivlet {

// A byte offset into a document, a document's length, or the distance between two offsets. It is the
// editing component's own position type (Scintilla's Sci_Position; the `long` that QScintilla's
// messages take and return), so positions pass to and from the editor unconverted. The platform layer
// checks that the two agree.
using Position = std::ptrdiff_t;

} // namespace scrivlet
