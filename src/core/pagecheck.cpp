#include "core/pagecheck.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include <tidy/tidy.h>

#include "core/pagenesting.h"

namespace scrivlet {

namespace {

// The page as the library reads it, byte by byte, stopping at the end or when the check is cancelled.
struct PageSource {
    std::string_view text;
    std::size_t at = 0;
    PageCheckControl* control = nullptr;
};

constexpr std::size_t progressStep = 64 * 1024;

int TIDY_CALL sourceGetByte(void* data)
{
    auto* source = static_cast<PageSource*>(data);
    if (source->at >= source->text.size())
        return int(EndOfStream);
    if (source->control && source->at % progressStep == 0) {
        if (source->control->cancelled.load(std::memory_order_relaxed))
            return int(EndOfStream);
        source->control->bytesRead.store(source->at, std::memory_order_relaxed);
    }
    return static_cast<unsigned char>(source->text[source->at++]);
}

void TIDY_CALL sourceUngetByte(void* data, byte)
{
    auto* source = static_cast<PageSource*>(data);
    if (source->at > 0)
        --source->at;
}

Bool TIDY_CALL sourceAtEnd(void* data)
{
    auto* source = static_cast<PageSource*>(data);
    const bool cancelled = source->control && source->control->cancelled.load(std::memory_order_relaxed);
    return (cancelled || source->at >= source->text.size()) ? yes : no;
}

// What the report callback gathers; the library's callback has no user pointer, so the document's
// application data carries it.
struct Gathered {
    ProblemCollector collector;
    // Values without quotes, by the place of their tag, waiting for the tree to tell what followed.
    std::map<std::pair<int, int>, std::vector<std::string>> unquoted;
};

Bool TIDY_CALL onReport(TidyMessage message)
{
    auto* gathered = static_cast<Gathered*>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    if (level == TidyDialogueSummary || level == TidyDialogueInfo || level == TidyDialogueFootnote
        || level == TidyConfig)
        return no;
    CheckReport report;
    report.line = tidyGetMessageLine(message);
    report.column = tidyGetMessageColumn(message);
    report.key = tidyGetMessageKey(message);
    report.error = level == TidyError || level == TidyBadDocument || level == TidyFatal;
    report.informational = level == TidyInfo || level == TidyAccess;
    for (TidyIterator it = tidyGetMessageArguments(message); it;) {
        TidyMessageArgument argument = tidyGetNextMessageArgument(message, &it);
        if (tidyGetArgType(message, &argument) == tidyFormatType_STRING)
            if (ctmbstr value = tidyGetArgValueString(message, &argument))
                report.args.emplace_back(value);
    }
    if (report.key == "MISSING_QUOTEMARK_OPEN" && !report.args.empty())
        gathered->unquoted[{report.line, report.column}].push_back(report.args.front());
    else if (ctmbstr text = tidyGetMessage(message))
        report.libraryText = text;
    gathered->collector.add(report);
    return no; // nothing is printed
}

// Walks the parsed page for the tags that had a value without quotes and tells the collector what
// attribute followed each such value.
void pairUnquotedValues(TidyDoc doc, Gathered& gathered)
{
    std::vector<TidyNode> pending{tidyGetRoot(doc)};
    while (!pending.empty() && !gathered.unquoted.empty()) {
        TidyNode node = pending.back();
        pending.pop_back();
        for (TidyNode child = tidyGetChild(node); child; child = tidyGetNext(child))
            pending.push_back(child);
        const auto found = gathered.unquoted.find({int(tidyNodeLine(node)), int(tidyNodeColumn(node))});
        if (found == gathered.unquoted.end())
            continue;
        for (const std::string& name : found->second) {
            AttributeAfterUnquoted next;
            for (TidyAttr attr = tidyAttrFirst(node); attr; attr = tidyAttrNext(attr)) {
                ctmbstr attrName = tidyAttrName(attr);
                if (!attrName || name != attrName)
                    continue;
                if (TidyAttr after = tidyAttrNext(attr)) {
                    next.name = tidyAttrName(after) ? tidyAttrName(after) : "";
                    next.hasValue = tidyAttrValue(after) != nullptr;
                    const std::string_view afterName(next.name);
                    // Custom data and accessibility attributes are valid on every element.
                    next.known = tidyAttrGetId(after) != TidyAttr_UNKNOWN || afterName.rfind("data-", 0) == 0
                                 || afterName.rfind("aria-", 0) == 0;
                }
                break;
            }
            gathered.collector.addUnquotedValue(found->first.first, found->first.second, name, next);
        }
        gathered.unquoted.erase(found);
    }
}

} // namespace

std::uint64_t bytesToCheckPage(std::uint64_t size)
{
    return size * 24 + (16u << 20);
}

PageCheckResult checkPage(std::string_view text, PageCheckControl* control, bool utf8)
{
    PageCheckResult result;
    result.dialect = pageDialect(text);
    // Measured before the library sees the page: its recursion must stay within the thread's stack.
    if (const PageNesting nesting = measureNesting(text, MaxCheckedNesting); nesting.line != 0) {
        result.problems.push_back({nesting.line, 1, ProblemSeverity::Error,
                                   "Elements nest more than " + std::to_string(MaxCheckedNesting)
                                       + " deep here; a page nested this deep is not checked",
                                   0});
        if (control)
            control->bytesRead.store(text.size());
        return result;
    }
    Gathered gathered{ProblemCollector(result.dialect), {}};

    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &gathered);
    tidySetMessageCallback(doc, onReport);
    tidyOptSetInt(doc, TidyShowErrors, 1 << 30);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyQuiet, yes);
    // A tab is one column, as the editor counts it.
    tidyOptSetInt(doc, TidyTabSize, 1);
    tidySetInCharEncoding(doc, utf8 ? "utf8" : "latin1");
    // The dialect decides the rules: a page without doctype is an older page, never HTML5.
    switch (result.dialect) {
    case PageDialect::Html5:
        tidyOptSetValue(doc, TidyDoctype, "html5");
        break;
    case PageDialect::DeclaredOlder:
        tidyOptSetValue(doc, TidyDoctype, "auto");
        break;
    case PageDialect::NoDoctype:
        tidyOptSetValue(doc, TidyDoctype, "loose");
        break;
    }

    PageSource page{text, 0, control};
    TidyInputSource source;
    tidyInitSource(&source, &page, sourceGetByte, sourceUngetByte, sourceAtEnd);
    tidyParseSource(doc, &source);
    result.cancelled = control && control->cancelled.load();
    if (!result.cancelled) {
        tidyRunDiagnostics(doc);
        pairUnquotedValues(doc, gathered);
        if (control)
            control->bytesRead.store(text.size());
    }
    tidyRelease(doc);
    result.problems = gathered.collector.problems();
    result.reportsSeen = gathered.collector.reportsSeen();
    return result;
}

} // namespace scrivlet
