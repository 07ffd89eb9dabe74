#include "app/recoverydialog.h"

#include <new>

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintillabase.h>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/recoveryoffer.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/recoveryjournal.h"
#include "documents/scrivletedit.h"
#include "documents/taskprogress.h"
#include "platform/dialogprovider.h"
#include "platform/documentio.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// Enough of an untitled document's first words to tell it from another.
constexpr std::size_t kFirstWordsBytes = 48;

QString documentName(const RecoveryCopy& copy)
{
    if (!copy.info.fileName.empty())
        return QFile::decodeName(QByteArray::fromStdString(copy.info.fileName));
    const FirstWords first = firstWords(copy.text, kFirstWordsBytes);
    QString words = copy.info.codePage == Sci::SC_CP_UTF8
                        ? QString::fromUtf8(first.words.data(), qsizetype(first.words.size()))
                        : QString::fromLatin1(first.words.data(), qsizetype(first.words.size()));
    if (first.cut)
        words += QChar(0x2026); // horizontal ellipsis
    return words.isEmpty() ? QStringLiteral("New Document") : QStringLiteral("New Document: \"%1\"").arg(words);
}

// Makes a document window holding the copy: modified, with the copy's file name, code page and caret,
// and writes its new copy into `journal`. A big copy shows its progress and can be cancelled: then
// its window goes, `cancelled` is set, and the old copy stays for the next start.
bool reopen(TMDIScrivletClient& client, RecoveryJournal& journal, const RecoveryCopy& copy, bool& cancelled)
{
    TMDIScrivletChild* child = client.OpenFile(nullptr);
    TScrivletEdit& editor = *child->client;
    TaskProgress progress(&client, RecoveryDialog::tr("Recovering %1\u2026").arg(documentName(copy)), true);
    LoadResult loaded;
    const bool ok = runGuarded(client.context().dialogProvider(), &editor, [&] {
        loaded = editor.restoreFrom(copy, progress.loadCallback());
        if (loaded.outOfMemory)
            throw std::bad_alloc();
    });
    if (!ok || !loaded.ok) {
        cancelled = loaded.cancelled;
        child->setCloseConfirmed(true);
        child->close();
        return false;
    }
    // The old copy goes once this one is on disk; the windows stay painted meanwhile.
    journal.writeNow(editor, [&progress] { progress.keepPainted(); });
    return true;
}

// The start-up document as the program made it: a single blank, untitled, unmodified, never edited.
bool isUntouchedStartupDocument(TScrivletEdit& editor)
{
    return !editor.isModified() && editor.FileName().isEmpty() && !editor.isUndoAvailable()
        && editor.SendScintilla(Sci::SCI_GETLENGTH) == 1 && editor.SendScintilla(Sci::SCI_GETCHARAT, 0UL) == ' ';
}

} // namespace

RecoveryDialog::RecoveryDialog(const QList<Document>& documents, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Scrivlet"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("Scrivlet ended without saving the changes to these documents:"), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    list_ = new QTreeWidget(this);
    list_->setHeaderLabels({tr("Document"), tr("Size"), tr("Last change")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    const QLocale locale;
    for (const Document& document : documents) {
        auto* item = new QTreeWidgetItem(list_, {document.name,
                                                 locale.formattedDataSize(document.bytes, 1,
                                                                          QLocale::DataSizeTraditionalFormat),
                                                 locale.toString(document.written, QLocale::ShortFormat)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setToolTip(0, document.name);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * 80);
    layout->addWidget(list_);
    auto* question = new QLabel(tr("Do you want to recover the checked documents? The others are discarded."), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* buttons = new QDialogButtonBox(this);
    recover_ = buttons->addButton(tr("&Recover"), QDialogButtonBox::AcceptRole);
    QPushButton* discard = buttons->addButton(tr("&Discard"), QDialogButtonBox::DestructiveRole);
    recover_->setDefault(true);
    recover_->setFocus();
    connect(recover_, &QPushButton::clicked, this, [this] { done(Recover); });
    connect(discard, &QPushButton::clicked, this, [this] { done(Discard); });
    // Recover with nothing checked would only discard: Discard says that.
    connect(list_, &QTreeWidget::itemChanged, this, [this] {
        bool any = false;
        for (int row = 0; row < list_->topLevelItemCount(); ++row)
            any = any || isChosen(row);
        recover_->setEnabled(any);
    });
    layout->addWidget(buttons);
    if (parent)
        parent->installEventFilter(this);
}

bool RecoveryDialog::isChosen(int row) const
{
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void RecoveryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnParent();
}

bool RecoveryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // At start-up the main window may still be taking its maximized size from the window manager when
    // the question shows; it follows the window there.
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && isVisible()
        && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange))
        centreOnParent();
    return QDialog::eventFilter(watched, event);
}

void RecoveryDialog::centreOnParent()
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    QRect place = frameGeometry();
    place.moveCenter(parent->window()->frameGeometry().center());
    move(place.topLeft());
}

void offerRecovery(TScrivletApp& app)
{
    RecoveryJournal* journal = app.documentContext().journal;
    if (!journal)
        return;
    std::vector<RecoveryJournal::PreviousRun> runs = journal->previousRuns();
    if (runs.empty())
        return;
    struct Offered {
        RecoveryJournal::PreviousRun* run;
        const RecoveryCopy* copy;
    };
    QList<Offered> offered;
    QList<RecoveryDialog::Document> documents;
    for (auto& run : runs) {
        for (qsizetype i = 0; i < run.copies.size(); ++i) {
            const RecoveryCopy& copy = run.copies.at(i);
            if (!holdsUserWork(copy.info, copy.text))
                continue;
            offered << Offered{&run, &copy};
            documents << RecoveryDialog::Document{documentName(copy), qint64(copy.text.size()), run.written.value(i)};
        }
    }
    if (offered.isEmpty()) { // only untouched new documents: nothing to ask about, nothing to keep
        for (auto& run : runs)
            run.discard();
        return;
    }
    RecoveryDialog dialog(documents, app.mainWindow());
    const int answer = app.documentContext().dialogProvider().exec(dialog);
    if (answer == RecoveryDialog::Discard) {
        for (auto& run : runs)
            run.discard();
        return;
    }
    if (answer != RecoveryDialog::Recover || !app.mainWindow())
        return;
    TMDIScrivletClient& client = *app.mainWindow()->documentArea();
    QList<QPointer<TMDIScrivletChild>> startup;
    for (TMDIScrivletChild* child : client.children())
        if (isUntouchedStartupDocument(*child->client))
            startup << child;
    bool recovered = false;
    bool cancelled = false;
    for (auto& run : runs) {
        bool all = !cancelled;
        for (qsizetype i = 0; i < offered.size() && !cancelled; ++i) {
            if (offered[i].run != &run || !dialog.isChosen(int(i)))
                continue;
            const bool ok = reopen(client, *journal, *offered[i].copy, cancelled);
            recovered = recovered || ok;
            all = all && ok;
        }
        // The documents now have copies of this run; the old ones go once every chosen one is back.
        if (all)
            run.discard();
    }
    // The recovered documents take the start-up document's place.
    if (recovered)
        for (TMDIScrivletChild* child : startup)
            if (child && isUntouchedStartupDocument(*child->client))
                child->close();
}

} // namespace scrivlet
