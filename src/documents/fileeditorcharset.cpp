// The file editor's charset commands: Reopen with Encoding, Save with Encoding, and the notice for a
// file kept as its bytes.

#include "documents/fileeditor.h"

#include <QMessageBox>
#include <algorithm>
#include <climits>
#include <span>
#include <string>

#include "platform/documentio.h"

namespace scrivlet {

namespace {

// The charset a Reopen with Encoding or Save with Encoding item stands for.
std::optional<Charset> charsetOfItem(CommandId id, CommandId first)
{
    const std::span<const Charset> charsets = offeredCharsets();
    if (id < first || std::size_t(id - first) >= charsets.size())
        return std::nullopt;
    return charsets[std::size_t(id - first)];
}

QString nameOf(Charset charset)
{
    return QString::fromLatin1(charsetName(charset));
}

} // namespace

void FileEditor::reportBytesKept(const QString& path, const DocumentCharset& charset)
{
    showMessage(tr("The file %1 is not entirely %2 text: it is opened byte for byte, so that saving it "
                   "changes nothing you have not edited. Characters outside Latin-1 may look wrong.")
                    .arg(path, nameOf(charset.charset)),
                QMessageBox::Information, QMessageBox::Ok);
}

bool FileEditor::dispatchCommand(CommandId id)
{
    if (const auto charset = charsetOfItem(id, cmd::CmReopenCharset0)) {
        ReopenIn(*charset);
        return true;
    }
    if (const auto charset = charsetOfItem(id, cmd::CmSaveCharset0)) {
        SaveIn(*charset);
        return true;
    }
    return ForwardingCommandTarget::dispatchCommand(id);
}

bool FileEditor::dispatchEnabler(TCommandEnabler& tce)
{
    if (charsetOfItem(tce.Id, cmd::CmReopenCharset0)) {
        tce.Enable(!FileName().isEmpty());
        return true;
    }
    // A document of kept bytes has no text to convert; it is reopened in a charset instead.
    if (charsetOfItem(tce.Id, cmd::CmSaveCharset0)) {
        tce.Enable(!charset().asBytes);
        return true;
    }
    return ForwardingCommandTarget::dispatchEnabler(tce);
}

bool FileEditor::hasCommand(CommandId id) const
{
    return charsetOfItem(id, cmd::CmReopenCharset0) || charsetOfItem(id, cmd::CmSaveCharset0)
           || ForwardingCommandTarget::hasCommand(id);
}

bool FileEditor::ReopenIn(Charset charset)
{
    if (FileName().isEmpty())
        return false;
    if (isModified()
        && showMessage(tr("The text in the %1 file has changed.\n\nReopening it in %2 discards the changes. "
                          "Reopen it?")
                           .arg(FileName(), nameOf(charset)),
                       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    return ReplaceWith(FileName(), charset);
}

bool FileEditor::SaveIn(Charset charset)
{
    const DocumentCharset was = document_.charset();
    if (was.asBytes)
        return false;
    QStringList warnings;
    if (const std::size_t lacking = charactersWithoutBytes(*this, charset))
        warnings << tr("%n character(s) cannot be written in %1 and will be saved as numeric character "
                       "references (&#N;).",
                       nullptr, int(std::min<std::size_t>(lacking, INT_MAX)))
                        .arg(nameOf(charset));
    const DocumentRuns runs = documentRuns(*this);
    const std::string head = std::string(runs[0].substr(0, 1024)) + std::string(runs[1].substr(0, 1024));
    if (const auto declared = declaredCharset(head); declared && *declared != charset)
        warnings << tr("The page declares %1: browsers will read it in %1 until its declaration is changed.")
                        .arg(nameOf(*declared));
    if (!warnings.isEmpty()
        && showMessage(warnings.join(QStringLiteral("\n\n")) + tr("\n\nSave it in %1?").arg(nameOf(charset)),
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return false;

    // A UTF-8 document holds its file's byte-order mark as its first character; in another charset
    // it would be written as a reference, so it goes (UTF-16 writes a mark of its own).
    const auto byteAt = [this](unsigned long at) { return SendScintilla(SCI_GETCHARAT, at) & 0xFF; };
    if (was.charset == Charset::Utf8 && charset != Charset::Utf8 && SendScintilla(SCI_GETLENGTH) >= 3
        && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        SendScintilla(SCI_DELETERANGE, 0UL, 3L);
    // UTF-16 is written with its byte-order mark, without which no program can tell it.
    const bool mark = charset == Charset::Utf16LE || charset == Charset::Utf16BE;
    document_.setCharset(DocumentCharset{charset, CharsetRule::User, mark, false});
    const bool saved = writeOwnFile();
    if (!saved)
        document_.setCharset(was);
    emit commandStateChanged();
    return saved;
}

} // namespace scrivlet
