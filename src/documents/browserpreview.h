#pragma once

class QWidget;

namespace scrivlet {

struct DocumentContext;
class FileEditor;

// Browser View: asks "Save File Before Continuing?"; on Yes saves the document (a failed or cancelled
// save still previews the file as last saved) and shows its file in the browser the options choose,
// reporting a browser that could not be started. `window` owns the questions.
void previewInBrowser(QWidget& window, FileEditor& editor, const DocumentContext& context);

} // namespace scrivlet
