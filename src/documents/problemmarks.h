#pragma once

#include <vector>

class QsciScintilla;

namespace scrivlet {

// The marks of problem lines in an editor's symbol margin. A mark is the editing component's marker,
// so it moves with its line as the text is edited; a problem keeps its mark's handle to find its line.

// Marks each of `lines` (counted from 1) and shows the margin; returns the marks' handles, in order.
std::vector<int> markProblemLines(QsciScintilla& editor, const std::vector<int>& lines);
// Takes every problem mark away and hides the margin again.
void clearProblemMarks(QsciScintilla& editor);
// The line (from 1) that the mark `handle` is on now; 0 when the mark is gone with its line.
int problemMarkLine(QsciScintilla& editor, int handle);
// Puts the caret at `column` (characters from 1) of `line` (from 1), both clamped to the text, shows
// it and gives the editor the focus.
void moveCaretToProblem(QsciScintilla& editor, int line, int column);

} // namespace scrivlet
