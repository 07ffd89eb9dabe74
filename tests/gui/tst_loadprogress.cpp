// A load that takes a while shows its progress over the main window and can be cancelled: opening a
// big file, then Cancel, leaves no document window, nothing in the recent list and the file as it
// was; let run, the same load gives the whole file. The half-second delay before the progress shows
// is set to nothing here, so that a few megabytes are enough to see it.

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "documents/taskprogress.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// What the user saw of the progress dialog while a load ran.
struct Seen {
    bool shown = false;
    QString label;
    QString caption;
};

// Watches, for as long as `owner` lives, for the progress dialog while the program works; presses
// Cancel in it when `cancel`.
void watchProgress(QObject& owner, Seen& seen, bool cancel)
{
    auto* timer = new QTimer(&owner);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [&seen, cancel, timer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            seen.shown = true;
            seen.label = dialog->labelText();
            seen.caption = dialog->windowTitle();
            if (cancel)
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("Cancel"))
                        button->click();
            timer->stop();
            return;
        }
    });
    timer->start();
}

} // namespace

class TstLoadProgress : public QObject {
    Q_OBJECT

private slots:
    void init() { TaskProgress::setShowAfterMs(0); }
    void cleanup() { TaskProgress::setShowAfterMs(500); }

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
        QByteArray bytes;
        const QByteArray line("<p>Lorem ipsum dolor sit amet</p>\r\n");
        while (bytes.size() < (8 << 20))
            bytes += line;
        QVERIFY(writeFile(file, bytes));
        const int before = f.childCount();

        Seen seen;
        QObject watching;
        watchProgress(watching, seen, cancel);
        f.dialogs.openAnswers << file;
        f.frame->routeCommand(cmd::CmFileOpen);
        AppFixture::settle();

        QVERIFY(seen.shown);
        QCOMPARE(seen.label, QStringLiteral("Opening big.htm\u2026"));
        QCOMPARE(seen.caption, QStringLiteral("Scrivlet"));
        QVERIFY(f.dialogs.messages.isEmpty()); // a cancelled load is no failure to tell of
        QCOMPARE(readFile(file), bytes);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog*>(widget)); // gone with the load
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
