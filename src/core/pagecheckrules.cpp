#include "core/pagecheckrules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace scrivlet {

namespace {

char lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// What a report means to this program. `Structural` reports take part in the cascade rule.
enum class Meaning {
    Dropped,   // a remark or a repair note: never a row
    Unclosed,  // an element left open; arg 0 its name
    MisNested, // an end tag that closed the wrong element; arg 0 its name
    Stray,     // a tag with no place here, discarded; arg 0 the tag as printed
    Reopened,  // the library re-opened an element a fault had closed; arg 0 its name
    UnknownElement,
    UnknownEntity,
    UnterminatedEntity,
    DuplicateId,
    MissingAttribute,
    MissingDoctype,
    VersionMismatch, // an element or attribute the page's version does not have
    Library,         // any other: the library's own text
};

struct KeyMeaning {
    std::string_view key;
    Meaning meaning;
};

// The message mapping: the library's message keys and what each one means here.
constexpr std::array keyMeanings{
    KeyMeaning{"TRIM_EMPTY_ELEMENT", Meaning::Dropped},
    KeyMeaning{"MISSING_ENDTAG_OPTIONAL", Meaning::Dropped},
    KeyMeaning{"MISSING_QUOTEMARK_OPEN", Meaning::Dropped},
    KeyMeaning{"STRING_CONTENT_LOOKS", Meaning::Dropped},
    KeyMeaning{"MISSING_ENDTAG_FOR", Meaning::Unclosed},
    KeyMeaning{"MISSING_ENDTAG_BEFORE", Meaning::Unclosed},
    KeyMeaning{"NON_MATCHING_ENDTAG", Meaning::MisNested},
    KeyMeaning{"COERCE_TO_ENDTAG", Meaning::MisNested},
    KeyMeaning{"DISCARDING_UNEXPECTED", Meaning::Stray},
    KeyMeaning{"UNEXPECTED_ENDTAG", Meaning::Stray},
    KeyMeaning{"UNEXPECTED_ENDTAG_IN", Meaning::Stray},
    KeyMeaning{"UNEXPECTED_ENDTAG_ERR", Meaning::Stray},
    KeyMeaning{"INSERTING_TAG", Meaning::Reopened},
    KeyMeaning{"UNKNOWN_ELEMENT", Meaning::UnknownElement},
    KeyMeaning{"UNKNOWN_ELEMENT_LOOKS_CUSTOM", Meaning::UnknownElement},
    KeyMeaning{"UNKNOWN_ENTITY", Meaning::UnknownEntity},
    KeyMeaning{"UNESCAPED_AMPERSAND", Meaning::UnknownEntity},
    KeyMeaning{"MISSING_SEMICOLON", Meaning::UnterminatedEntity},
    KeyMeaning{"MISSING_SEMICOLON_NCR", Meaning::UnterminatedEntity},
    KeyMeaning{"ANCHOR_NOT_UNIQUE", Meaning::DuplicateId},
    KeyMeaning{"MISSING_ATTRIBUTE", Meaning::MissingAttribute},
    KeyMeaning{"MISSING_DOCTYPE", Meaning::MissingDoctype},
    KeyMeaning{"ELEMENT_VERS_MISMATCH_ERROR", Meaning::VersionMismatch},
    KeyMeaning{"ELEMENT_VERS_MISMATCH_WARN", Meaning::VersionMismatch},
    KeyMeaning{"MISMATCHED_ATTRIBUTE_ERROR", Meaning::VersionMismatch},
    KeyMeaning{"MISMATCHED_ATTRIBUTE_WARN", Meaning::VersionMismatch},
};

// The message of each kind of problem, by its meaning and, where one meaning has several, a variant.
// In the text "{0}" is the element's bare name, "{tag}" the tag or reference as the library printed
// it, "{1}" the report's second argument. `keysElement`: later reports about that element fold into
// the row (rule 3).
struct MessageRow {
    Meaning meaning;
    std::string_view variant;
    ProblemSeverity severity;
    std::string_view text;
    bool keysElement;
};
constexpr ProblemSeverity Error = ProblemSeverity::Error;
constexpr std::array messageRows{
    MessageRow{Meaning::Unclosed, "", Error, "<{0}> is opened here but never closed", true},
    MessageRow{Meaning::MisNested, "", Error,
               "<{0}> is closed while an element opened inside it is still open: the tags are mis-nested", true},
    MessageRow{Meaning::Stray, "end tag", Error, "Stray end tag {tag}: no open <{0}> element to close here", true},
    MessageRow{Meaning::Stray, "", Error, "<{0}> is not allowed here; browsers ignore it", true},
    MessageRow{Meaning::UnknownElement, "", Error, "<{0}> is not an HTML element", true},
    MessageRow{Meaning::UnknownEntity, "", Error, "{tag} is not a known character reference; write &amp; for a plain &",
               false},
    MessageRow{Meaning::UnterminatedEntity, "", Error, "Character reference {tag} does not end with ';'", false},
    MessageRow{Meaning::DuplicateId, "", Error, "The id \"{1}\" is already used by an earlier element", false},
    MessageRow{Meaning::MissingAttribute, "alt", Error,
               "<{0}> has no alt attribute: give the text that stands for the image", false},
    MessageRow{Meaning::MissingAttribute, "", Error, "<{0}> needs the attribute {1}", false},
    MessageRow{Meaning::MissingDoctype, "", ProblemSeverity::Warning,
               "The page has no doctype; put <!DOCTYPE html> first", false},
};

const MessageRow* messageRow(Meaning meaning, std::string_view variant)
{
    for (const MessageRow& row : messageRows)
        if (row.meaning == meaning && (row.variant.empty() || row.variant == variant))
            return &row;
    return nullptr;
}

// `text` with its placeholders filled in.
std::string fillMessage(std::string_view text, const std::string& element, const std::string& tag,
                        const std::string& second)
{
    std::string message;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            message += text.substr(at);
            break;
        }
        message += text.substr(at, open - at);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        message += name == "0"     ? element
                   : name == "1"   ? second
                   : name == "tag" ? tag
                                   : std::string(text.substr(open, close - open + 1));
        at = close + 1;
    }
    return message;
}

Meaning meaningOf(const CheckReport& report)
{
    for (const KeyMeaning& entry : keyMeanings)
        if (entry.key == report.key)
            return entry.meaning;
    return Meaning::Library;
}

std::string arg(const CheckReport& report, std::size_t index)
{
    return index < report.args.size() ? report.args[index] : std::string();
}

bool mentionsHtml5(const CheckReport& report)
{
    for (const std::string& text : report.args)
        if (text.find("HTML5") != std::string::npos)
            return true;
    return report.libraryText.find("HTML5") != std::string::npos;
}

std::string sentence(std::string text)
{
    if (!text.empty())
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Which of a meaning's messages a report takes (see messageRows).
std::string_view variantOf(Meaning meaning, const CheckReport& report)
{
    if (meaning == Meaning::Stray && arg(report, 0).rfind("</", 0) == 0)
        return "end tag";
    if (meaning == Meaning::MissingAttribute && arg(report, 1) == "alt")
        return "alt";
    return {};
}

// A doctype's text from "<!" up to its ">", or empty when `text` does not start with one.
std::string_view doctypeAt(std::string_view text)
{
    if (!startsWithNoCase(text, "<!doctype"))
        return {};
    const std::size_t end = text.find('>');
    return end == std::string_view::npos ? text : text.substr(0, end + 1);
}

} // namespace

std::string bareTagName(std::string_view text)
{
    std::string name;
    for (char c : text)
        if (c != '<' && c != '>' && c != '/')
            name += lower(c);
    return name;
}

PageDialect pageDialect(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    for (;;) {
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        if (text.substr(0, 4) != "<!--")
            break;
        const std::size_t end = text.find("-->", 4);
        if (end == std::string_view::npos)
            return PageDialect::NoDoctype;
        text.remove_prefix(end + 3);
    }
    const std::string_view doctype = doctypeAt(text);
    if (doctype.empty())
        return PageDialect::NoDoctype;
    // "<!DOCTYPE html>" and its legacy-compat form have no public identifier; every HTML 4 and XHTML
    // doctype names one.
    std::string folded;
    for (char c : doctype)
        folded += lower(c);
    return folded.find("public") == std::string::npos ? PageDialect::Html5 : PageDialect::DeclaredOlder;
}

void ProblemCollector::add(const CheckReport& report)
{
    ++reportsSeen_;
    const Meaning meaning = meaningOf(report);
    // Rule 1: remarks, repair notes and what the dialect makes moot.
    if (meaning == Meaning::Dropped || (report.informational && meaning == Meaning::Library))
        return;
    if (dialect_ != PageDialect::Html5 && mentionsHtml5(report))
        return;
    if (meaning == Meaning::MissingDoctype && dialect_ == PageDialect::NoDoctype)
        return;

    const std::string subject = bareTagName(arg(report, 0));
    // Rule 3: the cascade of a structural fault.
    if (meaning == Meaning::Reopened) {
        if (const auto it = structural_.find(subject); it != structural_.end())
            fold(it->second);
        else if (lastStructural_ != SIZE_MAX)
            fold(lastStructural_);
        return;
    }
    const bool structural = meaning == Meaning::Unclosed || meaning == Meaning::MisNested || meaning == Meaning::Stray;
    if (structural) {
        if (const auto it = structural_.find(subject); it != structural_.end()) {
            fold(it->second);
            return;
        }
    }
    // Rule 2: a second view of the fault just reported.
    if (lastRow_ != SIZE_MAX && lastPlace_ == std::tuple(report.line, report.column, subject)) {
        fold(lastRow_);
        return;
    }

    const std::string tag = arg(report, 0);
    // The library asks tables for a summary, which no HTML version requires (HTML5 made it obsolete).
    if (meaning == Meaning::MissingAttribute && arg(report, 1) == "summary")
        return;
    if (meaning == Meaning::VersionMismatch || meaning == Meaning::Library) {
        addProblem(report.line, report.column, report.error ? ProblemSeverity::Error : ProblemSeverity::Warning,
                   sentence(report.libraryText), {});
    } else if (const MessageRow* row = messageRow(meaning, variantOf(meaning, report))) {
        // An element's later reports (a stray or unknown element's discarded end tag) fold into it.
        addProblem(report.line, report.column, row->severity, fillMessage(row->text, subject, tag, arg(report, 1)),
                   row->keysElement ? subject : std::string());
    }
    lastPlace_ = std::tuple(report.line, report.column, subject);
}

void ProblemCollector::addUnquotedValue(int line, int column, const std::string& attribute,
                                        const AttributeAfterUnquoted& next)
{
    ++reportsSeen_;
    if (next.name.empty() || next.hasValue || next.known)
        return;
    addProblem(line, column, ProblemSeverity::Error,
               "The value of " + attribute + " has a blank but no quotes: the value ends at the blank and \""
                   + next.name + "\" is read as another attribute",
               {});
    lastPlace_ = std::tuple(line, column, std::string());
}

void ProblemCollector::addProblem(int line, int column, ProblemSeverity severity, std::string message,
                                  const std::string& structural)
{
    // Rule 5: beyond the limit only a count is kept.
    if (rows_.size() >= rowLimit) {
        ++beyondLimit_;
        lastRow_ = SIZE_MAX;
        return;
    }
    rows_.push_back(PageProblem{line, column, severity, std::move(message), 0});
    lastRow_ = rows_.size() - 1;
    if (!structural.empty()) {
        structural_.emplace(structural, lastRow_);
        lastStructural_ = lastRow_;
    }
}

void ProblemCollector::fold(std::size_t index)
{
    if (index < rows_.size())
        ++rows_[index].followers;
}

std::vector<PageProblem> ProblemCollector::problems() const
{
    std::vector<PageProblem> sorted = rows_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PageProblem& a, const PageProblem& b) {
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    if (beyondLimit_ > 0)
        sorted.push_back(
            PageProblem{sorted.back().line, sorted.back().column, ProblemSeverity::Warning,
                        std::to_string(beyondLimit_) + " more problems are not listed; mend these first", 0});
    return sorted;
}

} // namespace scrivlet
