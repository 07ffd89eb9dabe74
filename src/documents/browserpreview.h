#pragma once

#include <QString>

class QWidget;

namespace scrivlet {

struct DocumentContext;
class FileEditor;

// Browser View: asks "Save File Before Continuing?"; on Yes saves the document (a failed or cancelled
// save still previews the file as last saved) and shows its file in the browser the options choose,
// reporting a browser that could not be started. `window` owns the questions.
void previewInBrowser(QWidget& window, FileEditor& editor, const DocumentContext& context);

// Opens `url` (an http address) in the browser the options choose, as Browser View would open a file,
// reporting a browser that could not be started.
void openUrlInBrowser(QWidget& window, const QString& url, const DocumentContext& context);

} // namespace scrivlet
