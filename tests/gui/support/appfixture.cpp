/*
 * Builds the program as a GUI test needs it. An AppFixture writes the optional settings text into
 * a temporary folder, constructs the application around its QueuedDialogs, attaches a recovery
 * journal, shows the main window and lets queued events run. QueuedDialogs records every question
 * asked and takes answers from queues the test fills, falling back to fixed defaults when they run
 * dry. ProgressWatch polls the top-level widgets for a visible progress dialog. The free helpers
 * read and set the editor's state through Scintilla messages.
 */
#include "support/appfixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/recoveryjournal.h"
#include "documents/scrivletedit.h"
#include "documents/taskprogress.h"

// The program's pictures live in the GUI library's resources, which a test must register itself.
static void initResources() { Q_INIT_RESOURCE(scrivlet); }

namespace scrivlet {

QString QueuedDialogs::getOpenFileName(QWidget*, FileRequest& request)
{
    // The request is recorded before answering, so a test sees it even when the empty queue makes
    // this a cancel.
    openRequests << request;
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString QueuedDialogs::getSaveFileName(QWidget*, FileRequest& request)
{
    saveRequests << request;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QMessageBox::StandardButton QueuedDialogs::message(QWidget*, const QString& caption, const QString& text,
                                                   QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    messages << Message{caption, text, icon, buttons};
    // Set after the aggregate because choices and defaultChoice come before it in Message.
    messages.last().defaultButton = defaultButton;
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    // With no queued answer: Ok when offered, otherwise Cancel even if no Cancel button was
    // offered.
    return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
}

int QueuedDialogs::choose(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon icon,
                          const QStringList& buttons, int defaultIndex)
{
    messages << Message{caption, text, icon, QMessageBox::NoButton, buttons, defaultIndex};
    if (!choiceAnswers.isEmpty())
        return choiceAnswers.takeFirst();
    // With no queued answer the last button is chosen; an empty button list gives -1.
    return int(buttons.size()) - 1;
}

int QueuedDialogs::exec(QDialog& dialog)
{
    execTitles << dialog.windowTitle();
    // Every dialog run this way is rejected at once; only its title is kept.
    return QDialog::Rejected;
}

int AnsweringDialogs::exec(QDialog& dialog)
{
    execTitles << dialog.windowTitle();
    return answer ? answer(dialog) : QDialog::Rejected;
}

AppFixture::AppFixture(const QByteArray& iniText)
{
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    initResources();
    // The settings text is written before the application is built; a file that cannot be opened
    // is left unwritten without notice.
    if (!iniText.isEmpty()) {
        QFile ini(iniPath());
        if (ini.open(QIODevice::WriteOnly))
            ini.write(iniText);
    }
    const std::string settingsFile = settingsFilePath(QFile::encodeName(dir.path()).toStdString());
    app = std::make_unique<TScrivletApp>(settingsFile, readMRUSize(settingsFile), dialogs);
    journal = std::make_unique<RecoveryJournal>(dir.filePath(QStringLiteral("state/scrivlet/recovery")));
    // The journal is attached before InitMainWindow builds the windows.
    app->setRecoveryJournal(journal.get());
    app->InitMainWindow();
    frame = app->mainWindow();
    frame->resize(800, 600);
    frame->show();
    settle();
}

AppFixture::~AppFixture()
{
    // The application goes first and its deferred deletes run while the folder, journal and
    // dialogs, destroyed only after this body, still exist.
    app.reset();
    settle();
}

TMDIScrivletClient* AppFixture::documentArea() const { return frame->documentArea(); }
TMDIScrivletChild* AppFixture::child() const { return documentArea()->activeChild(); }
TScrivletEdit* AppFixture::editor() const { return child() ? child()->client : nullptr; }
int AppFixture::childCount() const { return int(documentArea()->children().size()); }

void AppFixture::settle()
{
    // Deferred deletes are not run by processEvents outside an event loop, so they are sent
    // explicitly before it and again for those its handlers posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ProgressWatch::ProgressWatch(bool cancel)
{
    TaskProgress::setShowAfterMs(0);
    auto* timer = new QTimer;
    // timer_ owns the timer, so it stops and is deleted with the watch; the lambda's captured this
    // is valid no longer than that.
    timer_.reset(timer);
    timer->setInterval(1);
    // Every millisecond the first visible progress dialog is recorded, its Cancel button pressed
    // when asked, and polling stops, so only one dialog is ever seen.
    QObject::connect(timer, &QTimer::timeout, timer, [this, cancel, timer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            shown = true;
            label = dialog->labelText();
            caption = dialog->windowTitle();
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

ProgressWatch::~ProgressWatch()
{
    // Restores half a second itself, not whatever value was in force before.
    TaskProgress::setShowAfterMs(500);
}

bool progressDialogLeft()
{
    // Any progress dialog counts, hidden or not.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(widget))
            return true;
    return false;
}

QByteArray documentBytes(TScrivletEdit& editor)
{
    const Position length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto* bytes = reinterpret_cast<const char*>(editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // The character pointer gives the whole document as one buffer, so NUL bytes are kept.
    return QByteArray(bytes, length);
}

bool isModified(TScrivletEdit& editor) { return editor.SendScintilla(QsciScintillaBase::SCI_GETMODIFY) != 0; }
Position caretOf(TScrivletEdit& editor) { return editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS); }

void selectBytes(TScrivletEdit& editor, Position from, Position to)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
}

void prepareWordSelection(TScrivletEdit& editor)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, "a word b");
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    // The save point after the text is set makes the document unmodified; bytes 2 to 6 are "word".
    editor.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    selectBytes(editor, 2, 6);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file yields a marker instead of an empty array, so it cannot pass for an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace scrivlet
