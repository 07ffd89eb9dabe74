// The recovery journal keeps a private copy of a modified document: exactly its bytes, wherever the
// editor's gap lies, and the version of the file it was read from. The copy goes when the document is
// saved or closed without saving (with the last copy the run's folder goes too), and stays for the
// next run when the program ends without closing the document.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qsciscintillabase.h>

#include <memory>
#include <sys/stat.h>

#include "core/filestamp.h"
#include "core/recoveryrecord.h"
#include "core/settings.h"
#include "documents/documentcontext.h"
#include "documents/recoveryjournal.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;

enum class End { Saved, ClosedWithoutSaving, ProgramEnds };

QStringList runFolders(const QString& root)
{
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

std::string bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

Q_DECLARE_METATYPE(End)

class TstRecoveryJournal : public QObject {
    Q_OBJECT

    SettingsRecord options_;
    DialogProvider dialogs_; // asks nothing here

private slots:
    void copyHoldsTheDocumentUntilItEnds_data()
    {
        QTest::addColumn<End>("end");
        QTest::newRow("saved: the copy and the run's folder go") << End::Saved;
        QTest::newRow("closed without saving: the copy goes with its editor") << End::ClosedWithoutSaving;
        QTest::newRow("the program ends without closing: the next run finds the copy") << End::ProgramEnds;
    }

    void copyHoldsTheDocumentUntilItEnds()
    {
        QFETCH(End, end);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("state/recovery"));
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        {
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<p>old</p>\r\n");
        }
        auto journal = std::make_unique<RecoveryJournal>(root);
        const DocumentContext context{&options_, &dialogs_, journal.get(), {}};
        auto editor = std::make_unique<TScrivletEdit>(context);
        QVERIFY(editor->ReplaceWith(page));
        editor->SetFileName(page);
        // An insertion in the middle leaves the gap there: the text lies in two runs.
        editor->SendScintilla(Sci::SCI_INSERTTEXT, 3UL, "new ");
        const long gap = editor->SendScintilla(Sci::SCI_GETGAPPOSITION);
        QVERIFY(gap > 0 && gap < editor->SendScintilla(Sci::SCI_GETLENGTH));
        const std::string text = "<p>new old</p>\r\n";

        journal->writeNow(*editor);
        QCOMPARE(runFolders(root).size(), 1);
        const QString run = root + QLatin1Char('/') + runFolders(root).first();
        QCOMPARE(QDir(run).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("doc-1.rec"), QStringLiteral("lock")}));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(run + QStringLiteral("/doc-1.rec")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        const std::string copyBytes = bytesOf(run + QStringLiteral("/doc-1.rec"));
        const auto copy = decodeRecoveryCopy(copyBytes);
        QVERIFY(copy);
        QVERIFY(copy->text == text);
        QCOMPARE(copy->info.fileName, QFile::encodeName(page).toStdString());
        QVERIFY(copy->info.stamp == stampOf(QFile::encodeName(page).toStdString()));

        switch (end) {
        case End::Saved:
            QVERIFY(editor->Write(page));
            journal->waitForDisk();
            QVERIFY(runFolders(root).isEmpty());
            break;
        case End::ClosedWithoutSaving:
            editor.reset();
            journal->waitForDisk();
            QVERIFY(runFolders(root).isEmpty());
            break;
        case End::ProgramEnds: {
            journal->flushAndKeep();
            editor.reset();
            journal.reset();
            const RecoveryJournal next(root);
            std::vector<RecoveryJournal::PreviousRun> runs = next.previousRuns();
            QCOMPARE(runs.size(), std::size_t(1));
            QCOMPARE(runs.front().copies.size(), 1);
            QVERIFY(runs.front().copies.front().text == text);
            runs.front().discard();
            QVERIFY(runFolders(root).isEmpty());
            break;
        }
        }
    }
};

QTEST_MAIN(TstRecoveryJournal)
#include "tst_recoveryjournal.moc"
