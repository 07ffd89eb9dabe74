#include <map>
#include <optional>
#include <string>

#include "app/scrivletapp.h"
#include "core/commands.h"
#include "documents/mdichild.h"
#include "documents/scrivletedit.h"
#include "platform/htmlinsert.h"

namespace scrivlet {

void TMDIScrivletChild::HTMLInsert(char* open_tag, char* close_tag)
{
    const TScrivletApp* app = TScrivletApp::instance();
    htmlInsert(*client, open_tag, close_tag, app ? app->LCTag : true);
}

// Bold, Italic, the headings, the lists, ...: one handler for every catalogue row with tag texts.
void TMDIScrivletChild::insertFixedTag(const Command& row)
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
    HTMLInsert(texts.open.data(), texts.close ? texts.close->data() : nullptr);
}

} // namespace scrivlet
