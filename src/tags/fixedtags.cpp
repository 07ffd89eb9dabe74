#include "tags/fixedtags.h"

#include <map>
#include <optional>
#include <string>

#include "tags/htmlinsert.h"

namespace scrivlet {

void insertFixedTag(const TagTarget& target, const Command& row)
{
    // Each command owns writable copies of its texts, which every use converts in place.
    struct Texts {
        std::string open;
        std::optional<std::string> close;
    };
    static std::map<CommandId, Texts> store;
    const auto [it, added] = store.try_emplace(row.id);
    Texts& texts = it->second;
    if (added) {
        texts.open = std::string(row.tags.open);
        if (row.tags.close)
            texts.close = std::string(*row.tags.close);
    }
    htmlInsert(target.editor, texts.open.data(), texts.close ? texts.close->data() : nullptr, target.lowerCase);
}

} // namespace scrivlet
