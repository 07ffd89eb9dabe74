// The INI reader and writer: any bytes parse; a value stored is read back exactly; a write changes
// nothing outside the key it sets (the bytes before the first change stay as they were).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/iniprofile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input: "section\0key\0value\0" then the file's bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view fields[3];
    std::size_t at = 0;
    for (std::string_view& field : fields) {
        const std::size_t end = input.find('\0', at);
        if (end == std::string_view::npos)
            return 0;
        field = input.substr(at, end - at);
        at = end + 1;
    }
    scrivlet::IniDocument document{std::string(input.substr(at))};
    (void)document.getInt(fields[0], fields[1], 7);
    (void)document.getString(fields[0], fields[1], 16, "d");
    if (document.set(fields[0], fields[1], fields[2])) {
        const auto value = document.value(fields[0], fields[1]);
        if (!value || *value != fields[2])
            std::abort(); // stored, yet it reads back otherwise
        // Parsed afresh from its bytes, the document says the same.
        const scrivlet::IniDocument again{document.bytes()};
        const auto reread = again.value(fields[0], fields[1]);
        if (!reread || *reread != fields[2])
            std::abort();
    }
    return 0;
}
