// A load that takes a while shows its progress over the main window and can be cancelled: opening a
// big file, then Cancel, leaves no document window, nothing in the recent list and the file as it
// was; let run, the same load gives the whole file.

#include <QTest>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

class TstLoadProgress : public QObject {
    Q_OBJECT

private slots:
    void bigOpenShowsProgress_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("let run") << false;
    }
    void bigOpenShowsProgress()
    {
        QFETCH(bool, cancel);
        AppFixture f;
        const QString file = f.path(QStringLiteral("big.htm"));
        const QByteArray bytes = QByteArray("<p>Lorem ipsum dolor sit amet</p>\r\n").repeated((8 << 20) / 35);
        QVERIFY(writeFile(file, bytes));
        const int before = f.childCount();

        ProgressWatch seen(cancel);
        f.dialogs.openAnswers << file;
        f.frame->routeCommand(cmd::CmFileOpen);
        AppFixture::settle();

        QVERIFY(seen.shown);
        QCOMPARE(seen.label, QStringLiteral("Opening big.htm\u2026"));
        QCOMPARE(seen.caption, QStringLiteral("Scrivlet"));
        QVERIFY(f.dialogs.messages.isEmpty()); // a cancelled load is no failure to tell of
        QCOMPARE(readFile(file), bytes);
        QVERIFY(!progressDialogLeft());
        if (cancel) {
            QCOMPARE(f.childCount(), before);
            QVERIFY(f.app->recentFiles().entries().empty());
        } else {
            QCOMPARE(f.childCount(), before + 1);
            QCOMPARE(f.editor()->FileName(), file);
            QCOMPARE(documentBytes(*f.editor()), bytes);
            QVERIFY(!isModified(*f.editor()));
        }
    }
};

QTEST_MAIN(TstLoadProgress)
#include "tst_loadprogress.moc"
