#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace scrivlet {

// How a page asks to be read, decided from its doctype alone.
enum class PageDialect {
    Html5,        // <!DOCTYPE html> (also with the legacy-compat system id): checked by HTML5's rules
    DeclaredOlder, // an HTML 4 or XHTML doctype: checked by the version it declares
    NoDoctype,    // no doctype: an older page as browsers read it (quirks), never judged as HTML5
};

// The dialect of `text`: the first thing after a byte-order mark, blanks and comments decides.
PageDialect pageDialect(std::string_view text);

enum class ProblemSeverity { Error, Warning };

// One problem as the user sees it: where, how bad, what is wrong. `line` and `column` count from 1.
// `followers` counts the later reports that were the same fault's cascade and were folded into it.
struct PageProblem {
    int line = 0;
    int column = 0;
    ProblemSeverity severity = ProblemSeverity::Error;
    std::string message;
    std::size_t followers = 0;

    bool operator==(const PageProblem&) const = default;
};

// One report of the checking library, as it came: where, its message key (the library's stable name
// for the kind of report), whether the library counts it an error, its arguments (tag and attribute
// names, entity texts) and its own text, used only for keys this table does not know.
struct CheckReport {
    int line = 0;
    int column = 0;
    std::string key;
    bool error = false;
    bool informational = false; // a remark, not a finding, unless a rule below pairs it with one
    std::vector<std::string> args;
    std::string libraryText;
};

// What the page's own text says about an unquoted attribute value that had a blank in it: the
// attribute read after the value, if any, and whether the checking library knows it for its element.
struct AttributeAfterUnquoted {
    std::string name;
    bool hasValue = false;
    bool known = false;
};

// Turns the library's reports into the problems shown, fed one by one in the order the library made
// them, so a page of many megabytes keeps only its problems in memory.
//
// Each problem is shown once. The rules, in the order they apply to a report:
//  1. Remarks and repair notes are no problems: informational reports, "trimming empty element"
//     (an empty element is valid HTML), a table's missing summary (required by no HTML version), and
//     a report the dialect makes moot (an older page is not told what HTML5 allows; a page without
//     doctype is told so by the panel's header, not a row).
//  2. A report about the same place and the same element or entity as the one before it is a second
//     view of the same fault (an unknown element is also "discarded"), and is folded into it.
//  3. The structural cascade. When an element is left open, or an end tag closes the wrong
//     element, the library re-opens the element at every later block ("inserting implicit <b>"),
//     reports it missing again before each of them ("missing </b> before <p>"), and discards end
//     tags that no longer match. Every such report about an element name that already has a
//     structural problem is folded into that first problem, which stays at the line of the fault.
//     A re-opening with no problem of its own element is folded into the latest structural problem
//     before it (it is that fault's repair); with none before it, it is dropped.
//  4. Independent faults (a missing attribute, a duplicate id, an unknown entity or element) are
//     each their own row, once per place.
//  5. At most `rowLimit` rows; what lies beyond is counted on one closing row.
class ProblemCollector {
public:
    static constexpr std::size_t rowLimit = 1000;

    explicit ProblemCollector(PageDialect dialect) : dialect_(dialect) {}

    void add(const CheckReport& report);
    // The pairing rule for a value without quotes (reported as a remark at its tag): when the page's
    // next attribute is one without a value that its element does not know, the value had a blank and
    // the rest of it became that attribute, a fault of its own.
    void addUnquotedValue(int line, int column, const std::string& attribute, const AttributeAfterUnquoted& next);

    // The problems in page order (line, then column); the closing row, if any, last.
    std::vector<PageProblem> problems() const;
    // Every report that was taken in, folded or not; for stating how much was collapsed.
    std::size_t reportsSeen() const { return reportsSeen_; }

private:
    void addProblem(int line, int column, ProblemSeverity severity, std::string message, const std::string& structural);
    void fold(std::size_t index);

    PageDialect dialect_;
    std::vector<PageProblem> rows_;
    std::map<std::string, std::size_t> structural_; // element name -> its structural problem's row
    std::size_t lastStructural_ = SIZE_MAX;
    std::tuple<int, int, std::string> lastPlace_{-1, -1, {}}; // place and subject of the latest row
    std::size_t lastRow_ = SIZE_MAX;
    std::size_t beyondLimit_ = 0;
    std::size_t reportsSeen_ = 0;
};

// A tag name as the library prints it ("<img>", "</span>", "b") reduced to the bare lower-case name.
std::string bareTagName(std::string_view text);

} // namespace scrivlet
