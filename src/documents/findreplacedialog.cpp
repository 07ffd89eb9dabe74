/*
 * A modeless Find or Replace window that only gathers a search and reports button presses as
 * signals: its owner reads the fields through the getters when a signal arrives and does the
 * searching itself. The replace flag decides once, in the constructor, whether the replacement
 * field and the Replace and Replace All buttons exist. When they don't, their pointers stay null,
 * and replaceText and updateButtons check for that.
 */
#include "documents/findreplacedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace scrivlet {

FindReplaceDialog::FindReplaceDialog(bool replace, const QString& initialText, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(replace ? tr("Replace") : tr("Find"));
    setModal(false);
    // Closing the window deletes the dialog, so an owner that holds it in a QPointer sees that
    // pointer become null.
    setAttribute(Qt::WA_DeleteOnClose);

    find_ = new QLineEdit(initialText, this);
    auto* fields = new QFormLayout;
    fields->addRow(tr("Fi&nd what:"), find_);
    if (replace) {
        replace_ = new QLineEdit(this);
        fields->addRow(tr("Re&place with:"), replace_);
    }

    matchCase_ = new QCheckBox(tr("Match &case"), this);
    wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);
    auto* direction = new QGroupBox(tr("Direction"), this);
    up_ = new QRadioButton(tr("&Up"), direction);
    down_ = new QRadioButton(tr("&Down"), direction);
    // Down is the default direction until setOptions passes the owner's remembered direction.
    down_->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    findNext_ = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    // As the default button, Find Next is what Return in a field presses.
    findNext_->setDefault(true);
    if (replace) {
        replaceOne_ = buttons->addButton(tr("&Replace"), QDialogButtonBox::ActionRole);
        replaceAll_ = buttons->addButton(tr("Replace &All"), QDialogButtonBox::ActionRole);
    }
    buttons->addButton(QDialogButtonBox::Cancel);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(matchCase_);
    left->addWidget(wholeWord_);
    left->addWidget(direction);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);

    connect(findNext_, &QPushButton::clicked, this, &FindReplaceDialog::findNextRequested);
    if (replace) {
        connect(replaceOne_, &QPushButton::clicked, this, &FindReplaceDialog::replaceRequested);
        connect(replaceAll_, &QPushButton::clicked, this, &FindReplaceDialog::replaceAllRequested);
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(find_, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    // Called once here so the buttons match the initial text: empty initial text starts with every
    // action button disabled.
    updateButtons();
}

QString FindReplaceDialog::findText() const { return find_->text(); }
QString FindReplaceDialog::replaceText() const { return replace_ ? replace_->text() : QString(); }
bool FindReplaceDialog::matchCase() const { return matchCase_->isChecked(); }
bool FindReplaceDialog::wholeWord() const { return wholeWord_->isChecked(); }
// Both radio buttons share the group box, so they are auto-exclusive and forward is true exactly
// when Down is checked.
bool FindReplaceDialog::forward() const { return down_->isChecked(); }

void FindReplaceDialog::setOptions(bool matchCase, bool wholeWord, bool forward)
{
    matchCase_->setChecked(matchCase);
    wholeWord_->setChecked(wholeWord);
    (forward ? down_ : up_)->setChecked(true);
}

void FindReplaceDialog::updateButtons()
{
    const bool hasText = !find_->text().isEmpty();
    findNext_->setEnabled(hasText);
    // replaceOne_ and replaceAll_ exist together or not at all, so testing one covers both.
    if (replaceOne_) {
        replaceOne_->setEnabled(hasText);
        replaceAll_->setEnabled(hasText);
    }
}

} // namespace scrivlet
