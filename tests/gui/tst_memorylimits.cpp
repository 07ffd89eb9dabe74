// A file larger than the memory left is refused with the read message and its reason, and every other
// document stays as it was: a sparse file far larger than free memory opened from the recent-files
// list, and, in a child process under a low RLIMIT_AS, a 1 GiB file and a Replace All that would
// outgrow the limit (undone, with the memory message).

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <sys/resource.h>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/memorybudget.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

const char* const ChildMode = "SCRIVLET_MEMORY_CHILD";

QString readMessage(const QString& path)
{
    return QStringLiteral("Unable to read file %1 from disk.\n\nThere is not enough memory to hold it.").arg(path);
}

void typeText(TScrivletEdit& editor, const QByteArray& text)
{
    editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.constData());
}

// A file of `size` bytes that starts as a page, so that it is not taken for a binary file, and takes
// no disk space after that.
bool makeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    const QByteArray head = QByteArray("<p>a large page</p>\r\n").repeated(1024);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(size);
}

// Opens `path` through the recent-files list while another document holds unsaved typing; returns
// an empty string when all went as it should, else what went wrong.
QString openTooLargeKeepsOthers(AppFixture& f, const QString& path)
{
    f.client()->OpenFile(nullptr);
    TScrivletEdit& other = *f.editor();
    typeText(other, "unsaved typing");
    const QByteArray before = documentBytes(other);
    const int windows = f.childCount();
    f.app->recentFiles().SaveMenuChoice(QFile::encodeName(path).toStdString());
    f.app->CmFileSelected(TRecentFiles::FirstCommandId);
    AppFixture::settle();
    if (f.dialogs.messages.size() != 1)
        return QStringLiteral("messages shown: %1").arg(f.dialogs.messages.size());
    const auto& shown = f.dialogs.messages.first();
    if (shown.text != readMessage(path) || shown.caption != QStringLiteral("Scrivlet"))
        return QStringLiteral("message: ") + shown.caption + QStringLiteral(" / ") + shown.text;
    if (documentBytes(other) != before || !isModified(other))
        return QStringLiteral("the other document changed");
    if (f.childCount() != windows + 1 || f.editor() == &other || !f.editor()->FileName().isEmpty())
        return QStringLiteral("the failed window is not the empty, unnamed one");
    return {};
}

// In the child: the process may take only a little more address space than it holds now.
int runUnderAddressLimit()
{
    QStringList failures;
    {
        AppFixture f;
        const QString big = f.path(QStringLiteral("big.htm"));
        if (!makeSparseFile(big, qint64(1) << 30))
            failures << QStringLiteral("cannot make the 1 GiB file");
        const MemoryState now = readMemoryState();
        const rlimit limit{now.addressUsed + (256u << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            failures << QStringLiteral("setrlimit failed");

        if (const QString fault = openTooLargeKeepsOthers(f, big); !fault.isEmpty())
            failures << QStringLiteral("1 GiB file: ") + fault;

        // A Replace All that would grow the document by 400 MB: refused, undone, reported.
        f.dialogs.messages.clear();
        f.client()->OpenFile(nullptr);
        TScrivletEdit& editor = *f.editor();
        editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        typeText(editor, QByteArray("x\n").repeated(50000));
        const QByteArray before = documentBytes(editor);
        const int count = editor.replaceAll(QStringLiteral("x"), QString(8192, QLatin1Char('y')), true, false);
        if (count != 0 || documentBytes(editor) != before)
            failures << QStringLiteral("Replace All was not undone (%1 replaced)").arg(count);
        if (f.dialogs.messages.size() != 1
            || f.dialogs.messages.first().text != QStringLiteral("There is not enough memory to complete this change."))
            failures << QStringLiteral("Replace All did not report the memory");
    }
    for (const QString& failure : failures)
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}

} // namespace

class TstMemoryLimits : public QObject {
    Q_OBJECT
private slots:
    void sparseFileLargerThanMemoryFromRecentList();
    void underALowAddressLimit();
};

void TstMemoryLimits::sparseFileLargerThanMemoryFromRecentList()
{
    AppFixture f;
    const std::uint64_t usable = usableBytes(readMemoryState()).value_or(0);
    const qint64 size = std::max<qint64>(qint64(30) << 30, qint64(usable) * 2);
    const QString huge = f.path(QStringLiteral("huge.htm"));
    QVERIFY(makeSparseFile(huge, size));
    const QString fault = openTooLargeKeepsOthers(f, huge);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TstMemoryLimits::underALowAddressLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves its shadow memory up front and cannot run under an address-space limit");
#endif
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildMode), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildMode))
        return runUnderAddressLimit();
    TstMemoryLimits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memorylimits.moc"
