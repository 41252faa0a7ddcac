#include "app/DialogProvider.h"

#include "app/Accessibility.h"

#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>

namespace {
std::unique_ptr<DialogProvider> &installed()
{
    static std::unique_ptr<DialogProvider> provider;
    return provider;
}

// The filter's caption without its pattern list, as the dialog shows it when the details are
// hidden: "(PNG file *.png) (*.png)" shows as "(PNG file *.png)".
QString shownFilterCaption(const QString &filter)
{
    const QString trimmed = filter.trimmed();
    if (!trimmed.endsWith(QLatin1Char(')')))
        return trimmed;
    const int open = int(trimmed.lastIndexOf(QLatin1Char('(')));
    if (open <= 0)
        return trimmed;
    return trimmed.left(open).trimmed();
}

FileDialogAnswer runFileDialog(QWidget *parent, const FileDialogRequest &request,
                               QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.caption, request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // The filters carry their patterns twice (in the caption and for matching); show one.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(request.filters);
    const int index = request.filterIndex - 1;
    if (index >= 0 && index < request.filters.size())
        dialog.selectNameFilter(request.filters.at(index));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    Accessibility::describeWindow(&dialog);
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.path = dialog.selectedFiles().constFirst();
    answer.filterIndex = filterIndexOf(request.filters, dialog.selectedNameFilter());
    return answer;
}
} // namespace

int filterIndexOf(const QStringList &filters, const QString &selected)
{
    // With the details hidden the dialog hands back the caption it shows, not the filter that
    // was given to it; a native dialog may hand back either.
    const int exact = int(filters.indexOf(selected));
    if (exact >= 0)
        return exact + 1;
    const QString shown = selected.trimmed();
    for (int i = 0; i < filters.size(); ++i)
        if (shownFilterCaption(filters.at(i)) == shown)
            return i + 1;
    return 1;
}

DialogProvider &DialogProvider::current()
{
    static QtDialogProvider qtProvider;
    if (installed())
        return *installed();
    return qtProvider;
}

void DialogProvider::install(std::unique_ptr<DialogProvider> provider)
{
    installed() = std::move(provider);
}

QMessageBox::StandardButton QtDialogProvider::message(QWidget *parent, QMessageBox::Icon icon,
                                                      const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    Accessibility::describeWindow(&box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

FileDialogAnswer QtDialogProvider::openFile(QWidget *parent, const FileDialogRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

FileDialogAnswer QtDialogProvider::saveFile(QWidget *parent, const FileDialogRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<QColor> QtDialogProvider::color(QWidget *parent, const QColor &initial,
                                              const QString &title)
{
    // The first custom colour shows where the user started, so it stays one click away while
    // other colours are tried.
    QColorDialog::setCustomColor(0, initial);
    QColorDialog dialog(initial, parent);
    dialog.setWindowTitle(title);
    Accessibility::describeWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

int QtDialogProvider::execDialog(QDialog *dialog)
{
    Accessibility::describeWindow(dialog);
    return dialog->exec();
}
