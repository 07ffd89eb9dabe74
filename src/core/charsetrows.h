/*
 * Turns the CHARSET rows of charsets.def into a constant table of name, converter, kind, offered
 * flag and labels, dropping the id column; rowOf looks a row up by the Charset's numeric value.
 */
#pragma once

// The rows of charsets.def as data, for the charset sources only.

#include <cstddef>
#include <string_view>

#include "core/charset.h"

namespace scrivlet::charsetrows {

enum class CharsetKind { Utf8, SingleByte, MultiByte, Unconvertible };

struct CharsetRow {
    std::string_view name;
    const char* converter;
    CharsetKind kind;
    bool offered;
    std::string_view labels;
};

inline constexpr CharsetRow rows[] = {
#define CHARSET(id, name, converter, kind, offered, labels) {name, converter, CharsetKind::kind, offered, labels},
#include "core/charsets.def"
#undef CHARSET
};

// There is no bounds check: Charset's values must follow the row order of charsets.def and stay
// below the row count.
inline const CharsetRow& rowOf(Charset charset) { return rows[static_cast<std::size_t>(charset)]; }

} // namespace scrivlet::charsetrows
