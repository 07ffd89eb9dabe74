#pragma once

#include <memory>

class QPrinter;
class QWidget;
class QsciScintillaBase;

namespace scrivlet {

class DialogProvider;

// Printing of one document window: the print run ("&Print..."), the page setup ("P&rint Setup...")
// and whether either can run. The window keeps the state: its printer object, made for the default
// printer on first need and keeping the user's choices for later runs, and the count of runs under way.
class DocumentPrinter {
public:
    DocumentPrinter(QWidget& window, QsciScintillaBase& editor, DialogProvider& dialogs,
                    std::unique_ptr<QPrinter>& printer, int& printing)
        : window_(window), editor_(editor), dialogs_(dialogs), printer_(printer), printing_(printing)
    {
    }

    // Asks in the print dialog, then prints the editor's whole text as job "Document" with the window
    // disabled and the "Printing" dialog shown; a failed or cancelled run is reported in "Print Error".
    void print();
    // The page-setup dialog on the window's printer.
    void setup();
    // False while the system has no default printer (and the window has no printer yet).
    bool isReady();

private:
    QPrinter* printer();

    QWidget& window_;
    QsciScintillaBase& editor_;
    DialogProvider& dialogs_;
    std::unique_ptr<QPrinter>& printer_;
    int& printing_;
};

} // namespace scrivlet
