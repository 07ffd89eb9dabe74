#include "platform/memoryguard.h"

#include <new>
#include <type_traits>
#include <utility>

#include <QApplication>
#include <Qsci/qsciscintillabase.h>

#include "core/memorybudget.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

namespace {

static_assert(std::is_same_v<Position, decltype(std::declval<const QsciScintillaBase&>().SendScintilla(0u))>,
              "document positions are the editor's own position type");

// Below this, an edit fits in the room the editor keeps or costs at most a small reallocation.
constexpr Position kSmallGrowth = 64 * 1024;

} // namespace

void ensureRoomToGrow(const QsciScintillaBase& editor, Position growth)
{
    if (growth < kSmallGrowth)
        return;
    const Position length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // The text and its styles are reallocated one after the other, each to about 7/6 of the new
    // length while the old copy still lives.
    const auto newLength = static_cast<std::uint64_t>(length + growth);
    const std::uint64_t needed = newLength + newLength / 6 + static_cast<std::uint64_t>(growth) + (8u << 20);
    if (!fitsInMemory(needed, readMemoryState()))
        throw std::bad_alloc();
}

QString notEnoughMemoryText()
{
    return QApplication::translate("Scrivlet", "There is not enough memory to complete this change.");
}

bool runGuarded(DialogProvider& dialogs, QWidget* owner, const std::function<void()>& edit)
{
    try {
        edit();
        return true;
    } catch (const std::bad_alloc&) {
        dialogs.message(owner, QApplication::applicationName(), notEnoughMemoryText(), QMessageBox::Warning,
                        QMessageBox::Ok);
        return false;
    }
}

} // namespace scrivlet
