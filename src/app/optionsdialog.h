#pragma once

#include <QDialog>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace scrivlet {

class DialogProvider;

// The options as the dialog's controls hold them (a path as shown, possibly longer than the option
// keeps; a size as typed), in the fields the dialog has always transferred. Options added since then
// travel by their key in `more`.
struct TOptionsBuffer {
    std::string Browser;   // external browser's program path
    std::string MRUSize;   // recent-files list size
    bool LCase = false;    // lower-case tags
    bool blnk = false;     // blank document at start-up
    bool HTMColor = false; // editor background follows the body colour
    bool SysB = false;     // system browser chosen
    bool SpecB = false;    // external browser chosen; not read: SysB alone decides
    std::map<std::string, OptionInput, std::less<>> more;

    // The field that carries the option stored under `key`, or the entry of `more`; none when an
    // option of `more` was not transferred.
    std::optional<OptionInput> field(std::string_view key) const;
    void setField(std::string_view key, const OptionInput& value);
    // Copies every transferred field into `record`, as takeOptionInput takes it.
    void copyTo(SettingsRecord& record) const;
};

// "Options": every option of the settings record, each shown by the control bound to its member.
// Changes nothing by itself; the caller reads TransferData after OK.
class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int PathLength = 100;
    static constexpr int SizeLength = 2;

    // Shows the values of `record`; Browse asks through `dialogs`.
    TOptionsDialog(QWidget* parent, const SettingsRecord& record, DialogProvider& dialogs);

    // The controls' values.
    TOptionsBuffer TransferData() const;
    // The control that shows the option of `row`; none when it is shown nowhere.
    QWidget* controlOf(const OptionRow& row) const;

    // Makes the controls and shows the record's values in them; called once by the constructor.
    void SetupWindow();
    void CmBrowse();
    void CmSystem();
    void CmExternal();

    QLineEdit* Browse = nullptr;
    QLineEdit* MRU = nullptr;
    QCheckBox* check = nullptr;
    QCheckBox* blank = nullptr;
    QCheckBox* reopen = nullptr;
    QCheckBox* typingCheck = nullptr;
    QCheckBox* HtmlColor = nullptr;
    QRadioButton* sys = nullptr;
    QRadioButton* spec = nullptr;
    QPushButton* Brz = nullptr;
    // The switches of the editor's help with HTML, below the options above.
    QCheckBox* closeTags = nullptr;
    QCheckBox* completeNames = nullptr;
    QCheckBox* matchTags = nullptr;
    QCheckBox* foldElements = nullptr;

private:
    // `control` shows the option held in `member` and gives it back.
    void bind(QAbstractButton* control, bool SettingsRecord::*member);
    void bind(QLineEdit* control, int SettingsRecord::*member);
    void bind(QLineEdit* control, std::string SettingsRecord::*member);

    const SettingsRecord& record_;
    DialogProvider& dialogs_;
    std::vector<std::pair<OptionMember, QWidget*>> controls_;
};

} // namespace scrivlet
