// The page check's folding rules and its nesting measure, fed what a hostile page can make of them:
// reports in any order, with any keys, places and arguments, and any bytes as a page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/pagecheckrules.h"
#include "core/pagenesting.h"

namespace {

// Reads the input as a stream of small fields.
struct Reader {
    // The input not yet read; every read takes its bytes off the front, so the fields below come
    // out in the order they are asked for.
    std::string_view rest;
    unsigned byte()
    {
        // An exhausted input reads as zero bytes, so a record cut short still completes with
        // zeros.
        if (rest.empty())
            return 0;
        const auto value = static_cast<unsigned char>(rest.front());
        rest.remove_prefix(1);
        return value;
    }
    std::string text()
    {
        // The first byte gives a length of 0 to 11, clipped to what is left; a length byte of 25
        // with 5 bytes left takes 1 byte, and with none left takes 0.
        const std::size_t length = std::min<std::size_t>(byte() % 12, rest.size());
        std::string value(rest.substr(0, length));
        rest.remove_prefix(length);
        return value;
    }
};

// A report's key is chosen by its kind byte modulo these 15 entries.
const char* const keys[] = {
    "MISSING_ENDTAG_FOR",    "MISSING_ENDTAG_BEFORE",  "NON_MATCHING_ENDTAG", "COERCE_TO_ENDTAG",
    "DISCARDING_UNEXPECTED", "UNEXPECTED_ENDTAG",      "INSERTING_TAG",       "UNKNOWN_ELEMENT",
    "UNKNOWN_ENTITY",        "MISSING_SEMICOLON",      "ANCHOR_NOT_UNIQUE",   "MISSING_ATTRIBUTE",
    "TRIM_EMPTY_ELEMENT",    "MISSING_QUOTEMARK_OPEN", "SOMETHING_NEW"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const scrivlet::PageNesting nesting = scrivlet::measureNesting(input, 64);
    // With a limit of 64, depth may reach at most one past it, and a line is given exactly when it
    // went past.
    if (nesting.depth > 65 || (nesting.line != 0) != (nesting.depth > 64))
        std::abort();
    (void)scrivlet::pageDialect(input);

    Reader in{input};
    const auto dialect = static_cast<scrivlet::PageDialect>(in.byte() % 3);
    scrivlet::ProblemCollector collector(dialect);
    std::size_t added = 0;
    while (!in.rest.empty()) {
        scrivlet::CheckReport report;
        // Lines and columns stay within 0 to 7 so that reports often share a place.
        report.line = int(in.byte() % 8);
        report.column = int(in.byte() % 8);
        // One byte drives the record: key index is kind mod 15, 0x40 marks an error, 0x80
        // informational; kind 68 (a multiple of 17) goes to addUnquotedValue with key index 8.
        const unsigned kind = in.byte();
        report.key = keys[kind % (sizeof keys / sizeof *keys)];
        report.error = kind & 0x40;
        report.informational = kind & 0x80;
        for (unsigned n = in.byte() % 3; n > 0; --n)
            report.args.push_back(in.text());
        report.libraryText = in.text();
        if (kind % 17 == 0) {
            const scrivlet::AttributeAfterUnquoted next{in.text(), bool(in.byte() & 1), bool(in.byte() & 2)};
            collector.addUnquotedValue(report.line, report.column, in.text(), next);
        } else {
            collector.add(report);
            // Only reports given to add are counted, so the collector must have seen at least that
            // many.
            ++added;
        }
    }
    const auto problems = collector.problems();
    // The problem list may hold one row past rowLimit but no more.
    if (problems.size() > scrivlet::ProblemCollector::rowLimit + 1 || collector.reportsSeen() < added)
        std::abort();
    return 0;
}
