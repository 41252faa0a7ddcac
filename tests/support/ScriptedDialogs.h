#pragma once

#include "app/DialogProvider.h"

#include <QList>
#include <QPointer>
#include <QQueue>

// Answers the program's dialogs from a script and records what was asked, so flows with
// message boxes, file dialogs and Cancel run without a person. Install with install().
class ScriptedDialogs : public DialogProvider
{
public:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    // Installs a fresh instance as the program's provider and returns it; the provider is
    // owned by the seam until the next install.
    static ScriptedDialogs *install();

    // Answers, consumed in order; when a queue is empty: Ok/Yes for messages, Cancel for
    // file and colour dialogs.
    QQueue<QMessageBox::StandardButton> messageAnswers;
    QQueue<FileDialogAnswer> fileAnswers;
    QQueue<std::optional<QColor>> colorAnswers;

    QList<Message> messages;
    QList<FileDialogRequest> fileRequests;
    // The colour each colour dialog was asked to start from.
    QList<QColor> colorRequests;
    QList<QPointer<QDialog>> dialogsShown;
    // Where each modal window stood and what it showed while it was "open".
    QList<QRect> dialogGeometries;

    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    FileDialogAnswer openFile(QWidget *parent, const FileDialogRequest &request) override;
    FileDialogAnswer saveFile(QWidget *parent, const FileDialogRequest &request) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial,
                                const QString &title) override;
    int execDialog(QDialog *dialog) override;

    // Runs while a window is shown through execDialog (before it is closed again).
    std::function<int(QDialog *)> onDialog;
};
