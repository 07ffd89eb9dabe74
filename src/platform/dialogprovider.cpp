/*
 * Shows the real Qt dialogs behind DialogProvider's virtual methods. Both file methods go through
 * runFileDialog, which builds a non-native QFileDialog from a FileRequest and writes the filter
 * the user ended on back into the request. The message and choice methods build a fresh
 * QMessageBox on each call. getColor and exec run their dialog modally and hand back its outcome.
 */
#include "platform/dialogprovider.h"

#include <algorithm>

#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QSortFilterProxyModel>

namespace scrivlet {

namespace {

// Lists folders and files with the execute bit; the Browse dialog's "programs" filter.
class ExecutableFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Judges each row by the path in column 0 of the source model; folders pass so the user can
    // still move between them.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        const QFileInfo info(index.data(QFileSystemModel::FilePathRole).toString());
        return info.isDir() || info.isExecutable();
    }
};

QString runFileDialog(QWidget* parent, DialogProvider::FileRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.caption, request.directory);
    dialog.setAcceptMode(mode);
    // Qt applies a proxy model only to its own, non-native dialog, so the programs filter depends
    // on this option.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Each filter reads "<description> (<patterns>)"; the details are hidden so that the user sees
    // the description exactly.
    QStringList names;
    for (const DialogProvider::Filter& f : request.filters)
        names << f.description + QStringLiteral(" (") + f.patterns + QLatin1Char(')');
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(names);
    // An index outside the list leaves the dialog's own first filter selected.
    if (request.selectedFilter >= 0 && request.selectedFilter < names.size())
        dialog.selectNameFilter(names.at(request.selectedFilter));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.executablesOnly) {
        auto* proxy = new ExecutableFilter(&dialog);
        dialog.setProxyModel(proxy);
        // The proxy applies only while the first filter is selected; picking any other filter
        // clears it, and picking the first again restores it. `names` is captured by value because
        // the lambda outlives this scope's locals only within the dialog.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, names, proxy](const QString& f) {
            dialog.setProxyModel(f == names.value(0) ? proxy : nullptr);
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // indexOf gives -1 when the chosen filter text is not among `names` (for example with no
    // filters at all); that is clamped to 0.
    request.selectedFilter = std::max(0, int(names.indexOf(dialog.selectedNameFilter())));
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

} // namespace

QString DialogProvider::getOpenFileName(QWidget* parent, FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString DialogProvider::getSaveFileName(QWidget* parent, FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

QMessageBox::StandardButton DialogProvider::message(QWidget* parent, const QString& caption, const QString& text,
                                                    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    // With NoButton, Qt's own choice of default button stands.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int DialogProvider::choose(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
                           const QStringList& buttons, int defaultIndex)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
        const bool last = i == buttons.size() - 1;
        // A lone button gets AcceptRole; with several, only the last gets RejectRole. For "Save",
        // "Discard", "Cancel", the first two accept and "Cancel" rejects.
        made << box.addButton(buttons[i], last && i > 0 ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!made.isEmpty()) {
        // A `defaultIndex` outside the list falls back to the first button.
        box.setDefaultButton(qobject_cast<QPushButton*>(made.value(defaultIndex, made.first())));
        box.setEscapeButton(made.last());
    }
    box.exec();
    const int index = made.indexOf(box.clickedButton());
    // A close that matches none of the made buttons counts as the last one: with three buttons it
    // returns 2. With no buttons it returns -1.
    return index < 0 ? int(buttons.size()) - 1 : index;
}

std::optional<QColor> DialogProvider::getColor(QWidget* parent, const QString& caption)
{
    // Starts from black; Cancel yields no colour.
    QColorDialog dialog(QColor(0, 0, 0), parent);
    dialog.setWindowTitle(caption);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

int DialogProvider::exec(QDialog& dialog)
{
    return dialog.exec();
}

} // namespace scrivlet
