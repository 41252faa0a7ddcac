#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

// A file dialog's question and the user's answer. Filter indexes count from 1, as the
// file type list shows them.
struct FileDialogRequest {
    QString caption;
    QString folder;
    QString fileName;
    QStringList filters; // e.g. "PNG picture (*.png)"
    int filterIndex = 1;
};

struct FileDialogAnswer {
    QString path; // empty when cancelled
    int filterIndex = 1;
    bool accepted() const { return !path.isEmpty(); }
};

// The 1-based position in filters of the filter a file dialog reports as selected, whether it
// reports the filter itself or only the caption it shows; 1 when it names none of them.
int filterIndexOf(const QStringList &filters, const QString &selected);

// Every modal dialog and message box of the program goes through this seam: the program
// shows real dialogs, tests answer them from a script.
class DialogProvider
{
public:
    virtual ~DialogProvider() = default;

    virtual QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                                const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons) = 0;
    virtual FileDialogAnswer openFile(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual FileDialogAnswer saveFile(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial,
                                        const QString &title) = 0;
    // Shows a window of the program modally; returns its result code.
    virtual int execDialog(class QDialog *dialog) = 0;

    // The provider in use; the Qt one unless a test installed another.
    static DialogProvider &current();
    // Takes ownership; nullptr restores the Qt provider.
    static void install(std::unique_ptr<DialogProvider> provider);
};

// The real dialogs.
class QtDialogProvider : public DialogProvider
{
public:
    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    FileDialogAnswer openFile(QWidget *parent, const FileDialogRequest &request) override;
    FileDialogAnswer saveFile(QWidget *parent, const FileDialogRequest &request) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial,
                                const QString &title) override;
    int execDialog(QDialog *dialog) override;
};
