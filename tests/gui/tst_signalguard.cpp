// Ending signals (a request to end, a closed terminal, Ctrl+C, Ctrl+\\) end the program with the
// recovery copy of the unsaved work written first.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <csignal>
#include <memory>

#include "app/signalguard.h"
#include "core/settings.h"
#include "documents/documentcontext.h"
#include "documents/recoveryjournal.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

using namespace scrivlet;

// Runs a real event loop, raises an ending signal inside it, and then reads the recovery journal
// back to check what was written.
class TstSignalGuard : public QObject {
    Q_OBJECT

    SettingsRecord options_;
    // The settings and dialog provider are shared into each editor's context through the document
    // context below.
    DialogProvider dialogs_;

private slots:
    void endingSignalsWriteTheCopyFirst_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
        QTest::newRow("SIGQUIT (Ctrl+\\)") << SIGQUIT;
    }

    // For each signal, the event loop must end with 128 plus the signal number: for SIGINT, 2,
    // that is 130. A second journal opened on the same root then reads the copy back.
    void endingSignalsWriteTheCopyFirst()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("state/recovery"));
        {
            RecoveryJournal journal(root);
            const DocumentContext context{&options_, &dialogs_, &journal, {}};
            TScrivletEdit editor(context);
            // Typed just now: no pause yet, so no copy until the signal's.
            editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "typed just now");
            QObject owner;
            // Installs the ending-signal handling tied to this journal and to the owner's
            // lifetime. The signal is raised from a zero timer, so it arrives once the event loop
            // is running.
            endOnTerminationSignals(journal, &owner);
            QTimer::singleShot(0, [signalNumber] { ::raise(signalNumber); });
            // Ends with -1 if the signal did not end the loop, so the exit-code comparison fails
            // instead of hanging.
            QTimer::singleShot(5000, [] { QCoreApplication::exit(-1); }); // not ended: fail below
            QCOMPARE(QCoreApplication::exec(), 128 + signalNumber);
        }
        const RecoveryJournal next(root);
        const std::vector<RecoveryJournal::PreviousRun> runs = next.previousRuns();
        // Exactly one previous run with one copy must exist, and that copy must begin with the
        // inserted text.
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs.front().copies.size(), 1);
        const std::string_view text = runs.front().copies.front().text;
        QVERIFY2(text.starts_with("typed just now"), "the copy lacks what was typed before the signal");
    }
};

QTEST_MAIN(TstSignalGuard)
#include "tst_signalguard.moc"
