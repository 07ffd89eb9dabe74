#pragma once

#include <QString>

class QWidget;

namespace scrivlet {

struct DocumentContext;

// Asks before a file that looks binary (core/binarycontent) becomes a document: Yes opens it with its
// bytes kept exactly, No (the default) opens nothing. True when the file may be opened: it looks like
// text, or the user said Yes. The question goes through the context's dialog provider, owned by
// `parent`, captioned with the application's name.
bool mayOpenAsDocument(const DocumentContext& context, QWidget* parent, const QString& path);

} // namespace scrivlet
