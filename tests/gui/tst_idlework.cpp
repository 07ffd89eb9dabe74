// After an open, a paste or a Replace All in a shown editor, the editor finishes its background work
// and goes idle: nothing keeps a timer firing once there is nothing left to colour. A page of normal
// lines is coloured as far as it is shown (a large one not at all) and a page of one very long line in
// slices until the line is done; neither may keep a core busy afterwards.

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include "core/settings.h"
#include "documents/documentcontext.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;

const QByteArray line("<p class=\"x\">Lorem <b>ipsum</b> dolor &amp; sit amet, consectetur.</p>\r\n");

QByteArray page(qsizetype bytes, bool oneLine)
{
    QByteArray unit = line;
    if (oneLine)
        unit.chop(2);
    QByteArray text("<!-- first -->");
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    return text;
}

// Counts the firings of timers that fire whenever the event loop is free: the editing component's idle
// work runs on one (it belongs to no widget, so it is seen through the application's event filter).
class IdleTimerWatch : public QObject {
public:
    IdleTimerWatch() { QCoreApplication::instance()->installEventFilter(this); }
    // True when no such timer fired during a tenth of a second of free event loop.
    bool staysQuiet()
    {
        fired_ = 0;
        QTest::qWait(100);
        return fired_ == 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            if (auto* timer = qobject_cast<QTimer*>(watched); timer && timer->interval() == 0)
                ++fired_;
        return false;
    }

private:
    int fired_ = 0;
};

struct Shown {
    // The editor asks nothing here; its context only has to exist.
    SettingsRecord options;
    DialogProvider dialogs;
    DocumentContext context{&options, &dialogs, {}};
    TScrivletEdit editor{context};
    Shown()
    {
        editor.resize(800, 600);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
    }
    void paint() { editor.viewport()->repaint(); }
};

} // namespace

class TestIdleWork : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void editorGoesIdle_data();
    void editorGoesIdle();

private:
    QTemporaryDir folder_;
};

void TestIdleWork::initTestCase()
{
    QVERIFY(folder_.isValid());
}

void TestIdleWork::editorGoesIdle_data()
{
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<QString>("after");
    const QList<std::tuple<const char*, qsizetype, bool>> pages = {
        {"1 MiB of lines (coloured)", 1 << 20, false},
        {"20 MiB of lines (uncoloured)", 20 << 20, false},
        {"20 MiB in one line (coloured in slices)", 20 << 20, true},
    };
    for (const auto& [name, bytes, oneLine] : pages)
        for (const QString& after : {QStringLiteral("open"), QStringLiteral("paste"), QStringLiteral("replace all")})
            QTest::addRow("%s, %s", name, qPrintable(after)) << bytes << oneLine << after;
}

void TestIdleWork::editorGoesIdle()
{
    QFETCH(qsizetype, bytes);
    QFETCH(bool, oneLine);
    QFETCH(QString, after);

    const QString path = folder_.filePath(QStringLiteral("page-%1-%2.htm").arg(bytes).arg(oneLine));
    if (!QFile::exists(path)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page(bytes, oneLine));
    }
    Shown shown;
    QVERIFY(shown.editor.ReplaceWith(path));
    shown.paint();
    if (after == QLatin1String("paste")) {
        QApplication::clipboard()->setText(QString::fromLatin1(line.repeated(200)));
        shown.editor.SendScintilla(Sci::SCI_GOTOPOS, shown.editor.SendScintilla(Sci::SCI_GETLENGTH) / 2);
        shown.editor.paste();
        shown.paint();
    } else if (after == QLatin1String("replace all")) {
        QVERIFY(shown.editor.replaceAll(QStringLiteral("first"), QStringLiteral("FIRST"), true, false) == 1);
        shown.paint();
    }
    // The background work may take its time (a long line is coloured a slice at a time), but it ends.
    IdleTimerWatch idle;
    QTRY_VERIFY_WITH_TIMEOUT(idle.staysQuiet(), 10000);
    // And it stays ended: painting again what is already coloured starts nothing new.
    shown.paint();
    QVERIFY(idle.staysQuiet());
}

QTEST_MAIN(TestIdleWork)
#include "tst_idlework.moc"
