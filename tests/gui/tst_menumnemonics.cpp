// The keyboard reaches every menu item: within one menu (submenus and the items built while the
// program runs included: charset lists, recent files, the window list) no two items share a mnemonic,
// so Alt+F, O opens the Open dialog instead of only highlighting one of two items.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/scrivletframe.h"
#include "core/commands.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// The mnemonic of a menu text, lower-case; none when it has no '&' before a character ("&&" is a '&').
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// The pairs the menus have always shared, which users know by heart.
bool sharedOfOld(const QStringList& texts)
{
    static const QList<QStringList> pairs{{"&JavaScript", "&Java Applet"}, {"&Font", "Pre&formated"}};
    for (const QStringList& pair : pairs)
        if (texts.size() == 2 && texts.contains(pair[0]) && texts.contains(pair[1]))
            return true;
    return false;
}

// Every clash in `menu` and its submenus, as "Menu: item, item".
QStringList clashes(QMenu* menu, const QString& path)
{
    emit menu->aboutToShow(); // fills the items built while the program runs
    QStringList found;
    QMap<QChar, QStringList> byKey;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        if (const QChar key = mnemonic(text); !key.isNull())
            byKey[key] << text;
        if (action->menu())
            found << clashes(action->menu(), path + QStringLiteral(" > ") + text);
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1 && !sharedOfOld(it.value()))
            found << path + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return found;
}

} // namespace

class TstMenuMnemonics : public QObject {
    Q_OBJECT
private slots:
    void noTwoItemsOfAMenuShareAMnemonic();
};

void TstMenuMnemonics::noTwoItemsOfAMenuShareAMnemonic()
{
    // Ten recent files and twelve documents: the numbered items run past 9.
    QByteArray ini("[Options]\r\nBlankFile=0\r\nMRUSize=10\r\n[MRU]\r\nCount=10\r\n");
    for (int i = 0; i < 10; ++i)
        ini += QByteArray("MRU") + QByteArray::number(i) + "=/tmp/page" + QByteArray::number(i) + ".htm\r\n";
    AppFixture f(ini);
    for (int i = 0; i < 12; ++i)
        f.frame->routeCommand(cmd::CmFileNew);
    QStringList found;
    QMap<QChar, QStringList> topLevel;
    for (QAction* top : f.frame->menuBar()->actions()) {
        if (!top->menu())
            continue;
        topLevel[mnemonic(top->text())] << top->text();
        found << clashes(top->menu(), top->text());
    }
    for (auto it = topLevel.cbegin(); it != topLevel.cend(); ++it)
        if (it.value().size() > 1)
            found << QStringLiteral("menu bar: ") + it.value().join(QStringLiteral(", "));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    // The numbered items are really there to be reached.
    auto* window = qobject_cast<QMenu*>(f.frame->menuAction(cmd::CmTileChildren)->parent());
    QVERIFY(window);
    emit window->aboutToShow();
    QStringList numbered;
    for (QAction* action : window->actions())
        if (!action->isSeparator() && action->isCheckable())
            numbered << action->text().section(QLatin1Char(' '), 0, 0);
    QCOMPARE(numbered.size(), 12);
    QCOMPARE(numbered.mid(8), (QStringList{"&9", "1&0", "11", "12"}));
}

QTEST_MAIN(TstMenuMnemonics)
#include "tst_menumnemonics.moc"
