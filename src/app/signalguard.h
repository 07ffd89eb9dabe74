#pragma once

#include <QObject>

class QSocketNotifier;

namespace scrivlet {

class RecoveryJournal;

// Turns SIGTERM, SIGHUP, SIGINT and SIGQUIT into the Qt signal `received`, delivered on the event loop. The handler
// only writes the signal's number into a socket pair; everything else happens in the loop. One may
// exist at a time.
class SignalGuard : public QObject {
    Q_OBJECT
public:
    explicit SignalGuard(QObject* parent = nullptr);
    ~SignalGuard() override;

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};

// Writes `journal`'s recovery copies of every modified document, then ends the event loop with the
// exit status 128 + the signal's number, when SIGTERM, SIGHUP, SIGINT or SIGQUIT arrives.
void endOnTerminationSignals(RecoveryJournal& journal, QObject* parent);

} // namespace scrivlet
