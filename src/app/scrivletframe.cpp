#include "app/scrivletframe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "app/diskchecks.h"
#include "app/documentindicators.h"
#include "app/filedrop.h"
#include "app/lockindicators.h"
#include "app/problemspanel.h"
#include "app/sessionrestore.h"
#include "core/charset.h"
#include "core/menubar.h"
#include "core/recentfiles.h"
#include "core/settings.h"
#include "documents/documentcontext.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

// The frame is on the routing chain, but the catalogue gives it no command of its own.
const ResponseTable<TScrivletFrame>& frameTable()
{
    static const ResponseTable<TScrivletFrame> table;
    return table;
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A menu shows the key text after a tab; the catalogue's backspace does the same.
QString menuText(std::string_view label)
{
    QString text = toQString(label);
    text.replace(QLatin1Char('\b'), QLatin1Char('\t'));
    return text;
}

// The text of a numbered item (a recent file, a window) whose text is `text` (its '&'s doubled): 1 to 9
// take their digit as mnemonic, 10 its 0, as a desktop numbers such lists; later ones take none, so
// that no two items of the list share one.
QString numberedMenuText(int number, const QString& text)
{
    if (number < 10)
        return QStringLiteral("&%1 %2").arg(number).arg(text);
    if (number == 10)
        return QStringLiteral("1&0 %1").arg(text);
    return QStringLiteral("%1 %2").arg(number).arg(text);
}

bool isExitMenu(const QMenu* menu, CommandId exitId, const QHash<CommandId, QAction*>& actions)
{
    const QAction* exit = actions.value(exitId);
    return exit && menu->actions().contains(const_cast<QAction*>(exit));
}

} // namespace

TScrivletFrame::TScrivletFrame(CommandTarget& application, const DocumentContext& documents,
                               const TRecentFiles& recentFiles, const SettingsRecord& settings,
                               bool startupDocument)
    : ForwardingCommandTarget(frameTable()), application_(application), recentFiles_(recentFiles), settings_(settings)
{
    setWindowTitle(QApplication::applicationName());
    setWindowIcon(QIcon(QStringLiteral(":/icons/scrivlet.svg")));
    client_ = new TMDIScrivletClient(documents, this);
    setCentralWidget(client_);
    watchDiskChanges(*client_);
    buildStatusBar();
    problems_ = new ProblemsPanel(*client_, *statusBar(), settings_, this);
    addDockWidget(Qt::BottomDockWidgetArea, problems_);
    problems_->hide();
    buildMenus();
    buildToolbar();
    buildAccelerators();

    connect(client_, &TMDIScrivletClient::commandStateChanged, this, &TScrivletFrame::requestCommandUpdate);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TScrivletFrame::requestCommandUpdate);

    new FileDrop(*this, documents);
    client_->SetupWindow(startupDocument);
    updateToolbar();
}

TScrivletFrame::~TScrivletFrame()
{
    // The document area and its windows go while this frame is still whole; their last signals, sent
    // as they are destroyed, reach no slot of it.
    disconnect(client_, nullptr, this, nullptr);
    // A check still running stops before the documents it reads go.
    delete problems_;
    problems_ = nullptr;
    delete client_;
    client_ = nullptr;
}

void TScrivletFrame::buildStatusBar()
{
    statusBar()->setSizeGripEnabled(true);
    new DocumentIndicators(statusBar(), client_);
    indicators_ = new LockIndicators(statusBar());
}

QMenu* TScrivletFrame::buildPopup(const MenuItem& item, QWidget* parent)
{
    auto* menu = new QMenu(menuText(item.label), parent);
    if (item.charsetItems != 0) {
        const QString hint = QString::fromStdString(statusHint(item.charsetItems));
        const std::span<const Charset> charsets = offeredCharsets();
        for (std::size_t i = 0; i < charsets.size(); ++i) {
            QAction* action = menu->addAction(QString::fromLatin1(charsetName(charsets[i])));
            action->setStatusTip(hint);
            const CommandId sent = CommandId(item.charsetItems + i);
            sends_.insert(action, sent);
            connect(action, &QAction::triggered, this, [this, sent] { routeCommand(sent); });
        }
    }
    for (const MenuItem& child : item.children) {
        switch (child.kind) {
        case MenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::Popup:
            menu->addMenu(buildPopup(child, menu));
            break;
        case MenuItem::Kind::Command: {
            QAction* action = menu->addAction(menuText(child.label));
            action->setStatusTip(QString::fromStdString(statusHint(child.hintId)));
            sends_.insert(action, child.sends);
            menuActions_.insert(child.id, action);
            const CommandId sent = child.sends;
            connect(action, &QAction::triggered, this, [this, sent] { routeCommand(sent); });
            break;
        }
        }
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
    connect(menu, &QMenu::aboutToHide, statusBar(), &QStatusBar::clearMessage);
    return menu;
}

void TScrivletFrame::buildMenus()
{
    // Top-level separators only mark menu groups; they are not shown.
    for (const MenuItem& item : scrivlet::menuBar())
        if (item.kind == MenuItem::Kind::Popup)
            menuBar()->addMenu(buildPopup(item, this));
}

void TScrivletFrame::buildToolbar()
{
    toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setMovable(true);
    toolbar_->setFloatable(true);
    toolbar_->setIconSize(QSize(20, 20));
    for (const ToolbarItem& item : scrivlet::toolbar()) {
        if (item.id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        const QIcon icon = QIcon::fromTheme(toQString(item.themeIcon), QIcon(toQString(item.fallback)));
        auto* action = new QAction(icon, QString(), toolbar_);
        const std::optional<std::string> tip = toolbarTooltip(item.id);
        action->setToolTip(tip ? QString::fromStdString(*tip) : QString());
        action->setStatusTip(QString::fromStdString(statusHint(item.id)));
        action->setEnabled(false);
        const CommandId id = item.id;
        sends_.insert(action, id);
        connect(action, &QAction::triggered, this, [this, id] { routeCommand(id); });
        toolbar_->addAction(action);
        toolbarActions_ << action;
    }
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

void TScrivletFrame::buildAccelerators()
{
    for (const Accelerator& accel : acceleratorTable()) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(toQString(accel.keyText)));
        action->setShortcutContext(Qt::WindowShortcut);
        const CommandId id = accel.command;
        connect(action, &QAction::triggered, this, [this, id] {
            // A key does nothing while the menu item with its command is disabled.
            if (menuActions_.contains(id) && !isCommandEnabled(id))
                return;
            routeCommand(id);
        });
        addAction(action);
    }
    // The document area's standard keys: close the active document, activate the next one.
    auto* closeChild = new QAction(this);
    closeChild->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(closeChild, &QAction::triggered, client_, &QMdiArea::closeActiveSubWindow);
    auto* nextChild = new QAction(this);
    nextChild->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    connect(nextChild, &QAction::triggered, client_, &QMdiArea::activateNextSubWindow);
    addActions({closeChild, nextChild});
}

QAction* TScrivletFrame::menuAction(CommandId itemId) const
{
    return menuActions_.value(itemId);
}

QList<CommandTarget*> TScrivletFrame::commandChain() const
{
    QList<CommandTarget*> chain;
    if (TMDIScrivletChild* child = client_->activeChild())
        chain << child->client << child;
    chain << client_ << const_cast<TScrivletFrame*>(this) << &application_;
    return chain;
}

bool TScrivletFrame::routeCommand(CommandId id)
{
    // An edit refused for want of memory (tag insertion among them) is reported, and the program runs on.
    bool answered = false;
    runGuarded(client_->context().dialogProvider(), this, [&] {
        for (CommandTarget* target : commandChain())
            if (target->dispatchCommand(id)) {
                answered = true;
                return;
            }
    });
    return answered;
}

bool TScrivletFrame::isCommandEnabled(CommandId id)
{
    const QList<CommandTarget*> chain = commandChain();
    const QList<CommandTarget*> windows = chain.mid(0, chain.size() - 1); // up to and including the frame
    for (CommandTarget* target : windows) {
        TCommandEnabler tce(id);
        if (target->dispatchEnabler(tce))
            return tce.isEnabled();
    }
    for (CommandTarget* target : windows)
        if (target->hasCommand(id))
            return true;
    TCommandEnabler tce(id);
    if (application_.dispatchEnabler(tce))
        return tce.isEnabled();
    return application_.hasCommand(id);
}

void TScrivletFrame::updateMenu(QMenu* menu)
{
    if (isExitMenu(menu, cmd::CmExit, menuActions_))
        refreshRecentFiles(menu);
    if (menu->actions().contains(menuActions_.value(cmd::CmCascadeChildren)))
        refreshWindowList(menu);
    for (QAction* action : menu->actions()) {
        const auto it = sends_.constFind(action);
        if (it != sends_.constEnd())
            action->setEnabled(isCommandEnabled(it.value()));
    }
}

void TScrivletFrame::refreshRecentFiles(QMenu* fileMenu)
{
    qDeleteAll(recentFileActions_);
    recentFileActions_.clear();
    QAction* exit = menuActions_.value(cmd::CmExit);
    const auto entries = recentFiles_.entries();
    for (const TRecentFiles::Entry& entry : entries) {
        QString path = QString::fromLocal8Bit(entry.path.c_str());
        path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(numberedMenuText(entry.index + 1, path), fileMenu);
        action->setStatusTip(QString()); // recent-file entries have no hint
        const CommandId id = CommandId(TRecentFiles::FirstCommandId + entry.index);
        connect(action, &QAction::triggered, this, [this, id] { routeCommand(id); });
        fileMenu->insertAction(exit, action);
        recentFileActions_ << action;
    }
    if (!recentFileActions_.isEmpty())
        recentFileActions_ << fileMenu->insertSeparator(exit);
}

void TScrivletFrame::refreshWindowList(QMenu* windowMenu)
{
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    const QList<TMDIScrivletChild*> children = client_->children();
    if (children.isEmpty())
        return;
    windowListActions_ << windowMenu->addSeparator();
    int number = 1;
    for (TMDIScrivletChild* child : children) {
        QString title = child->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = windowMenu->addAction(numberedMenuText(number++, title));
        action->setCheckable(true);
        action->setChecked(child == client_->activeChild());
        connect(action, &QAction::triggered, client_, [this, child] { client_->setActiveSubWindow(child); });
        windowListActions_ << action;
    }
}

void TScrivletFrame::requestCommandUpdate()
{
    if (updatePending_)
        return;
    updatePending_ = true;
    QMetaObject::invokeMethod(this, &TScrivletFrame::updateToolbar, Qt::QueuedConnection);
}

void TScrivletFrame::updateToolbar()
{
    updatePending_ = false;
    for (QAction* action : toolbarActions_)
        action->setEnabled(isCommandEnabled(sends_.value(action)));
}

void TScrivletFrame::closeEvent(QCloseEvent* event)
{
    EvClose(event);
}

void TScrivletFrame::EvClose(QCloseEvent* event)
{
    // The settings are written before anything is asked, so even a refused close keeps them.
    writeSettings(settings_);
    // The documents as they are now are what the next start reopens, whatever the prompts bring.
    if (settings_.ReopenSession)
        writeLastSession(settings_.settingsPath, currentSession(*this));
    const QList<TMDIScrivletChild*> children = client_->children();
    for (TMDIScrivletChild* child : children) {
        // The document a save prompt asks about comes to the front first: the prompt names a file, or
        // only "Document", and the user must see which text it means.
        if (child->client->isModified()) {
            if (child->isMinimized())
                child->showNormal();
            client_->setActiveSubWindow(child);
        }
        if (!child->client->CanClose()) {
            event->ignore();
            return;
        }
    }
    for (TMDIScrivletChild* child : children) {
        child->setCloseConfirmed(true);
        child->close();
    }
    event->accept();
}

} // namespace scrivlet
