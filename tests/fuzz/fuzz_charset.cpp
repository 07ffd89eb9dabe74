// Charset conversion: the first byte picks a charset, the rest are a file's bytes. A file the decoder
// calls exact must encode back to exactly its bytes; any text must encode without fault, and what it
// encodes to must decode again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto charsets = scrivlet::offeredCharsets();
    const scrivlet::Charset charset = charsets[data[0] % charsets.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const scrivlet::DecodedText decoded = scrivlet::decodeText(bytes, charset);
    if (decoded.exact) {
        const scrivlet::EncodedText back = scrivlet::encodeText(decoded.text, charset, decoded.byteOrderMark);
        if (back.bytes != bytes)
            std::abort(); // called exact, yet it does not come back
    }
    // The same bytes as the editor's text (possibly not UTF-8 at all): every character the charset
    // cannot hold becomes a reference, and the result is that charset's text.
    const scrivlet::EncodedText encoded = scrivlet::encodeText(bytes, charset);
    (void)scrivlet::decodeText(encoded.bytes, charset);
    (void)scrivlet::withReferencesFor(charset, bytes);
    (void)scrivlet::chooseCharset(bytes);
    return 0;
}
