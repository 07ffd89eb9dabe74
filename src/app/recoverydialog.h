#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace scrivlet {

class TScrivletApp;

// The start-up question about documents that an earlier run left unsaved. It lists them, one row
// each with a check box (checked at first), the document's name (its file's path, or for an untitled
// one "New Document" and its first words), its size and when its copy was last written, and offers
// Recover (the checked documents; the others are discarded) and Discard (all). Captioned "Scrivlet";
// it stands centred on its parent window, also when that window is moved or resized while it shows.
class RecoveryDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Closed = 0, Recover = 1, Discard = 2 };

    struct Document {
        QString name;
        qint64 bytes = 0;
        QDateTime written;
    };

    RecoveryDialog(const QList<Document>& documents, QWidget* parent);

    QTreeWidget* list() const { return list_; }
    // Whether the document in row `row` is checked.
    bool isChosen(int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOnParent();

    QTreeWidget* list_ = nullptr;
    QPushButton* recover_ = nullptr;
};

// When earlier runs that have ended left copies of unsaved documents in the application's recovery
// journal's folder, asks once about those that hold the user's work: Recover opens each checked one
// as a modified document window with its file name (an untitled one as a new document), closes the
// untouched start-up document, and removes the old copies; Discard deletes them; closing the question
// keeps them for the next start. Copies that hold no work (untouched new documents) are never shown
// and go with the others; when there is nothing else, nothing is asked. Recovering a big document
// shows its progress over the painted main window and can be cancelled: the documents not yet back
// keep their copies for the next start.
void offerRecovery(TScrivletApp& app);

} // namespace scrivlet
