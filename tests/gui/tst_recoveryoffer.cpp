// The start-up offer of documents an earlier run left unsaved: only the user's work, each told apart
// by name or first words, size and time, chosen one by one; the dialog centred on the main window;
// the recovered documents in place of the start-up document.

#include <optional>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/recoverydialog.h"
#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/charset.h"
#include "core/recoveryrecord.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

const QByteArray kStartDocument("[Options]\r\nBlankFile=1\r\n");

struct Copy {
    // An empty name makes leaveDeadRun write a copy with no file name, which the dialog lists as
    // New Document followed by its first words.
    QByteArray fileName; // empty: untitled
    QByteArray text;
    std::optional<Charset> charset = std::nullopt; // none: a copy written before charsets were kept
};

// Every copy's modification time is set to this moment, so the dialog's third column can be
// checked against one locale-formatted string.
const QDateTime kWritten(QDate(2024, 3, 5), QTime(14, 7));

QString recoveryRoot(AppFixture& f) { return f.path(QStringLiteral("state/scrivlet/recovery")); }

// Leaves the folder of a run that died: its lock file held by nobody and one copy per document, each
// last written at kWritten.
QString leaveDeadRun(AppFixture& f, const QList<Copy>& copies)
{
    // The run folder has a fixed name, and each test leaves exactly one dead run.
    const QString folder = recoveryRoot(f) + QStringLiteral("/4242-1700000000000");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkpath(folder))
        return {};
    // Owner-only modes on the state folder, the root and the run matter because the journal test
    // shows that a root others may write yields no previous runs at all.
    for (const QString& path : {f.path(QStringLiteral("state/scrivlet")), recoveryRoot(f), folder})
        QFile::setPermissions(path, ownerOnly);
    // The empty lock file is not held by any live process, so the run counts as dead.
    writeFile(folder + QStringLiteral("/lock"), {});
    // Copies are numbered doc-1.rec upwards in list order, and the dialog's rows keep that order
    // among the documents it offers.
    for (qsizetype i = 0; i < copies.size(); ++i) {
        RecoveryInfo info;
        info.fileName = copies[i].fileName.toStdString();
        info.codePage = 65001;
        info.eolMode = 0;
        info.charset = copies[i].charset;
        const QByteArray header = QByteArray::fromStdString(encodeRecoveryHeader(info, copies[i].text.size()));
        const QString path = folder + QStringLiteral("/doc-%1.rec").arg(i + 1);
        QFile file(path);
        // The flush comes before setFileTime so that no buffered bytes reach the disk later and
        // move the timestamp; any failure returns an empty path, which every caller rejects with
        // QVERIFY.
        if (!file.open(QIODevice::WriteOnly) || file.write(header + copies[i].text) < 0 || !file.flush()
            || !file.setFileTime(kWritten, QFileDevice::FileModificationTime))
            return {};
    }
    return folder;
}

// Returns the text of one column, one entry per top-level row, from top to bottom.
QStringList column(const QTreeWidget& list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}

// The expected size is the locale's traditional binary format of the text length alone, without
// the header; for example, mine's 13 bytes give the same string the dialog shows.
QString sizeText(qsizetype bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

class TstRecoveryOffer : public QObject {
    Q_OBJECT

private slots:
    void offersTheWorkAndRecoversTheChosen();
    void untouchedNewDocumentsAreNotOffered();
    void standsCentredOnTheMainWindow();
    void recoveredDocumentsSaveInTheirCharset();
    void bigRecoveryShowsProgress_data();
    void bigRecoveryShowsProgress();
};

void TstRecoveryOffer::offersTheWorkAndRecoversTheChosen()
{
    // kStartDocument makes the fixture open with a single start-up document, which the recovered
    // documents must replace.
    AppFixture f(kStartDocument);
    QCOMPARE(f.childCount(), 1); // the start-up document
    const QByteArray page = QFile::encodeName(f.path(QStringLiteral("page.htm")));
    const QByteArray holiday = "<HTML>\r\n<h1>Holiday plans</h1>\r\nfly north\r\n</HTML> ";
    const QByteArray mine = "<p>mine</p>\r\n";
    const QByteArray shopping = "<html>Shopping list: eggs, milk, bread, butter, cheese and more things</html> ";
    // Of the five copies, the first and third are only the blank HTML skeleton and must not be
    // offered, so the list has three rows.
    const QString folder = leaveDeadRun(f, {{{}, "<HTML>\r\n\r\n</HTML> "},
                                            {{}, holiday},
                                            {{}, "<html>\r\n\r\n</html> "},
                                            {page, mine},
                                            {{}, shopping}});
    QVERIFY(!folder.isEmpty());

    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    dialogs.answer = [&](QDialog& shown) {
        auto& dialog = static_cast<RecoveryDialog&>(shown);
        const QTreeWidget& list = *dialog.list();
        // The checks run inside a void lambda because QCOMPARE and QVERIFY return without a value
        // when they fail, which would not compile inside the int-returning answer.
        [&] {
            // Tags and line breaks are dropped from a new document's first words, and a long start
            // is cut at a word with an ellipsis, as the shopping row shows.
            QCOMPARE(column(list, 0), QStringList({QStringLiteral("New Document: \"Holiday plans fly north\""),
                                                   QString::fromUtf8(page),
                                                   QStringLiteral("New Document: \"Shopping list: eggs, milk, "
                                                                  "bread, butter, cheese\u2026\"")}));
            QCOMPARE(column(list, 1), QStringList({sizeText(holiday.size()), sizeText(mine.size()),
                                                   sizeText(shopping.size())}));
            const QString when = QLocale().toString(kWritten, QLocale::ShortFormat);
            QCOMPARE(column(list, 2), QStringList({when, when, when}));
            // Every document checked at first; with none checked there is nothing to recover.
            QPushButton* recover = nullptr;
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&Recover"))
                    recover = button;
            // Unchecking every row must disable Recover; checking rows 0 and 1 re-enables it and
            // leaves shopping unchosen.
            for (int row = 0; row < list.topLevelItemCount(); ++row) {
                QCOMPARE(list.topLevelItem(row)->checkState(0), Qt::Checked);
                list.topLevelItem(row)->setCheckState(0, Qt::Unchecked);
            }
            QVERIFY(recover && !recover->isEnabled());
            list.topLevelItem(0)->setCheckState(0, Qt::Checked);
            list.topLevelItem(1)->setCheckState(0, Qt::Checked);
            QVERIFY(recover->isEnabled());
        }();
        return int(RecoveryDialog::Recover);
    };
    offerRecovery(*f.app);
    AppFixture::settle();

    // Exactly one modal dialog was executed, with the application's title.
    QCOMPARE(dialogs.execTitles, QStringList({QStringLiteral("Scrivlet")}));
    // The two chosen documents, unsaved, and nothing else: the start-up document made way.
    const QList<TMDIScrivletChild*> children = f.documentArea()->children();
    QCOMPARE(children.size(), 2);
    // The recovered documents open in list order: the untitled holiday text first, then mine under
    // page's name, both marked modified.
    QCOMPARE(documentBytes(*children[0]->client), holiday);
    QVERIFY(children[0]->client->FileName().isEmpty());
    QCOMPARE(documentBytes(*children[1]->client), mine);
    QCOMPARE(children[1]->client->FileName(), QString::fromUtf8(page));
    for (TMDIScrivletChild* child : children)
        QVERIFY(isModified(*child->client));
    // Recovery removes the whole run folder, so the unchosen shopping copy is lost as well.
    QVERIFY(!QFileInfo::exists(folder)); // the old copies went, the unchosen one with them
}

void TstRecoveryOffer::untouchedNewDocumentsAreNotOffered()
{
    AppFixture f(kStartDocument);
    // With only blank skeletons left, no dialog is executed, the folder is still removed and the
    // start-up document stays.
    const QString folder = leaveDeadRun(f, {{{}, "<HTML>\r\n\r\n</HTML> "}, {{}, "<html>\r\n\r\n</html> "}});
    QVERIFY(!folder.isEmpty());
    offerRecovery(*f.app);
    AppFixture::settle();
    QVERIFY(f.dialogs.execTitles.isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(f.childCount(), 1); // the start-up document stays
}

// Centred on the main window when it shows, and again when the main window takes its final place.
void TstRecoveryOffer::standsCentredOnTheMainWindow()
{
    AppFixture f(kStartDocument);
    const QString folder = leaveDeadRun(f, {{{}, "<p>draft</p>"}});
    QVERIFY(!folder.isEmpty());
    // The frame is given a known geometry and settled first, so its centre can be measured before
    // the dialog appears.
    f.frame->setGeometry(40, 30, 600, 400);
    AppFixture::settle();
    const QPoint firstFrameCentre = f.frame->frameGeometry().center();

    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    QPoint shownCentre, followedCentre, frameCentre;
    dialogs.answer = [&](QDialog& dialog) {
        dialog.show();
        AppFixture::settle();
        shownCentre = dialog.frameGeometry().center();
        // Moving and resizing the frame while the dialog is open checks that the dialog re-centres
        // itself and does not keep its first position.
        f.frame->setGeometry(200, 150, 900, 700);
        AppFixture::settle();
        followedCentre = dialog.frameGeometry().center();
        frameCentre = f.frame->frameGeometry().center();
        // Closed stands for dismissing the dialog without choosing, and it must leave both the
        // copies and the start-up document alone.
        return int(RecoveryDialog::Closed);
    };
    offerRecovery(*f.app);
    // A tolerance of two pixels in Manhattan distance allows for rounding between the two frame
    // geometries.
    QVERIFY2((shownCentre - firstFrameCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(shownCentre.x()).arg(shownCentre.y())));
    QVERIFY2((followedCentre - frameCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 for %3,%4").arg(followedCentre.x()).arg(followedCentre.y())
                            .arg(frameCentre.x()).arg(frameCentre.y())));
    // Closed without an answer: the copies stay for the next start, the start-up document stays.
    QVERIFY(QFileInfo::exists(folder));
    QCOMPARE(f.childCount(), 1);
}

// A recovered page saves back in the charset its file was in; a copy from before charsets were kept
// saves its text as it is.
void TstRecoveryOffer::recoveredDocumentsSaveInTheirCharset()
{
    AppFixture f(kStartDocument);
    const QString russian = f.path(QStringLiteral("ru.htm"));
    const QString older = f.path(QStringLiteral("older.htm"));
    const QByteArray text = QStringLiteral("<p>\u041f\u0440\u0438\u0432\u0435\u0442</p>").toUtf8();
    // Both copies hold the same UTF-8 text; only the first records Windows1251 as its charset,
    // while the second has no charset, as in an older copy.
    const QString folder = leaveDeadRun(f, {{QFile::encodeName(russian), text, Charset::Windows1251},
                                            {QFile::encodeName(older), text}});
    QVERIFY(!folder.isEmpty());
    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    dialogs.answer = [](QDialog&) { return int(RecoveryDialog::Recover); };
    offerRecovery(*f.app);
    AppFixture::settle();

    const QList<TMDIScrivletChild*> children = f.documentArea()->children();
    QCOMPARE(children.size(), 2);
    for (TMDIScrivletChild* child : children) {
        QCOMPARE(documentBytes(*child->client), text); // shown as text either way
        QVERIFY(child->client->Save());
    }
    // The copy with a charset is saved back in that single-byte encoding, while the one without is
    // written as the very UTF-8 bytes it held.
    QCOMPARE(readFile(russian), QByteArray("<p>\xcf\xf0\xe8\xe2\xe5\xf2</p>"));
    QCOMPARE(readFile(older), text);
}

void TstRecoveryOffer::bigRecoveryShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled: the copy stays for the next start") << true;
    QTest::newRow("let run") << false;
}

void TstRecoveryOffer::bigRecoveryShowsProgress()
{
    QFETCH(bool, cancel);
    AppFixture f(kStartDocument);
    // Each line is 30 bytes, so (8 << 20) / 30 = 279620 repetitions make 8388600 bytes, just under
    // 8 MiB, large enough to bring up the progress dialog.
    const QByteArray text = QByteArray("<p>typed and never saved</p>\r\n").repeated((8 << 20) / 30);
    const QString folder = leaveDeadRun(f, {{{}, text}});
    QVERIFY(!folder.isEmpty());
    // The copy is read before recovery so that a cancelled run can be shown to leave it byte for
    // byte.
    const QByteArray copy = readFile(folder + QStringLiteral("/doc-1.rec"));

    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    dialogs.answer = [](QDialog&) { return int(RecoveryDialog::Recover); };
    // The watch is given the row's cancel flag; afterwards its shown and label fields record
    // whether a progress dialog appeared and what it announced.
    ProgressWatch seen(cancel);
    offerRecovery(*f.app);
    AppFixture::settle();

    QVERIFY(seen.shown);
    QVERIFY2(seen.label.startsWith(QStringLiteral("Recovering New Document: \"typed and never saved")),
             qPrintable(seen.label));
    // Neither cancelling nor a successful run may show a message box, and no progress dialog may
    // remain afterwards.
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(!progressDialogLeft());
    // The count is one either way: the recovered document replaces the start-up one, or the
    // start-up one stays.
    QCOMPARE(f.childCount(), 1);
    if (cancel) {
        // Nothing recovered: the start-up document stays, the old copy is kept whole.
        QCOMPARE(documentBytes(*f.editor()), QByteArray(" "));
        QCOMPARE(readFile(folder + QStringLiteral("/doc-1.rec")), copy);
    } else {
        QCOMPARE(documentBytes(*f.editor()), text);
        QVERIFY(isModified(*f.editor()));
        QVERIFY(!QFileInfo::exists(folder));
    }
}

QTEST_MAIN(TstRecoveryOffer)
#include "tst_recoveryoffer.moc"
