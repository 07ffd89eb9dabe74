/*
 * Holds lower-case tables of element names, void and text-only elements, and global and
 * per-element attributes. Lookups scan these tables linearly and ignore ASCII letter case.
 * Attribute lists are built on each call from the global table plus the matching rows, then sorted
 * and deduplicated. Every view returned points into static string literals and stays valid for the
 * whole run.
 */
#include "core/htmlelements.h"

#include <algorithm>
#include <iterator>

namespace scrivlet {

namespace {

// htmlElementNames returns this table as it stands, so this order is the order callers get. Keep
// new names in byte order, where digits come before letters ('h6' before 'head').
constexpr std::string_view ElementNames[] = {
    "a",        "abbr",     "address",  "area",       "article",  "aside",    "audio",    "b",
    "base",     "bdi",      "bdo",      "blockquote", "body",     "br",       "button",   "canvas",
    "caption",  "cite",     "code",     "col",        "colgroup", "data",     "datalist", "dd",
    "del",      "details",  "dfn",      "dialog",     "div",      "dl",       "dt",       "em",
    "embed",    "fieldset", "figcaption", "figure",   "footer",   "form",     "h1",       "h2",
    "h3",       "h4",       "h5",       "h6",         "head",     "header",   "hgroup",   "hr",
    "html",     "i",        "iframe",   "img",        "input",    "ins",      "kbd",      "label",
    "legend",   "li",       "link",     "main",       "map",      "mark",     "math",     "menu",
    "meta",     "meter",    "nav",      "noscript",   "object",   "ol",       "optgroup", "option",
    "output",   "p",        "picture",  "pre",        "progress", "q",        "rp",       "rt",
    "ruby",     "s",        "samp",     "script",     "search",   "section",  "select",   "slot",
    "small",    "source",   "span",     "strong",     "style",    "sub",      "summary",  "sup",
    "svg",      "table",    "tbody",    "td",         "template", "textarea", "tfoot",    "th",
    "thead",    "time",     "title",    "tr",         "track",    "u",        "ul",       "var",
    "video",    "wbr",
};

// Order is free here, since isVoidElement scans the whole table. It also holds names that
// ElementNames lacks, such as frame and param.
constexpr std::string_view VoidElements[] = {
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "keygen",
    "link", "meta", "param", "source", "track", "wbr",
};

// Also scanned in full, by isTextOnlyElement. It holds xmp, which ElementNames lacks, so the
// completion list and this lookup are kept apart.
constexpr std::string_view TextOnlyElements[] = {"script", "style", "textarea", "title", "xmp"};

// Every attribute list starts from a copy of this table, whatever the element, including an
// element that no row names.
constexpr std::string_view GlobalAttributes[] = {
    "accesskey", "autocapitalize", "autocorrect", "autofocus", "class", "contenteditable", "dir", "draggable",
    "enterkeyhint", "hidden", "id", "inert", "inputmode", "is", "itemid", "itemprop", "itemref", "itemscope",
    "itemtype", "lang", "nonce", "popover", "slot", "spellcheck", "style", "tabindex", "title", "translate",
    "writingsuggestions",
    // The event handler attributes every element takes.
    "onabort", "onauxclick", "onbeforeinput", "onbeforematch", "onbeforetoggle", "onblur", "oncancel",
    "oncanplay", "oncanplaythrough", "onchange", "onclick", "onclose", "oncontextlost", "oncontextmenu",
    "oncontextrestored", "oncopy", "oncuechange", "oncut", "ondblclick", "ondrag", "ondragend", "ondragenter",
    "ondragleave", "ondragover", "ondragstart", "ondrop", "ondurationchange", "onemptied", "onended", "onerror",
    "onfocus", "onformdata", "oninput", "oninvalid", "onkeydown", "onkeypress", "onkeyup", "onload",
    "onloadeddata", "onloadedmetadata", "onloadstart", "onmousedown", "onmouseenter", "onmouseleave",
    "onmousemove", "onmouseout", "onmouseover", "onmouseup", "onpaste", "onpause", "onplay", "onplaying",
    "onprogress", "onratechange", "onreset", "onresize", "onscroll", "onscrollend",
    "onsecuritypolicyviolation", "onseeked", "onseeking", "onselect", "onslotchange", "onstalled", "onsubmit",
    "onsuspend", "ontimeupdate", "ontoggle", "onvolumechange", "onwaiting", "onwheel",
};

// An element's own attributes, one row per element that has any; the attributes separated by blanks.
struct OwnAttributes {
    std::string_view element;
    // Names must be separated by exactly one blank. A leading blank, or two blanks in a row, would
    // add an empty name to the list.
    std::string_view names;
};

// Each literal continued on the next line ends in a blank, so the joined string keeps the names
// apart. Without that blank, 'onmessageerror' and 'onoffline' would fuse into one name.
constexpr OwnAttributes ElementAttributes[] = {
    {"a", "href target download ping rel hreflang type referrerpolicy"},
    {"area", "alt coords shape href target download ping rel referrerpolicy"},
    {"audio", "src crossorigin preload autoplay loop muted controls"},
    {"base", "href target"},
    {"blockquote", "cite"},
    {"body", "onafterprint onbeforeprint onbeforeunload onhashchange onlanguagechange onmessage onmessageerror "
             "onoffline ononline onpagehide onpagereveal onpageshow onpageswap onpopstate onrejectionhandled "
             "onstorage onunhandledrejection onunload"},
    {"button", "command commandfor disabled form formaction formenctype formmethod formnovalidate formtarget name "
               "popovertarget popovertargetaction type value"},
    {"canvas", "width height"},
    {"col", "span"},
    {"colgroup", "span"},
    {"data", "value"},
    {"del", "cite datetime"},
    {"details", "name open"},
    {"dialog", "closedby open"},
    {"embed", "src type width height"},
    {"fieldset", "disabled form name"},
    {"form", "accept-charset action autocomplete enctype method name novalidate rel target"},
    {"iframe", "src srcdoc name sandbox allow allowfullscreen width height referrerpolicy loading"},
    {"img", "alt src srcset sizes crossorigin usemap ismap width height referrerpolicy decoding loading "
            "fetchpriority"},
    {"input", "accept alpha alt autocomplete checked colorspace dirname disabled form formaction formenctype "
              "formmethod formnovalidate formtarget height list max maxlength min minlength multiple name pattern "
              "placeholder popovertarget popovertargetaction readonly required size src step type value width"},
    {"ins", "cite datetime"},
    {"label", "for"},
    {"li", "value"},
    {"link", "href crossorigin rel as media hreflang type sizes imagesrcset imagesizes referrerpolicy integrity "
             "blocking color disabled fetchpriority"},
    {"map", "name"},
    {"meta", "name http-equiv content charset media"},
    {"meter", "value min max low high optimum"},
    {"object", "data type name form width height"},
    {"ol", "reversed start type"},
    {"optgroup", "disabled label"},
    {"option", "disabled label selected value"},
    {"output", "for form name"},
    {"progress", "value max"},
    {"q", "cite"},
    {"script", "src type nomodule async defer crossorigin integrity referrerpolicy blocking fetchpriority"},
    {"select", "autocomplete disabled form multiple name required size"},
    {"slot", "name"},
    {"source", "type media src srcset sizes width height"},
    {"style", "media blocking"},
    {"td", "colspan rowspan headers"},
    {"template", "shadowrootmode shadowrootdelegatesfocus shadowrootclonable shadowrootserializable"},
    {"textarea", "autocomplete cols dirname disabled form maxlength minlength name placeholder readonly required "
                 "rows wrap"},
    {"th", "colspan rowspan headers scope abbr"},
    {"time", "datetime"},
    {"track", "default kind label src srclang"},
    {"video", "src crossorigin poster preload autoplay playsinline loop muted controls width height"},
};

constexpr char lowered(char c)
{
    // Only ASCII capitals are lowered. Every other byte, including the bytes of UTF-8, must match
    // exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

template <std::size_t N>
bool listed(const std::string_view (&names)[N], std::string_view name)
{
    // The template on the array size lets each table be passed with its length intact.
    return std::any_of(std::begin(names), std::end(names), [name](std::string_view n) { return sameHtmlName(n, name); });
}

} // namespace

bool sameHtmlName(std::string_view a, std::string_view b)
{
    // The length test comes first, so std::equal never reads past the end of b. 'IMG' matches
    // 'img', but 'img' does not match 'image'.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowered(x) == lowered(y); });
}

std::span<const std::string_view> htmlElementNames()
{
    // Returns a span over the static array, without making a copy.
    return ElementNames;
}

bool isVoidElement(std::string_view name)
{
    return listed(VoidElements, name);
}

bool isTextOnlyElement(std::string_view name)
{
    return listed(TextOnlyElements, name);
}

std::vector<std::string_view> htmlAttributesOf(std::string_view element)
{
    // Starting from the globals means an unknown element such as 'blink' still gets all of them.
    std::vector<std::string_view> names(std::begin(GlobalAttributes), std::end(GlobalAttributes));
    for (const OwnAttributes& row : ElementAttributes) {
        // The loop does not stop at the first match. Every row naming the element, in any letter
        // case, adds its names.
        if (!sameHtmlName(row.element, element))
            continue;
        std::string_view rest = row.names;
        while (!rest.empty()) {
            // Splits at each blank. For 'width height', 'width' is taken first; 'height' has no
            // blank, so substr takes it whole and the rest becomes empty.
            const std::size_t blank = rest.find(' ');
            names.push_back(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
    }
    // Sorting merges the element's own names into the globals in byte order. unique removes only
    // adjacent repeats, so the sort must come first for any name that both lists hold to be
    // dropped.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace scrivlet
