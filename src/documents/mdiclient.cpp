#include "documents/mdiclient.h"

#include <QFile>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <memory>

#include "documents/binaryquestion.h"
#include "documents/documentcontext.h"
#include "documents/mdichild.h"
#include "documents/scrivletedit.h"

namespace scrivlet {

namespace {

const ResponseTable<TMDIScrivletClient>& clientTable()
{
    using C = TMDIScrivletClient;
    static const ResponseTable<C> table{
        Answerer::DocumentArea,
        {
            {cmd::CmFileNew, &C::CmFileNew},
            {cmd::CmFileOpen, &C::CmFileOpen},
            {cmd::CmCascadeChildren, &C::CmCascadeChildren},
            {cmd::CmTileChildren, &C::CmTileChildren},
            {cmd::CmArrangeIcons, &C::CmArrangeIcons},
        },
        {{Enabling::HasDocuments, &C::CmChildActionEnable}}};
    return table;
}

// Where a document window that is not maximized first stands: about three quarters of the area in
// each direction, a caption's height down and to the right of the window made before it, and back
// at the top-left corner when it would reach past the area. `previous` may be null.
QRect defaultPlacement(const QMdiArea& area, const QMdiSubWindow& window, const QMdiSubWindow* previous)
{
    const QSize space = area.viewport()->size();
    const QSize size = QSize(space.width() * 3 / 4, space.height() * 3 / 4).expandedTo(window.minimumSizeHint());
    QStyleOptionTitleBar caption;
    caption.initFrom(&window);
    const int step = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &caption, &window);
    QPoint at(0, 0);
    if (previous && !(previous->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        at = previous->pos() + QPoint(step, step);
    if (at.x() < 0 || at.y() < 0 || at.x() + size.width() > space.width() || at.y() + size.height() > space.height())
        at = QPoint(0, 0);
    return QRect(at, size);
}

} // namespace

TMDIScrivletClient::TMDIScrivletClient(const DocumentContext& context, QWidget* parent)
    : QMdiArea(parent), ForwardingCommandTarget(clientTable()), context_(context)
{
    FileData.filters = {{QStringLiteral("HTML Files (*.htm, *.html)"), QStringLiteral("*.htm*")},
                        {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}};
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QMdiArea::subWindowActivated, this, &TMDIScrivletClient::commandStateChanged);
}

TMDIScrivletClient::~TMDIScrivletClient()
{
    // The document windows go while this is still a whole document area, and its command-state signal
    // stops first: no last signal of theirs or of the area may reach it, or anyone, half destroyed.
    disconnect(this, &TMDIScrivletClient::commandStateChanged, nullptr, nullptr);
    disconnect(this, &QMdiArea::subWindowActivated, this, nullptr);
    qDeleteAll(subWindowList());
}

void TMDIScrivletClient::SetupWindow(bool startupDocument)
{
    if (!startupDocument)
        return;
    // The start-up document is the editor's own initial text: a single blank, not modified.
    makeChild(nullptr, true);
}

TMDIScrivletChild* TMDIScrivletClient::OpenFile(const char* name)
{
    if (name && !mayOpenAsDocument(context_, this, QFile::decodeName(name)))
        return nullptr;
    TMDIScrivletChild* current = activeChild();
    TMDIScrivletChild* child = makeChild(name, current && current->isMaximized());
    if (name) {
        // A load the user cancelled leaves no window behind; the file was only read.
        if (!child->client->ReplaceWith(QFile::decodeName(name)) && child->client->loadCancelled()) {
            child->setCloseConfirmed(true);
            child->close();
            return nullptr;
        }
    } else {
        char open[] = "<HTML>\r\n\r\n";
        char close[] = "</HTML>";
        child->HTMLInsert(open, close);
        // The skeleton is how the document starts, not an edit to undo; it is still unsaved.
        child->client->startUnsaved();
    }
    saveChild = current;
    return child;
}

TMDIScrivletChild* TMDIScrivletClient::makeChild(const char* name, bool maximized)
{
    auto* editor = new TScrivletEdit(context_);
    auto* child = new TMDIScrivletChild(context_, name ? nullptr : "New Document", editor);
    const QList<QMdiSubWindow*> before = subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* previous = before.isEmpty() ? nullptr : before.last();
    addSubWindow(child);
    if (maximized) {
        // Restored for the first time, it takes the default place, as if it had been made there. The
        // place is set once the restore has put back the window's earlier geometry.
        auto firstRestore = std::make_shared<QMetaObject::Connection>();
        *firstRestore = connect(child, &QMdiSubWindow::windowStateChanged, this,
                                [this, child, firstRestore](Qt::WindowStates, Qt::WindowStates now) {
                                    if (now & (Qt::WindowMinimized | Qt::WindowMaximized))
                                        return;
                                    disconnect(*firstRestore);
                                    QTimer::singleShot(0, child, [this, child] {
                                        if (child->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
                                            return;
                                        QMdiSubWindow* before = nullptr;
                                        for (QMdiSubWindow* window : subWindowList(QMdiArea::CreationOrder))
                                            if (window != child)
                                                before = window;
                                        child->setGeometry(defaultPlacement(*this, *child, before));
                                    });
                                });
    } else if (!viewport()->size().isEmpty()) {
        child->setGeometry(defaultPlacement(*this, *child, previous));
    }
    connect(editor, &FileEditor::commandStateChanged, this, &TMDIScrivletClient::commandStateChanged);
    connect(child, &QObject::destroyed, this, &TMDIScrivletClient::commandStateChanged);
    if (maximized)
        child->showMaximized();
    else
        child->show();
    setActiveSubWindow(child);
    editor->setFocus();
    emit commandStateChanged();
    return child;
}

TMDIScrivletChild* TMDIScrivletClient::activeChild() const
{
    // The current window stays current while a dialog has the focus, unlike the active one.
    return qobject_cast<TMDIScrivletChild*>(currentSubWindow());
}

QList<TMDIScrivletChild*> TMDIScrivletClient::children() const
{
    QList<TMDIScrivletChild*> result;
    for (QMdiSubWindow* window : subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<TMDIScrivletChild*>(window))
            result << child;
    return result;
}

void TMDIScrivletClient::CmFileNew()
{
    OpenFile(nullptr);
}

void TMDIScrivletClient::CmFileOpen()
{
    TMDIScrivletChild* active = activeChild();
    FileData.directory = context_.dialogFolder.startFolder(active ? active->client->FileName() : QString());
    const QString path = context_.dialogProvider().getOpenFileName(this, FileData);
    if (path.isEmpty())
        return;
    context_.dialogFolder.remember(path);
    const QByteArray name = QFile::encodeName(path);
    if (OpenFile(name.constData()))
        context_.addRecentFile(name.toStdString());
}

void TMDIScrivletClient::CmCascadeChildren()
{
    // Each window is placed as New places a window after the one before it: three quarters of the
    // area, a caption's height down and right of the previous one, back at the corner when it would
    // leave the area. They go from the bottom of the stack up, so the front window stays in front, at
    // the end of the cascade. Minimized windows stay where they are.
    QList<QPointer<QMdiSubWindow>> windows;
    bool restored = false;
    for (QMdiSubWindow* window : subWindowList(QMdiArea::StackingOrder)) {
        if (window->isMinimized() || window->isHidden())
            continue;
        if (window->isMaximized()) {
            window->showNormal();
            restored = true;
        }
        windows << window;
    }
    auto place = [this, windows] {
        QMdiSubWindow* previous = nullptr;
        for (QMdiSubWindow* window : windows) {
            if (!window || window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
                continue;
            window->setGeometry(defaultPlacement(*this, *window, previous));
            window->raise();
            previous = window;
        }
    };
    // A window restored for the first time takes its default place once the event loop runs again
    // (see makeChild); the cascade is placed after that.
    if (restored)
        QTimer::singleShot(0, this, place);
    else
        place();
}
void TMDIScrivletClient::CmTileChildren() { tileSubWindows(); }

void TMDIScrivletClient::CmArrangeIcons()
{
    // Lines the minimized document windows up along the bottom edge, left to right.
    int x = 0;
    for (QMdiSubWindow* window : subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        window->move(x, viewport()->height() - size.height());
        x += size.width();
    }
}

void TMDIScrivletClient::CmChildActionEnable(TCommandEnabler& tce)
{
    tce.Enable(!subWindowList().isEmpty());
}

} // namespace scrivlet
