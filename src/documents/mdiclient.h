#pragma once

#include <QList>
#include <QMdiArea>
#include <QPointer>

#include "platform/dialogprovider.h"
#include "core/responsetable.h"

namespace scrivlet {

struct DocumentContext;
class TMDIScrivletChild;

// The document area: makes every document window (new, opened, recent, start-up) and arranges them.
class TMDIScrivletClient : public QMdiArea, public ForwardingCommandTarget<TMDIScrivletClient> {
    Q_OBJECT
public:
    // `context` outlives the area; every document window and editor it makes shares it.
    explicit TMDIScrivletClient(const DocumentContext& context, QWidget* parent = nullptr);
    ~TMDIScrivletClient() override;

    const DocumentContext& context() const { return context_; }

    // The open dialog's choices; the filter chosen in one Open is in force at the next.
    DialogProvider::FileRequest FileData;
    // The document window that was active before the last one was made; not owned.
    QPointer<TMDIScrivletChild> saveChild;

    // Opens the blank start-up document when `startupDocument` asks for one (the `blnk` option, unless
    // files to open take its place).
    void SetupWindow(bool startupDocument);
    // Makes a document window: a new document when `name` is null, else the file `name` (a local path).
    // A file that looks binary is asked about first; null when the user chose not to open it.
    TMDIScrivletChild* OpenFile(const char* name);

    // The document window that commands act on, or nullptr.
    TMDIScrivletChild* activeChild() const;
    QList<TMDIScrivletChild*> children() const;

    void CmFileNew();
    void CmFileOpen();
    void CmCascadeChildren();
    void CmTileChildren();
    void CmArrangeIcons();
    void CmChildActionEnable(TCommandEnabler& tce);

signals:
    // Something that the enabling of a command depends on may have changed.
    void commandStateChanged();

private:
    TMDIScrivletChild* makeChild(const char* name, bool maximized);

    const DocumentContext& context_;
};

} // namespace scrivlet
