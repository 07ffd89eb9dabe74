#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/pagecheckrules.h"

namespace scrivlet {

// Lets another thread follow and stop a check: `bytesRead` grows as the page is read, and setting
// `cancelled` makes the check stop reading at once (its result is then marked cancelled and must not
// be shown).
struct PageCheckControl {
    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> bytesRead{0};
};

// The memory a check of a page of `size` bytes takes at its peak: the copy of the text and the
// library's tree of the page, measured at about 21 bytes for each byte of an ordinary page.
std::uint64_t bytesToCheckPage(std::uint64_t size);

struct PageCheckResult {
    PageDialect dialect = PageDialect::NoDoctype;
    std::vector<PageProblem> problems;
    std::size_t reportsSeen = 0; // the library's reports before the cascades were folded
    bool cancelled = false;
};

// The deepest nesting of elements a check takes on. The checking library follows the nesting by
// recursion; a page nested deeper (no hand-made page is: browsers stop nesting at 512) gets one row
// that says so, at the place where it goes past this, and is not checked.
inline constexpr std::size_t MaxCheckedNesting = 10000;
// The stack a thread that checks pages needs for MaxCheckedNesting levels. The library's recursion
// was measured at 32 to 160 bytes a level as the measure counts them (tables in lists in cells are
// the costliest); this allows 6 KiB a level. Only the pages a deep page touches become memory.
inline constexpr std::size_t CheckStackBytes = 64u << 20;

// Checks `text` (UTF-8, or one byte a character when `utf8` is false, as the editor holds it) as
// browsers read it today, by the dialect its doctype asks for, and returns each problem once (see
// ProblemCollector). Runs on any thread whose stack holds CheckStackBytes; each call has its own
// state. Columns count characters. `control`, when given, is read and written while the check runs.
PageCheckResult checkPage(std::string_view text, PageCheckControl* control = nullptr, bool utf8 = true);

} // namespace scrivlet
