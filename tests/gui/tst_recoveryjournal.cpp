// The recovery journal keeps a private copy of a modified document: exactly its bytes, wherever the
// editor's gap lies, and the version of the file it was read from. The copy goes when the document is
// saved or closed without saving (with the last copy the run's folder goes too), and stays for the
// next run when the program ends without closing the document. Its folders are private whatever the
// umask, and a state folder prepared by someone else (links, folders of theirs) is neither written
// through nor deleted through.

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qsciscintillabase.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

void writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// A copy as the journal writes it, of a document whose text is `text`.
std::string recoveryCopy(const std::string& text)
{
    RecoveryInfo info;
    info.fileName = "/home/someone/page.htm";
    return encodeRecoveryHeader(info, text.size()) + text;
}

// Sets the umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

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

    // A large document's copy after a pause in typing is made in room the worker made first, holds the
    // text as the pause found it, and goes again when the document is saved.
    void largeDocumentCopiedAfterThePause()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("state/recovery"));
        RecoveryJournal journal(root);
        const DocumentContext context{&options_, &dialogs_, &journal, {}};
        TScrivletEdit editor(context);
        const std::string xs(6 * 1024 * 1024, 'x');
        editor.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(xs.size()), xs.c_str());
        editor.SendScintilla(Sci::SCI_INSERTTEXT, 10UL, "typed"); // the gap in the middle: two runs
        const std::string text = editor.text().toStdString();
        const auto copyHoldsText = [&] {
            const QStringList runs = runFolders(root);
            if (runs.isEmpty())
                return false;
            const std::string bytes = bytesOf(root + QLatin1Char('/') + runs.first() + QStringLiteral("/doc-1.rec"));
            const auto copy = decodeRecoveryCopy(bytes);
            return copy && copy->text == text;
        };
        QTRY_VERIFY_WITH_TIMEOUT(copyHoldsText(), RecoveryJournal::PauseMs + 5000);

        const QString page = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(editor.Write(page));
        journal.waitForDisk();
        QVERIFY(runFolders(root).isEmpty());
    }

    // Writes a copy of a new document with typing in it through a journal keeping its runs under `root`.
    void writeOneCopy(const QString& root)
    {
        RecoveryJournal journal(root);
        const DocumentContext context{&options_, &dialogs_, &journal, {}};
        TScrivletEdit editor(context);
        editor.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "typed");
        journal.writeNow(editor);
        journal.flushAndKeep(); // left for the next run, as after a crash
    }

    // No to "Save changes?": the copy is gone as the answer is given, before the window closes.
    void discardedChangesLeaveNoCopy()
    {
        struct AnswerNo : DialogProvider {
            QMessageBox::StandardButton message(QWidget*, const QString&, const QString&, QMessageBox::Icon,
                                                QMessageBox::StandardButtons, QMessageBox::StandardButton) override
            {
                return QMessageBox::No;
            }
        } dialogs;
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("state/recovery"));
        RecoveryJournal journal(root);
        const DocumentContext context{&options_, &dialogs, &journal, {}};
        TScrivletEdit editor(context);
        editor.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "thrown away");
        journal.writeNow(editor);
        QCOMPARE(runFolders(root).size(), 1);
        QVERIFY(editor.CanClose());
        QVERIFY(runFolders(root).isEmpty()); // as a kill -9 right now would find it
    }

    // A journal that cannot write says so, once for each document and cause, naming the cause.
    void aCopyThatCannotBeWrittenIsToldOnce()
    {
        struct Row {
            const char* situation;
            std::function<void(const QString& state)> prepare;
            QString why;
        };
        const Row rows[] = {
            {"a file where the folder should be", [](const QString& state) { writeFile(state, "not a folder"); },
             QStringLiteral("something other than a folder stands where the recovery folder %1 should be.")},
            {"a folder of another user's",
             [](const QString& state) {
                 QVERIFY(QDir().mkpath(state + QStringLiteral("/recovery")));
                 QCOMPARE(::chown(QFile::encodeName(state).constData(), 65534, 65534), 0);
             },
             QStringLiteral("the recovery folder %1 belongs to another user or others may change it.")},
        };
        for (const Row& row : rows) {
            if (row.why.contains(QLatin1String("another user")) && ::geteuid() != 0)
                continue; // giving a folder away needs root, as CI runs
            QTemporaryDir dir;
            const QString state = dir.filePath(QStringLiteral("state"));
            const QString root = state + QStringLiteral("/recovery");
            row.prepare(state);
            RecoveryJournal journal(root);
            QSignalSpy told(&journal, &RecoveryJournal::notProtected);
            const DocumentContext context{&options_, &dialogs_, &journal, {}};
            TScrivletEdit first(context);
            TScrivletEdit second(context);
            const QString page = dir.filePath(QStringLiteral("page.htm"));
            first.SetFileName(page);
            for (TScrivletEdit* editor : {&first, &first, &second}) { // the first document pauses twice
                editor->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "typed");
                journal.writeNow(*editor);
                QCoreApplication::processEvents();
            }
            const QString reason = row.why.arg(root);
            QCOMPARE(told.size(), 2);
            QCOMPARE(told.at(0).at(0).toString(),
                     QStringLiteral("Unsaved changes to %1 are not protected against a crash: %2").arg(page, reason));
            QCOMPARE(
                told.at(1).at(0).toString(),
                QStringLiteral("Unsaved changes to a new document are not protected against a crash: %1").arg(reason));
        }
    }

    void foldersArePrivateUnderAnyUmask()
    {
        QTemporaryDir dir;
        const Umask noMask(0);
        writeOneCopy(dir.filePath(QStringLiteral("state/scrivlet/recovery")));
        const QString root = dir.filePath(QStringLiteral("state/scrivlet/recovery"));
        QCOMPARE(runFolders(root).size(), 1);
        for (const QString& folder :
             {QStringLiteral("state"), QStringLiteral("state/scrivlet"), QStringLiteral("state/scrivlet/recovery"),
              QStringLiteral("state/scrivlet/recovery/") + runFolders(root).first()})
            QCOMPARE(modeOf(dir.filePath(folder)), mode_t(0700));
    }

    // A state folder prepared by someone else: what is planted is neither written through, deleted
    // through, nor offered as the user's work.
    void preparedStateFolderIsNotTrusted()
    {
        const std::string victimText = "a file of the user's that is no recovery copy";
        struct Row {
            const char* fault;
            std::function<void(const QString& root, const QString& victims)> plant;
            bool copiesWritten; // the journal may still keep its copies under the root
        };
        const Row rows[] = {
            {"a run folder that is a link to a folder of the user's: its files were deleted at start-up",
             [](const QString& root, const QString& victims) {
                 QVERIFY(QFile::link(victims, root + QStringLiteral("/1-1")));
             },
             true},
            {"a copy planted as a link to another file was read as a copy, or its target removed",
             [](const QString& root, const QString& victims) {
                 const QString run = root + QStringLiteral("/2-2");
                 QVERIFY(QDir().mkdir(run));
                 QVERIFY(QFile::setPermissions(
                     run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
                 writeFile(run + QStringLiteral("/lock"), "");
                 QVERIFY(QFile::link(victims + QStringLiteral("/copy.rec"), run + QStringLiteral("/doc-1.rec")));
             },
             true},
            {"a root folder that others may write was used",
             [](const QString& root, const QString&) {
                 QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0777), 0);
             },
             false},
            {"a root folder of another user's was used",
             [](const QString& root, const QString&) {
                 QCOMPARE(::chown(QFile::encodeName(root).constData(), 65534, 65534), 0);
             },
             false},
            {"a link in place of the root folder was followed",
             [](const QString& root, const QString& victims) {
                 QVERIFY(QDir(root).removeRecursively());
                 QVERIFY(QFile::link(victims, root));
             },
             false},
        };
        if (::geteuid() != 0)
            QSKIP("needs root (as CI runs) to give a folder to another user");
        for (const Row& row : rows) {
            QTemporaryDir dir;
            const QString root = dir.filePath(QStringLiteral("state/recovery"));
            const QString victims = dir.filePath(QStringLiteral("victims"));
            QVERIFY(QDir().mkpath(root));
            QVERIFY(
                QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("state")),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            QVERIFY(QDir().mkpath(victims));
            writeFile(victims + QStringLiteral("/lock"), victimText);
            writeFile(victims + QStringLiteral("/notes.txt"), victimText);
            writeFile(victims + QStringLiteral("/copy.rec"), recoveryCopy(victimText));
            row.plant(root, victims);
            const QStringList planted = QDir(root).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

            {
                const RecoveryJournal journal(root);
                QVERIFY2(journal.previousRuns().empty(), row.fault);
            }
            writeOneCopy(root);

            QCOMPARE(bytesOf(victims + QStringLiteral("/lock")), victimText);
            QCOMPARE(bytesOf(victims + QStringLiteral("/notes.txt")), victimText);
            QVERIFY2(bytesOf(victims + QStringLiteral("/copy.rec")) == recoveryCopy(victimText), row.fault);
            QCOMPARE(QDir(victims).entryList(QDir::Files),
                     (QStringList{QStringLiteral("copy.rec"), QStringLiteral("lock"), QStringLiteral("notes.txt")}));
            QStringList made = QDir(root).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& name : planted)
                made.removeAll(name);
            QCOMPARE(made.size(), row.copiesWritten ? 1 : 0);
        }
    }
};

QTEST_MAIN(TstRecoveryJournal)
#include "tst_recoveryjournal.moc"
