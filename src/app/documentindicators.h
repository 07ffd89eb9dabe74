#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QLabel;
class QStatusBar;

namespace scrivlet {

class TMDIScrivletClient;
class TScrivletEdit;

// Three status-bar indicators for the active document: the caret's line and column ("Ln 12, Col 5",
// both counted from 1, the column in characters with a tab as one), its state ("Modified" while the
// modified flag is set) and its file's charset ("windows-1251"; "8-bit" for a file kept as its
// bytes). All are blank while no document is open. They follow the caret and
// the text with a few constant-cost queries per burst of changes, whatever the document's size.
class DocumentIndicators : public QObject {
    Q_OBJECT
public:
    DocumentIndicators(QStatusBar* bar, TMDIScrivletClient* client);

    QLabel* position() const { return position_; }
    QLabel* state() const { return state_; }
    QLabel* charset() const { return charset_; }

    // Reads the active document's caret and flag now.
    void refresh();

private:
    void requestRefresh();
    void follow(TScrivletEdit* editor);

    QPointer<TMDIScrivletClient> client_;
    QPointer<TScrivletEdit> followed_;
    QList<QMetaObject::Connection> connections_;
    QLabel* position_;
    QLabel* state_;
    QLabel* charset_;
    bool refreshPending_ = false;
};

} // namespace scrivlet
