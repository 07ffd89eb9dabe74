#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "tags/tagtarget.h"

class QWidget;

namespace scrivlet {

class DialogProvider;

// The colour picker of the colour commands: made fresh for every use, so it starts with no colour
// chosen and keeps nothing between uses.
class TCCDialog {
public:
    TCCDialog(QWidget* parent, const QString& caption, DialogProvider& dialogs)
        : parent_(parent), caption_(caption), dialogs_(dialogs)
    {
    }

    // Runs the picker modally; true when the user chose a colour with OK.
    bool Execute();
    // The chosen colour; valid after Execute returned true.
    const QColor& GetData() const { return *data_; }

private:
    QWidget* parent_;
    QString caption_;
    DialogProvider& dialogs_;
    std::optional<QColor> data_;
};

// Asks for a colour and puts its bare code ("#RRGGBB") in place of the selection, never
// case-converted; a cancelled picker inserts nothing.
void insertColorCode(const TagTarget& target);
// Asks for a colour and wraps the selection in a FONT tag of that colour.
void insertFontColor(const TagTarget& target);
// Asks for a colour and wraps the selection in a BODY tag of that colour. The chosen colour, for the
// caller to paint the editor with when the options ask for it; nothing when cancelled.
std::optional<QColor> insertBodyColor(const TagTarget& target);

} // namespace scrivlet
