#include "app/recoverydialog.h"

#include <new>

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintillabase.h>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "documents/diskwatch.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/recoveryjournal.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

QString documentName(const RecoveryCopy& copy)
{
    return copy.info.fileName.empty() ? QStringLiteral("New Document")
                                      : QFile::decodeName(QByteArray::fromStdString(copy.info.fileName));
}

// Makes a document window holding the copy: modified, with the copy's file name, code page and caret,
// and writes its new copy into `journal`.
bool reopen(TMDIScrivletClient& client, RecoveryJournal& journal, const RecoveryCopy& copy)
{
    TMDIScrivletChild* child = client.OpenFile(nullptr);
    TScrivletEdit& editor = *child->client;
    return runGuarded(client.context().dialogProvider(), &editor, [&] {
        ensureRoomToGrow(editor, qint64(copy.text.size()));
        editor.SendScintilla(Sci::SCI_SETCODEPAGE, long(copy.info.codePage));
        editor.SendScintilla(Sci::SCI_SETEOLMODE, long(copy.info.eolMode));
        editor.SendScintilla(Sci::SCI_CLEARALL);
        editor.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(copy.text.size()), copy.text.data());
        if (!copy.info.fileName.empty()) {
            const QString path = documentName(copy);
            editor.SetFileName(path);
            DiskWatch::of(editor).setKnown(path, copy.info.stamp);
        }
        editor.startUnsaved();
        editor.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(copy.info.caret));
        journal.writeNow(editor);
    });
}

} // namespace

RecoveryDialog::RecoveryDialog(const QStringList& documents, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Scrivlet"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("Scrivlet ended without saving the changes to these documents:"), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    list_ = new QListWidget(this);
    list_->addItems(documents);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list_);
    auto* question = new QLabel(tr("Do you want to recover the changes?"), this);
    layout->addWidget(question);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* recover = buttons->addButton(tr("&Recover"), QDialogButtonBox::AcceptRole);
    QPushButton* discard = buttons->addButton(tr("&Discard"), QDialogButtonBox::DestructiveRole);
    recover->setDefault(true);
    recover->setFocus();
    connect(recover, &QPushButton::clicked, this, [this] { done(Recover); });
    connect(discard, &QPushButton::clicked, this, [this] { done(Discard); });
    layout->addWidget(buttons);
}

void offerRecovery(TScrivletApp& app)
{
    RecoveryJournal* journal = app.documentContext().journal;
    if (!journal)
        return;
    std::vector<RecoveryJournal::PreviousRun> runs = journal->previousRuns();
    if (runs.empty())
        return;
    QStringList names;
    for (const auto& run : runs)
        for (const RecoveryCopy& copy : run.copies)
            names << documentName(copy);
    RecoveryDialog dialog(names, app.mainWindow());
    const int answer = app.documentContext().dialogProvider().exec(dialog);
    if (answer == RecoveryDialog::Discard) {
        for (auto& run : runs)
            run.discard();
        return;
    }
    if (answer != RecoveryDialog::Recover || !app.mainWindow())
        return;
    for (auto& run : runs) {
        bool all = true;
        for (const RecoveryCopy& copy : run.copies)
            all = reopen(*app.mainWindow()->client(), *journal, copy) && all;
        // The documents now have copies of this run; the old ones go once every document is back.
        if (all)
            run.discard();
    }
}

} // namespace scrivlet
