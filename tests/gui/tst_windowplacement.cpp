// Where new document windows stand and how large they are when they do not open maximized.

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include "app/scrivletframe.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// With BlankFile=0 the frame starts with no document, which the cascade test's child count of 0
// needs; BlankFile=1 gives the start-up document the restore test uses.
const QByteArray kNoStartDocument("[Options]\r\nBlankFile=0\r\n");
const QByteArray kStartDocument("[Options]\r\nBlankFile=1\r\n");

// Windows are placed and bounded within the MDI client's viewport.
QSize areaSize(AppFixture& f) { return f.client()->viewport()->size(); }

// Three quarters each way by integer division, e.g. an 800x600 area gives 600x450.
QSize defaultSize(AppFixture& f) { return QSize(areaSize(f).width() * 3 / 4, areaSize(f).height() * 3 / 4); }

// The cascade step is the title-bar height from the window's own style, so the expected positions
// follow whatever style is running.
int captionHeight(const QMdiSubWindow& window)
{
    QStyleOptionTitleBar caption;
    caption.initFrom(&window);
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &caption, &window);
}

QString placeOf(const QWidget& w)
{
    return QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height());
}

} // namespace

class TstWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void newWindowsCascadeAndWrap();
    void restoredWindowTakesDefaultPlace_data();
    void restoredWindowTakesDefaultPlace();
    void cascadePlacesWindowsAsNewDoes_data();
    void cascadePlacesWindowsAsNewDoes();
};

// Each new window is three quarters of the area each way, one caption down and right of the one
// before, and starts again at the top-left corner when the next step would leave the area.
void TstWindowPlacement::newWindowsCascadeAndWrap()
{
    AppFixture f(kNoStartDocument);
    QCOMPARE(f.childCount(), 0);
    const QSize area = areaSize(f);
    // The area must be large enough for several steps before the cascade wraps.
    QVERIFY2(area.width() > 400 && area.height() > 300, qPrintable(QStringLiteral("%1x%2").arg(area.width()).arg(area.height())));

    QPoint expected(0, 0);
    int step = 0;
    bool wrapped = false;
    // At most 12 windows are opened, and the loop ends at the first wrap.
    for (int i = 0; i < 12 && !wrapped; ++i) {
        TMDIScrivletChild* child = f.client()->OpenFile(nullptr);
        AppFixture::settle();
        QVERIFY(!child->isMaximized());
        step = captionHeight(*child);
        if (i > 0) {
            expected += QPoint(step, step);
            // With an 800x600 area, 600x450 windows and a step of 20, window 7 stands at 140,140
            // (bottom 590); window 8 would reach 610 > 600, so it goes to 0,0.
            if (expected.x() + defaultSize(f).width() > area.width() || expected.y() + defaultSize(f).height() > area.height()) {
                expected = QPoint(0, 0);
                wrapped = true;
            }
        }
        QVERIFY2(child->geometry() == QRect(expected, defaultSize(f)),
                 qPrintable(QStringLiteral("window %1 at %2, expected %3,%4 %5x%6")
                                .arg(i).arg(placeOf(*child)).arg(expected.x()).arg(expected.y())
                                .arg(defaultSize(f).width()).arg(defaultSize(f).height())));
        // Every window, wrapped or not, must lie wholly inside the area.
        QVERIFY(QRect(QPoint(0, 0), area).contains(child->geometry()));
    }
    // The step must be large enough that the cascade really moves windows apart.
    QVERIFY(step >= 10);
    QVERIFY2(wrapped, "the cascade never came back to the top-left corner");
}

void TstWindowPlacement::restoredWindowTakesDefaultPlace_data()
{
    QTest::addColumn<bool>("startDocument");
    QTest::newRow("the start-up document, made maximized before the area was shown") << true;
    QTest::newRow("a new document made maximized because the active one was") << false;
}

// A window that opened maximized, once restored, stands where a window opened normally would.
void TstWindowPlacement::restoredWindowTakesDefaultPlace()
{
    QFETCH(bool, startDocument);
    AppFixture f(startDocument ? kStartDocument : kNoStartDocument);
    if (!startDocument) {
        // The active window is maximized, so the next new window must open maximized too.
        f.client()->OpenFile(nullptr)->showMaximized();
        AppFixture::settle();
        TMDIScrivletChild* child = f.client()->OpenFile(nullptr);
        QVERIFY(child->isMaximized());
    }
    TMDIScrivletChild* child = f.child();
    QVERIFY(child && child->isMaximized());
    child->showNormal();
    AppFixture::settle();
    QVERIFY(!child->isMaximized());
    // Once restored, the window has the default size, not a size taken from its maximized state.
    QCOMPARE(child->size(), defaultSize(f));
    QVERIFY2(QRect(QPoint(0, 0), areaSize(f)).contains(child->geometry()), qPrintable(placeOf(*child)));
}

void TstWindowPlacement::cascadePlacesWindowsAsNewDoes_data()
{
    QTest::addColumn<bool>("frontMaximized");
    QTest::newRow("windows moved and resized by the user") << false;
    QTest::newRow("the front window maximized") << true;
}

// Window > Cascade gives every window the size New gives it and steps them from the top-left corner,
// the front window last and still in front; a minimized window stays minimized.
void TstWindowPlacement::cascadePlacesWindowsAsNewDoes()
{
    QFETCH(bool, frontMaximized);
    AppFixture f(kNoStartDocument);
    for (int i = 0; i < 4; ++i)
        f.client()->OpenFile(nullptr);
    AppFixture::settle();
    const QList<TMDIScrivletChild*> children = f.client()->children();
    // A small, off-cascade geometry, so Cascade has to both move and resize this window.
    children[0]->setGeometry(300, 200, 120, 90);
    // The minimized window must be left out of the cascade and stay minimized.
    children[2]->showMinimized();
    TMDIScrivletChild* front = children[1];
    f.client()->setActiveSubWindow(front);
    if (frontMaximized)
        front->showMaximized();
    AppFixture::settle();

    QVERIFY(f.frame->routeCommand(cmd::CmCascadeChildren));
    AppFixture::settle();
    QList<QMdiSubWindow*> shown;
    // StackingOrder lists windows from back to front, so after minimized ones are skipped the
    // front window should come last.
    for (QMdiSubWindow* window : f.client()->subWindowList(QMdiArea::StackingOrder))
        if (!window->isMinimized())
            shown << window;
    QCOMPARE(shown.size(), 3);
    const int step = captionHeight(*front);
    // The i-th shown window stands at i steps from the top-left corner with the default size.
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(shown[i]->geometry() == QRect(QPoint(i * step, i * step), defaultSize(f)),
                 qPrintable(QStringLiteral("window %1 at %2").arg(i).arg(placeOf(*shown[i]))));
    QCOMPARE(shown.last(), front);
    // After Cascade, the front window is still the active child.
    QCOMPARE(f.child(), front);
    QVERIFY(children[2]->isMinimized());
}

QTEST_MAIN(TstWindowPlacement)
#include "tst_windowplacement.moc"
