// The live preview's path rules on arbitrary request targets: whatever the bytes, a file target is a
// relative path with no empty, "." or ".." segment, no hidden name, no backslash and no NUL, and
// nothing at all is answered without the token.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/livepreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace scrivlet::livepreview;
    static const std::string token = "0123456789abcdef0123456789abcdef";
    static const std::string page = "page.html";
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The target, optionally after the token (so that the rules past it are reached), and a query.
    const bool withToken = !input.empty() && (input.front() & 1);
    if (!input.empty())
        input.remove_prefix(1);
    const std::size_t question = input.find('?');
    const std::string path = (withToken ? "/" + token : std::string()) + std::string(input.substr(0, question));
    const std::string_view query = question == std::string_view::npos ? std::string_view() : input.substr(question + 1);
    const Target target =
        resolveTarget(token, path, query, [](int document) { return document == 1 ? &page : nullptr; });
    if (target.kind == Target::Kind::Refused)
        return 0;
    if (path.compare(0, token.size() + 1, "/" + token) != 0 || target.document != 1)
        std::abort();
    if (target.kind == Target::Kind::File) {
        const std::string& p = target.path;
        if (p.empty() || p.front() == '/' || p.back() == '/' || p.find('\\') != std::string::npos
            || p.find('\0') != std::string::npos || p.front() == '.' || p.find("/.") != std::string::npos
            || p.find("//") != std::string::npos)
            std::abort();
    }
    return 0;
}
