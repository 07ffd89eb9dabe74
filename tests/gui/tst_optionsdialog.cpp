// The options dialog on its own and through the running program's Options command.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/optionsdialog.h"
#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// The questions of a dialog made without the program (none is expected): answered, never shown.
QueuedDialogs noDialogs;

// The browser controls' state: "<radio> path=<text> ro=<0|1> browse=<0|1>".
QString browserState(const TOptionsDialog& d)
{
    // Chooses the radio label in order: sys when the system button is checked, else ext when the
    // external one is, else none. Browse is the path field and Brz the button that opens the
    // picker. With the defaults this gives "sys path= ro=1 browse=0": the path is locked and the
    // picker is disabled.
    return QStringLiteral("%1 path=%2 ro=%3 browse=%4")
        .arg(d.sys->isChecked() ? QStringLiteral("sys") : d.spec->isChecked() ? QStringLiteral("ext") : QStringLiteral("none"))
        .arg(d.Browse->text())
        .arg(int(d.Browse->isReadOnly()))
        .arg(int(d.Brz->isEnabled()));
}

// Three digits, one for each of check, blank and HtmlColor, in that order. For example, "010"
// means only blank is checked. In okCopiesBack, unchecking check clears LCTag, so the first digit
// follows LCaseTag.
QString checks(const TOptionsDialog& d)
{
    return QStringLiteral("%1%2%3").arg(int(d.check->isChecked())).arg(int(d.blank->isChecked())).arg(int(d.HtmlColor->isChecked()));
}

} // namespace

// Some slots build the dialog directly, with no parent and the noDialogs queue. Others reach it
// through the program's Options command, where an AnsweringDialogs stands in for the modal exec
// and works the controls.
class TstOptionsDialog : public QObject {
    Q_OBJECT

private slots:
    void initialState_data();
    void initialState();
    void everyOptionIsShownAndGivenBack();
    void textsAndOrder();
    void radioButtons();
    void fieldLimits();
    void sizeTyping_data();
    void sizeTyping();
    void browse();
    void okCopiesBack_data();
    void okCopiesBack();
    void cancelChangesNothing();
    void helpWithHtmlSwitches();
};

void TstOptionsDialog::initialState_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("checks");
    QTest::newRow("defaults: system browser, path locked and empty, 4, all three checked")
        << QByteArray() << QStringLiteral("sys path= ro=1 browse=0") << QStringLiteral("4") << QStringLiteral("111");
    // LCaseTag=0, BlankFile=1 and HColor=0 give the check digits "010". SysBrowser=0 selects ext,
    // and BrowserPath appears in the unlocked field.
    QTest::newRow("a given record: external browser frees the path and Browse")
        << QByteArray("[Options]\r\nLCaseTag=0\r\nBlankFile=1\r\nSysBrowser=0\r\nMRUSize=12\r\nHColor=0\r\n"
                      "BrowserPath=/opt/Web Browser/run\r\n")
        << QStringLiteral("ext path=/opt/Web Browser/run ro=0 browse=1") << QStringLiteral("12") << QStringLiteral("010");
}

void TstOptionsDialog::initialState()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, browser);
    QFETCH(QString, size);
    QFETCH(QString, checks);
    AppFixture f(ini);
    // The dialog is filled from the settings the fixture read from the ini text. An empty text
    // leaves the defaults.
    TOptionsDialog d(f.frame, f.app->settings(), f.dialogs);
    QCOMPARE(d.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(browserState(d), browser);
    QCOMPARE(d.MRU->text(), size);
    QCOMPARE(::checks(d), checks);
}

// Each option has its control: shown with a value other than its default, OK gives every option back
// as it was.
void TstOptionsDialog::everyOptionIsShownAndGivenBack()
{
    SettingsRecord shown;
    for (const OptionRow& row : OptionRows) {
        OptionInput other = optionInput(shown, row);
        if (bool* checked = std::get_if<bool>(&other))
            *checked = !*checked;
        else
            other = std::string("17");
        takeOptionInput(shown, row, other);
    }
    TOptionsDialog d(nullptr, shown, noDialogs);
    SettingsRecord back;
    // TransferData is what OK would hand back, copied into a fresh record so only values carried
    // by the controls can reach it.
    d.TransferData().copyTo(back);
    for (const OptionRow& row : OptionRows) {
        // Each of the three checks is labelled with the row's key, so a failure names the option.
        QVERIFY2(d.controlOf(row), row.key.data());
        QVERIFY2(optionInput(back, row) != optionInput(SettingsRecord{}, row), row.key.data());
        QVERIFY2(optionInput(back, row) == optionInput(shown, row), row.key.data());
    }
}

void TstOptionsDialog::textsAndOrder()
{
    TOptionsDialog d(nullptr, SettingsRecord{}, noDialogs);
    QStringList texts;
    // Walks the focus chain starting at OK, recording each button's text or each line edit's
    // object name; this is the Tab order a keyboard user meets.
    for (QWidget* w = d.findChild<QPushButton*>(QStringLiteral("ok")); w; w = w->nextInFocusChain()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            texts << e->objectName();
        // Stops when the chain comes back to OK. The 20-entry cap ends the loop if the chain never
        // returns there.
        if (w->nextInFocusChain() == d.findChild<QPushButton*>(QStringLiteral("ok")) || texts.size() > 20)
            break;
    }
    QCOMPARE(texts, QStringList({QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("browserPath"),
                                 QStringLiteral("mruSize"), QStringLiteral("Use Lowercase HTML Tags"),
                                 QStringLiteral("Browse..."), QStringLiteral("Use System Browser (Recommended)"),
                                 QStringLiteral("Specify External Browser"), QStringLiteral("Start At Blank File"),
                                 QStringLiteral("Use HTML background color "),
                                 QStringLiteral("Reopen the documents of the last session"),
                                 QStringLiteral("Check the page while typing"),
                                 QStringLiteral("Close tags while typing"), QStringLiteral("Offer names while typing"),
                                 QStringLiteral("Highlight the matching tag"),
                                 QStringLiteral("Fold elements in a margin")}));
    // findChild returns the first QLabel found, here the label of the list-size field.
    QCOMPARE(d.findChild<QLabel*>()->text(), QStringLiteral("Size of Most Recently Used Files List: "));
}

void TstOptionsDialog::radioButtons()
{
    TOptionsDialog d(nullptr, SettingsRecord{}, noDialogs);
    d.show();
    // Choosing the external browser unlocks the path field and enables the picker button.
    QTest::mouseClick(d.spec, Qt::LeftButton);
    QCOMPARE(browserState(d), QStringLiteral("ext path= ro=0 browse=1"));
    QTest::keyClicks(d.Browse, QStringLiteral("/usr/bin/Viewer"));
    // Going back to the system browser locks the field again but keeps the typed path.
    QTest::mouseClick(d.sys, Qt::LeftButton);
    QCOMPARE(browserState(d), QStringLiteral("sys path=/usr/bin/Viewer ro=1 browse=0"));
    QTest::keyClicks(d.Browse, QStringLiteral("X")); // locked: typing does nothing
    QCOMPARE(d.Browse->text(), QStringLiteral("/usr/bin/Viewer"));
    // The locked path is still handed back in Browser, not cleared.
    QCOMPARE(d.TransferData().Browser, std::string("/usr/bin/Viewer"));
}

void TstOptionsDialog::fieldLimits()
{
    SettingsRecord record;
    record.SysBrowser = false;
    TOptionsDialog d(nullptr, record, noDialogs);
    d.show();
    QTest::keyClicks(d.Browse, QString(120, QLatin1Char('p')));
    // 120 keys typed and 100 kept: the field takes at most 100 characters.
    QCOMPARE(d.Browse->text().size(), 100);
}

void TstOptionsDialog::sizeTyping_data()
{
    // Keys: '^' selects all, '>' goes to the end, '\b' is Backspace; anything else is typed.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // The field takes digits only and at most two of them. For "^a1-b23", select-all is followed
    // by 1, 2 and 3, and the 3 is refused.
    QTest::newRow("typed over a size: digits only, two of them") << 4 << QStringLiteral("^a1-b23") << QStringLiteral("12");
    QTest::newRow("typed over a stored 3-digit size: no third digit") << 150 << QStringLiteral("^1a234") << QStringLiteral("12");
    // A stored value that typing could not produce, such as 150 or -3, is still shown whole.
    // Typing can shorten it but never lengthen it back.
    QTest::newRow("stored 3-digit size is shown whole and takes nothing more") << 150 << QStringLiteral(">7x") << QStringLiteral("150");
    QTest::newRow("stored 3-digit size can be shortened") << 150 << QStringLiteral(">\b") << QStringLiteral("15");
    // 150 loses its last digit and becomes "15", and the 0 is refused because two digits are
    // already there.
    QTest::newRow("shortened to two digits, its third digit cannot come back") << 150 << QStringLiteral(">\b0") << QStringLiteral("15");
    // Two Backspaces leave "1", the 5 is accepted, and the 0 is refused.
    QTest::newRow("shortened to one digit, a second may be typed, no third") << 150 << QStringLiteral(">\b\b50") << QStringLiteral("15");
    QTest::newRow("stored negative size is shown whole and takes nothing more") << -3 << QStringLiteral(">7x") << QStringLiteral("-3");
    QTest::newRow("stored negative size can be shortened") << -3 << QStringLiteral(">\b") << QStringLiteral("-");
}

void TstOptionsDialog::sizeTyping()
{
    QFETCH(int, stored);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    SettingsRecord record;
    record.MRUSize = stored;
    TOptionsDialog d(nullptr, record, noDialogs);
    d.show();
    QCOMPARE(d.MRU->text(), QString::number(stored));
    // Turns each character of the row's key string into the key press described above the rows.
    for (const QChar key : keys) {
        if (key == QLatin1Char('^'))
            QTest::keyClick(d.MRU, Qt::Key_A, Qt::ControlModifier);
        else if (key == QLatin1Char('>'))
            QTest::keyClick(d.MRU, Qt::Key_End);
        else if (key == QLatin1Char('\b'))
            QTest::keyClick(d.MRU, Qt::Key_Backspace);
        else
            QTest::keyClicks(d.MRU, QString(key));
    }
    QCOMPARE(d.MRU->text(), shown);
}

void TstOptionsDialog::browse()
{
    QueuedDialogs dialogs;
    SettingsRecord record;
    record.SysBrowser = false;
    record.BrowserPath = "/old/browser";
    TOptionsDialog d(nullptr, record, dialogs);
    d.show();
    const QString longPath = QStringLiteral("/opt/") + QString(150, QLatin1Char('L')) + QStringLiteral("/Run");
    // Answers are used in order, one for each click: a path, an empty answer standing for Cancel,
    // and a path of more than 150 characters.
    dialogs.openAnswers << QStringLiteral("/usr/bin/Web Browser") << QString() << longPath;
    QTest::mouseClick(d.Brz, Qt::LeftButton);
    QCOMPARE(d.Browse->text(), QStringLiteral("/usr/bin/Web Browser"));
    // value(0) gives an empty request if none was recorded, so the comparisons fail instead of
    // indexing past the end.
    const DialogProvider::FileRequest request = dialogs.openRequests.value(0);
    QCOMPARE(request.caption, QStringLiteral("Select Browser"));
    QCOMPARE(request.filters.size(), 2);
    QCOMPARE(request.filters[0].description, QStringLiteral("All Programs"));
    QCOMPARE(request.filters[1].description, QStringLiteral("All Files (*.*)"));
    QCOMPARE(request.selectedFilter, 0);
    QVERIFY(request.executablesOnly);
    QTest::mouseClick(d.Brz, Qt::LeftButton); // cancelled: path stays
    QCOMPARE(d.Browse->text(), QStringLiteral("/usr/bin/Web Browser"));
    // A path set by the picker is expected whole, even though typing stops at 100 characters.
    QTest::mouseClick(d.Brz, Qt::LeftButton); // longer than the field: shown whole
    QCOMPARE(d.Browse->text(), longPath);
}

void TstOptionsDialog::okCopiesBack_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<int>("pathLength");
    QTest::newRow("typed size taken") << QStringLiteral("12") << 12 << 30;
    QTest::newRow("empty size gives 0") << QString() << 0 << 30;
    // A 160-character path is cut to its first 100 when it is stored in the settings.
    QTest::newRow("path over 100 characters: first 100 kept") << QStringLiteral("7") << 7 << 160;
}

void TstOptionsDialog::okCopiesBack()
{
    QFETCH(QString, size);
    QFETCH(int, expectedSize);
    QFETCH(int, pathLength);
    AppFixture f;
    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    const QByteArray iniBefore = readFile(f.iniPath());
    const QString path = QStringLiteral("/b/") + QString(pathLength - 3, QLatin1Char('W'));
    // Stands in for the modal run: it works the controls as a user would and returns Accepted, as
    // OK does.
    dialogs.answer = [&](QDialog& dialog) {
        auto& d = static_cast<TOptionsDialog&>(dialog);
        d.spec->click();
        // Raises the field limit so the full path gets into the field. Any cut then happens on the
        // way into the settings.
        d.Browse->setMaxLength(pathLength);
        d.Browse->setText(path);
        d.MRU->setText(size);
        d.check->setChecked(false);
        d.blank->setChecked(false);
        d.HtmlColor->setChecked(false);
        return int(QDialog::Accepted);
    };
    QVERIFY(f.frame->routeCommand(cmd::CmOptions));
    QCOMPARE(dialogs.execTitles, QStringList{QStringLiteral("Options")});
    // Unchecking check gives LCTag false; the other two unchecked boxes give blnk and HColor
    // false.
    QCOMPARE(f.app->settings().LCTag, false);
    QCOMPARE(f.app->settings().MRUSize, expectedSize);
    QCOMPARE(f.app->settings().SysBrowser, false);
    QCOMPARE(f.app->settings().blnk, false);
    QCOMPARE(f.app->settings().HColor, false);
    QCOMPARE(QString::fromStdString(f.app->settings().BrowserPath), path.left(100));
    // OK changes the settings held in memory only. The ini file is unchanged at this point.
    QCOMPARE(readFile(f.iniPath()), iniBefore); // nothing written yet

    // Opened again in the same run, the dialog shows the new values.
    QString shown;
    // A second run reads what the dialog shows and returns Rejected, so nothing changes.
    dialogs.answer = [&](QDialog& dialog) {
        auto& d = static_cast<TOptionsDialog&>(dialog);
        shown = d.MRU->text() + QLatin1Char(' ') + browserState(d).left(3);
        return int(QDialog::Rejected);
    };
    QVERIFY(f.frame->routeCommand(cmd::CmOptions));
    // "12 ext", "0 ext" or "7 ext": the accepted size and browser choice, as they come back.
    QCOMPARE(shown, QString::number(expectedSize) + QStringLiteral(" ext"));
}

void TstOptionsDialog::cancelChangesNothing()
{
    AppFixture f;
    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    // Changes every kind of control and then rejects.
    dialogs.answer = [](QDialog& dialog) {
        auto& d = static_cast<TOptionsDialog&>(dialog);
        d.spec->click();
        d.Browse->setText(QStringLiteral("/x"));
        d.MRU->setText(QStringLiteral("9"));
        d.check->setChecked(false);
        return int(QDialog::Rejected);
    };
    QVERIFY(f.frame->routeCommand(cmd::CmOptions));
    // All four settings keep the defaults seen in initialState: lowercase tags on, size 4, system
    // browser, empty path.
    QCOMPARE(f.app->settings().LCTag, true);
    QCOMPARE(f.app->settings().MRUSize, 4);
    QCOMPARE(f.app->settings().SysBrowser, true);
    QCOMPARE(f.app->settings().BrowserPath, std::string());
}

void TstOptionsDialog::helpWithHtmlSwitches()
{
    // A file that switched one off: the dialog shows it, OK takes the changes, and the open document
    // follows once its editor has the focus again.
    AppFixture f("[Options]\r\nMatchTags=0\r\n");
    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    QString shown;
    dialogs.answer = [&](QDialog& dialog) {
        auto& d = static_cast<TOptionsDialog&>(dialog);
        for (QCheckBox* box : {d.closeTags, d.completeNames, d.matchTags, d.foldElements})
            shown += QString::number(int(box->isChecked()));
        d.matchTags->setChecked(true);
        d.foldElements->setChecked(false);
        return int(QDialog::Accepted);
    };
    TScrivletEdit& editor = *f.editor();
    // Folding starts on, so margin 2 has a width before the dialog runs.
    QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 2L) > 0);
    QVERIFY(f.frame->routeCommand(cmd::CmOptions));
    // Confirms the dialog showed the file's values before the answer changed them.
    QCOMPARE(shown, QStringLiteral("1101"));
    QVERIFY(f.app->settings().closeTags && f.app->settings().completeNames && f.app->settings().matchTags);
    QVERIFY(!f.app->settings().foldElements);
    // The editor applies the new options only when it gets the focus again. The FocusIn event is
    // sent by hand so the test does not depend on the window manager.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(&editor, &focus);
    // With folding turned off, margin 2 now has zero width.
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 2L), 0L);
}

QTEST_MAIN(TstOptionsDialog)
#include "tst_optionsdialog.moc"
