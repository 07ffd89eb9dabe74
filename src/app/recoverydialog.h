#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace scrivlet {

class TScrivletApp;

// The start-up question about documents that an earlier run left unsaved: it lists them (each file's
// path, "New Document" for an untitled one) and offers Recover and Discard. Captioned "Scrivlet".
class RecoveryDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Closed = 0, Recover = 1, Discard = 2 };

    RecoveryDialog(const QStringList& documents, QWidget* parent);

    QListWidget* list() const { return list_; }

private:
    QListWidget* list_ = nullptr;
};

// When earlier runs that have ended left copies of unsaved documents in the application's recovery
// journal's folder, asks once: Recover opens each
// as a modified document window with its file name (an untitled one as a new document) and removes
// the old copies; Discard deletes them; closing the question keeps them for the next start. Does
// nothing, and shows nothing, when there is nothing to recover.
void offerRecovery(TScrivletApp& app);

} // namespace scrivlet
