#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>

#include "core/commands.h"
#include "core/responsetable.h"

class QAction;
class QMenu;
class QToolBar;

namespace scrivlet {

struct DocumentContext;
class LockIndicators;
class ProblemsPanel;
struct MenuItem;
class TMDIScrivletClient;
class TRecentFiles;
struct SettingsRecord;

// The main window: menu bar, docking toolbar, status bar and the document area. It routes every
// command along editor, document window, document area, frame and application, and offers a command
// only while something on that chain would answer it.
class TScrivletFrame : public QMainWindow, public ForwardingCommandTarget<TScrivletFrame> {
    Q_OBJECT
public:
    // `application` ends the command chain; the document area gets `documents` and opens the blank
    // start-up document when `startupDocument` says so; the File menu lists `recentFiles`; closing
    // writes `settings`. All of them outlive the frame.
    TScrivletFrame(CommandTarget& application, const DocumentContext& documents, const TRecentFiles& recentFiles,
                   const SettingsRecord& settings, bool startupDocument);
    ~TScrivletFrame() override;

    TMDIScrivletClient* documentArea() const { return client_; }
    QToolBar* toolbar() const { return toolbar_; }
    // The docked Problems panel, hidden until the first check.
    ProblemsPanel* problemsPanel() const { return problems_; }

    // Delivers `id` to the first object on the chain that answers it; false when none did.
    bool routeCommand(CommandId id);
    // The enabling rule: the first enabling entry on the chain decides, else whether anything answers.
    bool isCommandEnabled(CommandId id);
    // The objects a command is offered to, in order.
    QList<CommandTarget*> commandChain() const;

    // The menu bar's action for an item id (for tests and the accelerators' check).
    QAction* menuAction(CommandId itemId) const;
    // Re-checks the enabled state of the toolbar buttons, once, when the event loop is next idle.
    void requestCommandUpdate();
    void updateToolbar();

    // Writes the settings, then asks every document whether it may close, each modified one brought
    // to the front before it is asked.
    void EvClose(QCloseEvent* event);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildAccelerators();
    void buildStatusBar();
    QMenu* buildPopup(const MenuItem& item, QWidget* parent);
    void updateMenu(QMenu* menu);
    void refreshRecentFiles(QMenu* fileMenu);
    void refreshWindowList(QMenu* windowMenu);

    CommandTarget& application_;
    const TRecentFiles& recentFiles_;
    const SettingsRecord& settings_;
    TMDIScrivletClient* client_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    LockIndicators* indicators_ = nullptr;
    ProblemsPanel* problems_ = nullptr;
    QHash<QAction*, CommandId> sends_;        // every command action and the command it sends
    QHash<CommandId, QAction*> menuActions_;   // menu items by item id
    QList<QAction*> toolbarActions_;
    QList<QAction*> recentFileActions_;
    QList<QAction*> windowListActions_;
    bool updatePending_ = false;
};

} // namespace scrivlet
