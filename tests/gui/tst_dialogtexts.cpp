// Every dialog of the program shows each of its texts whole: no label, check box, radio button or
// push button is smaller than its text needs, none is covered by another control or cut off by the
// dialog's edge. Run at the ordinary font and at twice its size, and (as a second test run) with the
// whole interface scaled by two.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/aboutdialog.h"
#include "app/optionsdialog.h"
#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "documents/findreplacedialog.h"
#include "support/appfixture.h"
#include "tags/htmlinsertdialog.h"

using namespace scrivlet;

namespace {

bool isTextControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)
           || qobject_cast<const QPushButton*>(w);
}

QString textOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    return static_cast<const QAbstractButton*>(w)->text();
}

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), textOf(w))
        .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
}

// Everything on `dialog` that hides part of a text: each problem as one line.
QStringList clippedTexts(QWidget& dialog)
{
    QStringList problems;
    int texts = 0;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!isTextControl(w) || !w->isVisibleTo(&dialog))
            continue;
        ++texts;
        const QSize hint = w->sizeHint();
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->wordWrap()) {
            // A wrapped text needs its lines' height at the width it has, and its longest word.
            if (label->heightForWidth(w->width()) > w->height() || label->minimumSizeHint().width() > w->width())
                problems << QStringLiteral("wrapped text too small: %1 needs height %2").arg(describe(w)).arg(label->heightForWidth(w->width()));
        } else if (hint.width() > w->width() || hint.height() > w->height()) {
            problems << QStringLiteral("smaller than its text: %1 needs %2x%3").arg(describe(w)).arg(hint.width()).arg(hint.height());
        }
        // Wholly inside every parent up to the dialog.
        for (QWidget* p = w; p != &dialog; p = p->parentWidget())
            if (!p->parentWidget()->rect().contains(p->geometry()))
                problems << QStringLiteral("cut off by the edge of its parent: %1").arg(describe(w));
        // Covered by no other control of the same parent.
        for (QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != w && !other->isWindow() && other->isVisibleTo(&dialog) && other->geometry().intersects(w->geometry())
                && !other->isAncestorOf(w))
                problems << QStringLiteral("overlapped by %1 %2: %3")
                                .arg(QString::fromLatin1(other->metaObject()->className()), other->objectName(), describe(w));
    }
    if (texts == 0)
        problems << QStringLiteral("no texts found");
    return problems;
}

// Shows `dialog` as the user sees it and returns what hides part of its texts.
QStringList shownClipped(QWidget& dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return {QStringLiteral("not shown")};
    QStringList problems = clippedTexts(dialog);
    dialog.hide();
    return problems;
}

// The "Printing" window of a print run of the active document, checked while it is shown; the run is
// then cancelled, so nothing reaches the printer.
QStringList printingWindowClipped(AppFixture& f)
{
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // The same PDF queue that the printing tests use; its output is not needed here.
        QProcess queue;
        queue.start(QStringLiteral("bash"), {QFINDTESTDATA("../e2e/cups-pdf-queue.sh")});
        queue.waitForFinished(120000);
    }
    if (QPrinterInfo::defaultPrinter().isNull())
        return {QStringLiteral("no default printer, so no printing window")};

    AnsweringDialogs answers;
    f.app->setDialogProvider(answers);
    QStringList problems{QStringLiteral("the printing window did not appear")};
    answers.answer = [&](QDialog&) {
        // The print dialog: OK. The check runs in the first event round of the run.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QLatin1String("Printing")) {
                    problems = clippedTexts(*w);
                    for (auto* cancel : w->findChildren<QPushButton*>())
                        cancel->click();
                }
        });
        return int(QDialog::Accepted);
    };
    f.documentArea()->OpenFile(nullptr);
    f.frame->routeCommand(cmd::CmFilePrint);
    f.app->setDialogProvider(f.dialogs);
    return problems;
}

} // namespace

class TstDialogTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textsShowWhole_data();
    void textsShowWhole();
    void cleanup();

private:
    QFont font_;
};

void TstDialogTexts::initTestCase()
{
    font_ = QApplication::font();
    // The second run of this program scales the interface by two; make sure it really does.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        QWidget probe;
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QCOMPARE(probe.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
}

void TstDialogTexts::textsShowWhole_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("fontScale");
    const QStringList dialogs{QStringLiteral("options"), QStringLiteral("options, stored size and long path"),
                              QStringLiteral("free-form tag"), QStringLiteral("find"), QStringLiteral("replace"),
                              QStringLiteral("about"), QStringLiteral("printing")};
    for (const int scale : {1, 2})
        for (const QString& dialog : dialogs)
            QTest::addRow("%s, font x%d", qPrintable(dialog), scale) << dialog << scale;
}

void TstDialogTexts::textsShowWhole()
{
    QFETCH(QString, dialog);
    QFETCH(int, fontScale);
    QFont font = font_;
    font.setPointSizeF(font.pointSizeF() * fontScale);
    QApplication::setFont(font);

    AppFixture f;
    QStringList problems;
    if (dialog.startsWith(QLatin1String("options"))) {
        SettingsRecord record;
        if (dialog.contains(QLatin1String("stored"))) {
            record.MRUSize = 150;
            record.SysBrowser = false;
            record.BrowserPath = std::string(100, 'w');
        }
        TOptionsDialog d(f.frame, record, f.dialogs);
        problems = shownClipped(d);
    } else if (dialog == QLatin1String("free-form tag")) {
        THTMLInsertDialog d(f.frame);
        problems = shownClipped(d);
    } else if (dialog == QLatin1String("find") || dialog == QLatin1String("replace")) {
        FindReplaceDialog d(dialog == QLatin1String("replace"), QStringLiteral("text"));
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        problems = shownClipped(d);
    } else if (dialog == QLatin1String("about")) {
        AboutDialog d(f.frame);
        problems = shownClipped(d);
    } else {
        problems = printingWindowClipped(f);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstDialogTexts::cleanup()
{
    QApplication::setFont(font_);
}

QTEST_MAIN(TstDialogTexts)
#include "tst_dialogtexts.moc"
