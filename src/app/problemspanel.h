#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "core/pagecheck.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QStatusBar;

namespace scrivlet {

class PageCheckRun;
class TMDIScrivletChild;
class TMDIScrivletClient;
class TScrivletEdit;
struct SettingsRecord;

// The Problems panel, docked in the main window, and the checks it shows: Check Page copies the
// active document's text and checks it on a worker thread; the panel shows the progress (and the
// status bar too) with a Cancel button, then one row per problem, or that there are none. A new
// check supersedes a running one. Activating a row, or Next/Previous Problem, puts the caret on the
// problem in the document that was checked, following its mark as the text is edited.
class ProblemsPanel : public QDockWidget {
    Q_OBJECT
public:
    // With `settings.CheckWhileTyping` on, the active document is checked again after every pause in
    // typing of `typingPause` ms.
    ProblemsPanel(TMDIScrivletClient& documents, QStatusBar& statusBar, const SettingsRecord& settings,
                  QWidget* parent);

    static constexpr int typingPause = 800;
    ~ProblemsPanel() override;

    // Checks the active document; false when there is none. `bringForward`: show and raise the panel.
    bool checkActiveDocument(bool bringForward = true);
    void cancelCheck();
    bool isChecking() const;
    // Moves to the next (`step` 1) or previous (-1) problem, round the end; false when there is none.
    bool goToProblem(int step);
    // Moves to the problem of row `row`.
    void activateProblem(int row);

    // What the panel shows, for tests: the status line and the rows.
    QString statusText() const;
    QTreeWidget* rows() const { return rows_; }
    int currentProblem() const { return current_; }

signals:
    // A check ended, with or without problems (not when cancelled or superseded).
    void checkFinished();

private:
    void showResult(const PageCheckResult& result);
    void showProgress();
    void forgetProblems();
    void setStatus(const QString& text);
    void watchTyping(TScrivletEdit* editor);
    TMDIScrivletChild* checkedWindow() const;
    QString checkedTitle() const;

    TMDIScrivletClient& documents_;
    QStatusBar& statusBar_;
    QLabel* status_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTreeWidget* rows_ = nullptr;
    PageCheckRun* run_ = nullptr;
    QTimer progressTimer_;
    QPointer<TScrivletEdit> checked_;     // the document whose problems are listed
    std::vector<PageProblem> problems_;
    std::vector<int> marks_;              // each problem's mark in the checked document
    int current_ = -1;
    const SettingsRecord& settings_;
    QTimer typingTimer_;                  // the pause after typing, when the option asks for checks
    QMetaObject::Connection typing_;      // the active editor's changes
};

} // namespace scrivlet
