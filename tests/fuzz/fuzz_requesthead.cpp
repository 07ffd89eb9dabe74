// The live preview server's request-head rules on arbitrary bytes: the head found in a buffer, read,
// and the parts of an answer taken from its headers (range, conditional request, cookie) must never
// crash, read out of bounds or give a range outside the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/httpmessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace scrivlet::http;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t length = headLength(input.substr(0, kMaxHeadBytes));
    if (length > input.size())
        std::abort();
    const RequestHead head = parseRequestHead(length ? input.substr(0, length) : input);
    if (head.refusal != 0)
        return 0;
    if (head.path.empty() || head.path.front() != '/')
        std::abort();
    const std::string tag = entityTag(1, 2, size, 1700000000, 0);
    for (const std::uint64_t fileSize :
         {std::uint64_t(0), std::uint64_t(1), std::uint64_t(size), std::uint64_t(1) << 40}) {
        const ByteRange range = byteRange(head.header("range"), head.header("if-range"), tag, fileSize);
        if (range.kind == ByteRange::Kind::Part && (range.first > range.last || range.last >= fileSize))
            std::abort();
    }
    notModified(head.header("if-none-match"), head.header("if-modified-since"), tag, 1700000000);
    std::string_view value;
    if (const std::string* cookie = head.header("cookie"))
        cookieValue(*cookie, "scrivlet-8080", value);
    return 0;
}
