/*
 * Turns 1-based problem line numbers into markers in the editor's symbol margin and back, and
 * moves the caret to a problem. markProblemLines sets the marker's look and enables it in the
 * margin before adding marks. Marks move with edits, so the handles it returns are what
 * problemMarkLine later turns into current lines. clearProblemMarks removes every mark and
 * collapses the margin.
 */
#include "documents/problemmarks.h"

#include <algorithm>

#include <Qsci/qsciscintilla.h>

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// Below the markers folding uses (25 to 31).
constexpr int problemMarker = 20;
constexpr int symbolMargin = 1;

} // namespace

std::vector<int> markProblemLines(QsciScintilla& editor, const std::vector<int>& lines)
{
    editor.SendScintilla(Sci::SCI_MARKERDEFINE, problemMarker, long(Sci::SC_MARK_CIRCLE));
    editor.SendScintilla(Sci::SCI_MARKERSETFORE, problemMarker, QColor(0x80, 0, 0));
    editor.SendScintilla(Sci::SCI_MARKERSETBACK, problemMarker, QColor(0xe0, 0x20, 0x20));
    const long mask = editor.SendScintilla(Sci::SCI_GETMARGINMASKN, symbolMargin);
    // ORed in so the margin keeps showing the markers its mask already had.
    editor.SendScintilla(Sci::SCI_SETMARGINMASKN, symbolMargin, mask | (1L << problemMarker));
    editor.setMarginWidth(symbolMargin, editor.fontMetrics().height());
    std::vector<int> handles;
    handles.reserve(lines.size());
    // A line of 0 or below lands on the first line: 0 gives max(-1, 0) = 0.
    for (int line : lines)
        handles.push_back(int(editor.SendScintilla(Sci::SCI_MARKERADD, std::max(line - 1, 0), problemMarker)));
    return handles;
}

void clearProblemMarks(QsciScintilla& editor)
{
    editor.SendScintilla(Sci::SCI_MARKERDELETEALL, problemMarker);
    editor.setMarginWidth(symbolMargin, 0);
}

int problemMarkLine(QsciScintilla& editor, int handle)
{
    const long line = editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, handle);
    return line < 0 ? 0 : int(line) + 1;
}

void moveCaretToProblem(QsciScintilla& editor, int line, int column)
{
    const long lineIndex = std::clamp(long(line) - 1, 0L, editor.SendScintilla(Sci::SCI_GETLINECOUNT) - 1);
    const long start = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, lineIndex);
    const long end = editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, lineIndex);
    // Characters, not bytes: step over whole characters of a UTF-8 line.
    long position = start;
    // Column 1 stays at the line start; column 4 takes three steps, stopping early at the end of a
    // shorter line.
    for (int i = 1; i < column && position < end; ++i)
        position = editor.SendScintilla(Sci::SCI_POSITIONAFTER, position);
    position = std::min(position, end);
    editor.SendScintilla(Sci::SCI_GOTOPOS, position);
    editor.SendScintilla(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, lineIndex);
    editor.setFocus();
}

} // namespace scrivlet
