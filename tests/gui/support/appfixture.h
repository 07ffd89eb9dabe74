#pragma once

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/position.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

class RecoveryJournal;
class TMDIScrivletChild;
class TMDIScrivletClient;
class TScrivletApp;
class TScrivletEdit;
class TScrivletFrame;

// Answers the program's questions from queues a test fills, and records what was asked.
class QueuedDialogs : public DialogProvider {
public:
    struct Message {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QStringList choices; // the button texts of a choice (choose)
        int defaultChoice = -1; // the index of a choice's default button
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // a message's, when it names one
    };

    QStringList openAnswers; // an empty string cancels
    QStringList saveAnswers; // an empty string cancels
    QList<QMessageBox::StandardButton> messageAnswers; // when empty: Ok where offered, else Cancel
    QList<int> choiceAnswers; // indexes of the buttons pressed; when empty: the last (as Esc)
    QList<Message> messages;
    QList<FileRequest> openRequests;
    QList<FileRequest> saveRequests;
    QStringList execTitles;

    QString getOpenFileName(QWidget* parent, FileRequest& request) override;
    QString getSaveFileName(QWidget* parent, FileRequest& request) override;
    QMessageBox::StandardButton message(QWidget* parent, const QString& caption, const QString& text,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    int choose(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
               const QStringList& buttons, int defaultIndex = 0) override;
    int exec(QDialog& dialog) override;
};

// Runs a test's answer on each dialog of the program instead of showing it (none set: Cancel).
class AnsweringDialogs : public QueuedDialogs {
public:
    std::function<int(QDialog&)> answer;

    int exec(QDialog& dialog) override;
};

// The program as main() makes it, in a fresh temporary start folder: the settings file there holds
// `iniText` (none when empty), the dialogs are answered by `dialogs` (app->setDialogProvider hands
// them to another provider), recovery copies go to "state/scrivlet/recovery" in that folder, the main
// window is shown.
class AppFixture {
public:
    explicit AppFixture(const QByteArray& iniText = {});
    ~AppFixture();

    QTemporaryDir dir;
    QueuedDialogs dialogs;
    std::unique_ptr<RecoveryJournal> journal; // outlives the application
    std::unique_ptr<TScrivletApp> app;
    TScrivletFrame* frame = nullptr;

    QString path(const QString& name) const { return dir.filePath(name); }
    QString iniPath() const { return dir.filePath(QStringLiteral("scrivlet.ini")); }
    TMDIScrivletClient* documentArea() const;
    TMDIScrivletChild* child() const; // the active document window
    TScrivletEdit* editor() const;    // its editor
    int childCount() const;
    // Lets queued work (deferred deletes, queued enabling updates) run.
    static void settle();
};

// Watches, while it lives, for a progress dialog shown while the program works, and records what the
// user saw of it; presses its Cancel button when `cancel`. Progress shows at once meanwhile (instead
// of after half a second), so that a few megabytes are enough to see it.
class ProgressWatch {
public:
    explicit ProgressWatch(bool cancel);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    bool shown = false;
    QString label;
    QString caption;

private:
    std::unique_ptr<QObject> timer_;
};
// Whether a progress dialog is left over.
bool progressDialogLeft();

// The document's bytes, exactly.
QByteArray documentBytes(TScrivletEdit& editor);
bool isModified(TScrivletEdit& editor);
Position caretOf(TScrivletEdit& editor);
// Selects byte range [from, to).
void selectBytes(TScrivletEdit& editor, Position from, Position to);
// Makes the document an unmodified "a word b", nothing to undo, with "word" selected.
void prepareWordSelection(TScrivletEdit& editor);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace scrivlet
