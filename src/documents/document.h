#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/documentio.h"

namespace scrivlet {

// What a document is besides its text: the file it belongs to, the charset that file is in, and what
// features keep for it. The text is the editor's (the editing component's own document); the editor
// makes its Document and ends it before its text, so that a feature's state for a document ends with
// the document without the feature watching for it.
//
// Features attach their per-document state here, one piece for each kind (its class), made when the
// feature first needs it: the recovery journal's entry, the live preview's served page, ...
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // The document's full path; empty while it has none.
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& path) { fileName_ = path; }

    // The charset of the document's file, which saves write in: what the load found (or the user
    // chose), what a save in another charset made it.
    const DocumentCharset& charset() const { return charset_; }
    void setCharset(const DocumentCharset& charset) { charset_ = charset; }

    // The state of kind T attached to this document; none until attach<T>().
    template <class T>
    T* attachment() const
    {
        const auto found = attachments_.find(std::type_index(typeid(T)));
        return found == attachments_.end() ? nullptr : static_cast<T*>(found->second.get());
    }
    // Attaches `state` as this document's T (replacing any before it) and returns it; it lives until
    // detach<T>() or the document's end.
    template <class T>
    T& attach(std::unique_ptr<T> state)
    {
        T& attached = *state;
        attachments_[std::type_index(typeid(T))] = std::unique_ptr<QObject>(std::move(state));
        return attached;
    }
    template <class T>
    void detach()
    {
        attachments_.erase(std::type_index(typeid(T)));
    }

private:
    QString fileName_;
    DocumentCharset charset_;
    std::unordered_map<std::type_index, std::unique_ptr<QObject>> attachments_;
};

} // namespace scrivlet
