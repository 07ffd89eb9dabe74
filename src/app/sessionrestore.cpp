/*
 * Saves and restores the set of open documents that have a file name. currentSession walks the
 * document area's windows, recording each path and caret offset, and reopenSession opens each
 * recorded path again through the document area, places the caret and brings the recorded front
 * window back. The front index counts only recorded documents, so both functions index the same
 * list.
 */
#include "app/sessionrestore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "app/scrivletframe.h"
#include "documents/documentcontext.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

LastSession currentSession(const TScrivletFrame& frame)
{
    LastSession session;
    const TMDIScrivletChild* active = frame.documentArea()->activeChild();
    for (TMDIScrivletChild* child : frame.documentArea()->children()) {
        const QString path = child->client->FileName();
        if (path.isEmpty())
            continue; // never saved: nothing to reopen
        // The index is the one the document is about to get, taken before push_back; e.g. with an
        // unsaved first window and the active second one, active is 0.
        if (child == active)
            session.active = int(session.documents.size());
        const long long caret = child->client->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        session.documents.push_back({QFile::encodeName(path).toStdString(), caret});
    }
    return session;
}

void reopenSession(TScrivletFrame& frame, const DocumentContext& documents, const LastSession& session)
{
    QStringList missing;
    TMDIScrivletChild* front = nullptr;
    for (std::size_t i = 0; i < session.documents.size(); ++i) {
        const SessionDocument& document = session.documents[i];
        if (!QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(document.path)))) {
            missing << QFile::decodeName(QByteArray::fromStdString(document.path));
            continue;
        }
        TMDIScrivletChild* child = frame.documentArea()->OpenFile(document.path.c_str());
        // A file that exists but does not open stays out of the missing list and cannot become the
        // front window.
        if (!child)
            continue;
        // The editor keeps the caret inside the text, however the file changed meanwhile.
        child->client->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(document.caret));
        if (int(i) == session.active)
            front = child;
    }
    if (front)
        frame.documentArea()->setActiveSubWindow(front);
    if (!missing.isEmpty())
        documents.dialogProvider().message(
            &frame, QStringLiteral("Scrivlet"),
            QStringLiteral("These documents of the last session no longer exist and were not opened:\n\n%1")
                .arg(missing.join(QLatin1Char('\n'))),
            QMessageBox::Warning, QMessageBox::Ok);
}

} // namespace scrivlet
