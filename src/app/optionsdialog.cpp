/*
 * Shows the options dialog and moves option values between a SettingsRecord and a TOptionsBuffer.
 * SetupWindow places the controls in dialog units, binds each to a record member and fills them by
 * walking OptionRows; TransferData walks the same rows back into a buffer keyed by each row's key,
 * taking the record's own value for a row with no control. The buffer keeps six keys in named
 * members and every other key in its `more` map, and copyTo hands each stored row to
 * takeOptionInput. SizeValidator and the length limits let an oversize stored value show whole
 * until the user edits it down.
 */
#include "app/optionsdialog.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <variant>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QValidator>

#include "platform/dialogprovider.h"
#include "platform/dialogunits.h"

namespace scrivlet {

namespace {

// Digits only, at most two. A stored size that does not fit is shown whole and may be shortened,
// but once the user's edits leave a text that fits, the field holds at most two digits.
class SizeValidator : public QValidator {
public:
    SizeValidator(const QString& stored, QObject* parent) : QValidator(parent), stored_(stored) {}

    // Zero to two digits is Acceptable, so an empty field is too; anything else is Intermediate
    // only while it shortens the stored text. With stored "150": "15" is Acceptable, "150"
    // Intermediate, "105" Invalid.
    State validate(QString& input, int&) const override
    {
        static const QRegularExpression digits(QStringLiteral("\\A\\d{0,2}\\z"));
        if (digits.match(input).hasMatch())
            return Acceptable;
        return isShortening(input) ? Intermediate : Invalid;
    }

    // The stored text no longer needs room: only two typed digits from now on.
    void forgetStored() { stored_.clear(); }

private:
    // Whether `input` is the stored text with some characters taken out and nothing added.
    bool isShortening(const QString& input) const
    {
        // With no stored text nothing counts as a shortening, so after forgetStored only up to two
        // digits pass.
        if (stored_.isEmpty())
            return false;
        // A subsequence test: each input character is searched for after the previous match, e.g.
        // stored "1234" accepts "124" but rejects "142", whose 2 would have to come after the 4.
        qsizetype at = 0;
        for (const QChar c : input) {
            at = stored_.indexOf(c, at);
            if (at < 0)
                return false;
            ++at;
        }
        return true;
    }

    // The stored size's text when the dialog opened; emptied by forgetStored.
    QString stored_;
};

// Paths and sizes as bytes, shown as text.
QString decoded(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

} // namespace

namespace {

// The named fields of the buffer and the option each carries.
using BufferMember = std::variant<std::string TOptionsBuffer::*, bool TOptionsBuffer::*>;
// The variant's alternative fixes the OptionInput type each key takes: a string member takes only
// a string, a bool member only a bool.
const std::pair<std::string_view, BufferMember> namedFields[] = {
    {"BrowserPath", &TOptionsBuffer::Browser}, {"MRUSize", &TOptionsBuffer::MRUSize},
    {"LCaseTag", &TOptionsBuffer::LCase},      {"BlankFile", &TOptionsBuffer::blnk},
    {"HColor", &TOptionsBuffer::HTMColor},     {"SysBrowser", &TOptionsBuffer::SysB},
};

// Linear search over namedFields; nullptr for a key it does not list.
const BufferMember* namedField(std::string_view key)
{
    for (const auto& [name, member] : namedFields)
        if (name == key)
            return &member;
    return nullptr;
}

} // namespace

std::optional<OptionInput> TOptionsBuffer::field(std::string_view key) const
{
    if (const BufferMember* member = namedField(key))
        return std::visit([this](auto m) { return OptionInput(this->*m); }, *member);
    // Keys outside namedFields are read from `more`; a key in neither gives nullopt.
    if (const auto it = more.find(key); it != more.end())
        return it->second;
    return std::nullopt;
}

void TOptionsBuffer::setField(std::string_view key, const OptionInput& value)
{
    if (const BufferMember* member = namedField(key)) {
        std::visit(
            [this, &value](auto m) {
                using Field = std::remove_reference_t<decltype(this->*m)>;
                // A value of the other alternative leaves the member as it was.
                if (const Field* v = std::get_if<Field>(&value))
                    this->*m = *v;
            },
            *member);
        return;
    }
    // An unlisted key is stored in `more`, replacing any earlier value, whatever its alternative.
    more.insert_or_assign(std::string(key), value);
}

void TOptionsBuffer::copyTo(SettingsRecord& record) const
{
    // A row whose key is neither named nor in `more` is skipped and its record field left as it
    // was.
    for (const OptionRow& row : OptionRows)
        if (const std::optional<OptionInput> input = field(row.key))
            takeOptionInput(record, row, *input);
}

TOptionsDialog::TOptionsDialog(QWidget* parent, const SettingsRecord& record, DialogProvider& dialogs)
    : QDialog(parent), record_(record), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    // Fixed at 273 by 164 dialog units, which inDialogUnits turns into pixels for this dialog.
    setFixedSize(inDialogUnits(*this, 0, 0, 273, 164).size());
    SetupWindow();
}

void TOptionsDialog::SetupWindow()
{
    // Template order, which is also the tab order.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(inDialogUnits(*this, 152, 142, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(inDialogUnits(*this, 212, 142, 50, 14));
    Browse = new QLineEdit(this);
    Browse->setObjectName(QStringLiteral("browserPath"));
    Browse->setGeometry(inDialogUnits(*this, 8, 32, 200, 13));
    MRU = new QLineEdit(this);
    MRU->setObjectName(QStringLiteral("mruSize"));
    MRU->setGeometry(inDialogUnits(*this, 136, 56, 20, 12));
    auto* sizeLabel = new QLabel(QStringLiteral("Size of Most Recently Used Files List: "), this);
    sizeLabel->setGeometry(inDialogUnits(*this, 8, 56, 128, 13));
    check = new QCheckBox(QStringLiteral("Use Lowercase HTML Tags"), this);
    check->setObjectName(QStringLiteral("lowerCase"));
    check->setGeometry(inDialogUnits(*this, 8, 72, 108, 13));
    Brz = new QPushButton(QStringLiteral("Browse..."), this);
    Brz->setObjectName(QStringLiteral("browse"));
    Brz->setGeometry(inDialogUnits(*this, 212, 32, 44, 14));
    sys = new QRadioButton(QStringLiteral("Use System Browser (Recommended)"), this);
    sys->setObjectName(QStringLiteral("systemBrowser"));
    sys->setGeometry(inDialogUnits(*this, 8, 4, 140, 9));
    spec = new QRadioButton(QStringLiteral("Specify External Browser"), this);
    spec->setObjectName(QStringLiteral("externalBrowser"));
    spec->setGeometry(inDialogUnits(*this, 8, 16, 164, 9));
    blank = new QCheckBox(QStringLiteral("Start At Blank File"), this);
    blank->setObjectName(QStringLiteral("blankFile"));
    blank->setGeometry(inDialogUnits(*this, 8, 90, 84, 9));
    HtmlColor = new QCheckBox(QStringLiteral("Use HTML background color "), this);
    HtmlColor->setObjectName(QStringLiteral("htmlColor"));
    HtmlColor->setGeometry(inDialogUnits(*this, 128, 72, 108, 13));
    // Below the start-up document's box, as what a start opens in its place; last in the tab order,
    // after the controls the dialog always had.
    reopen = new QCheckBox(QStringLiteral("Reopen the documents of the last session"), this);
    reopen->setObjectName(QStringLiteral("reopenSession"));
    reopen->setGeometry(inDialogUnits(*this, 8, 101, 140, 9));
    // The switches of the editor's help with HTML, two by two below the others, and after them in the
    // tab order.
    auto helpSwitch = [this](const char* text, const char* name, int left, int top) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(inDialogUnits(*this, left, top, 120, 10));
        return box;
    };
    closeTags = helpSwitch("Close tags while typing", "closeTags", 8, 114);
    completeNames = helpSwitch("Offer names while typing", "completeNames", 136, 114);
    matchTags = helpSwitch("Highlight the matching tag", "matchTags", 8, 127);
    foldElements = helpSwitch("Fold elements in a margin", "foldElements", 136, 127);
    typingCheck = new QCheckBox(QStringLiteral("Check the page while typing"), this);
    typingCheck->setObjectName(QStringLiteral("checkWhileTyping"));
    typingCheck->setGeometry(inDialogUnits(*this, 128, 90, 140, 9));
    // Chained pairwise, so focus moves in this list's order, with typingCheck after reopen and
    // before the help switches.
    const QList<QWidget*> tabOrder{ok,        cancel,      Browse,    MRU,           check,     Brz,
                                   sys,       spec,        blank,     HtmlColor,     reopen,    typingCheck,
                                   closeTags, completeNames, matchTags, foldElements};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    fitTextControls(*this);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Brz, &QPushButton::clicked, this, &TOptionsDialog::CmBrowse);
    connect(sys, &QRadioButton::clicked, this, &TOptionsDialog::CmSystem);
    connect(spec, &QRadioButton::clicked, this, &TOptionsDialog::CmExternal);

    // Each bind stores a member pointer with its control in controls_; controlOf finds a row's
    // control by that member, so an unbound row has no control.
    bind(Browse, &SettingsRecord::BrowserPath);
    bind(MRU, &SettingsRecord::MRUSize);
    bind(check, &SettingsRecord::LCTag);
    bind(blank, &SettingsRecord::blnk);
    bind(reopen, &SettingsRecord::ReopenSession);
    bind(typingCheck, &SettingsRecord::CheckWhileTyping);
    bind(HtmlColor, &SettingsRecord::HColor);
    bind(sys, &SettingsRecord::SysBrowser);
    bind(closeTags, &SettingsRecord::closeTags);
    bind(completeNames, &SettingsRecord::completeNames);
    bind(matchTags, &SettingsRecord::matchTags);
    bind(foldElements, &SettingsRecord::foldElements);

    // A stored path or size longer than its field is shown whole.
    Browse->setMaxLength(int(std::max<qsizetype>(PathLength, decoded(record_.BrowserPath).size())));
    const QString size = QString::number(record_.MRUSize);
    MRU->setMaxLength(int(std::max<qsizetype>(SizeLength, size.size())));
    // The validator is given the stored number's text so that an oversize value, such as "150",
    // can be shortened a character at a time.
    auto* sizeValidator = new SizeValidator(size, MRU);
    MRU->setValidator(sizeValidator);
    connect(MRU, &QLineEdit::textEdited, this, [this, sizeValidator](QString text) {
        int pos = 0;
        // Once an edit leaves at most two digits, the stored text is forgotten and the limit drops
        // back to SizeLength, so a third digit is refused from then on.
        if (sizeValidator->validate(text, pos) == QValidator::Acceptable) {
            sizeValidator->forgetStored();
            MRU->setMaxLength(SizeLength);
        }
    });

    // The record's values.
    for (const OptionRow& row : OptionRows) {
        // A checkable button shows the row's bool and a line edit its decoded text; a row with no
        // bound control shows nothing.
        const OptionInput shown = optionInput(record_, row);
        QWidget* control = controlOf(row);
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setChecked(std::get<bool>(shown));
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(decoded(std::get<std::string>(shown)));
    }
    // spec has no row; it shows the opposite of SysBrowser and is read back separately as SpecB.
    spec->setChecked(!record_.SysBrowser);
    Brz->setEnabled(!record_.SysBrowser);
    // With the system browser chosen, the path can be read but not edited and the Browse... button
    // is disabled; CmSystem and CmExternal switch both later.
    Browse->setReadOnly(record_.SysBrowser);
}

void TOptionsDialog::CmSystem()
{
    // Same state as set at load for the system browser; the path's text is kept.
    Brz->setEnabled(false);
    Browse->setReadOnly(true);
}

void TOptionsDialog::CmExternal()
{
    Brz->setEnabled(true);
    Browse->setReadOnly(false);
}

void TOptionsDialog::CmBrowse()
{
    DialogProvider::FileRequest request;
    request.caption = QStringLiteral("Select Browser");
    request.filters = {{QStringLiteral("All Programs"), QStringLiteral("*")},
                       {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}};
    request.selectedFilter = 0;
    request.executablesOnly = true;
    const QString path = dialogs_.getOpenFileName(this, request);
    // An empty result leaves the field unchanged.
    if (path.isEmpty())
        return;
    // Shown whole; OK keeps the first 100 characters.
    if (path.size() > Browse->maxLength())
        Browse->setMaxLength(int(path.size()));
    Browse->setText(path);
}

void TOptionsDialog::bind(QAbstractButton* control, bool SettingsRecord::*member)
{
    // The three overloads differ only in the member pointer's type; each appends to controls_ in
    // call order.
    controls_.emplace_back(member, control);
}

void TOptionsDialog::bind(QLineEdit* control, int SettingsRecord::*member)
{
    controls_.emplace_back(member, control);
}

void TOptionsDialog::bind(QLineEdit* control, std::string SettingsRecord::*member)
{
    controls_.emplace_back(member, control);
}

QWidget* TOptionsDialog::controlOf(const OptionRow& row) const
{
    // The first pair whose member equals the row's member wins; nullptr when none does.
    for (const auto& [member, control] : controls_) {
        if (member == row.member)
            return control;
    }
    return nullptr;
}

TOptionsBuffer TOptionsDialog::TransferData() const
{
    TOptionsBuffer buffer;
    // Every row gets a value, so the buffer covers all of OptionRows.
    for (const OptionRow& row : OptionRows) {
        QWidget* control = controlOf(row);
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            buffer.setField(row.key, button->isChecked());
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            buffer.setField(row.key, QFile::encodeName(edit->text()).toStdString());
        else
            buffer.setField(row.key, optionInput(record_, row)); // shown nowhere: kept as it is
    }
    // The external-browser choice is outside OptionRows and read from spec directly.
    buffer.SpecB = spec->isChecked();
    return buffer;
}

} // namespace scrivlet
