/*
 * Records each dialog request in its list and answers it from the matching queue, falling back to
 * a default when the queue is empty. Open and save draw from one shared queue in call order. Modal
 * windows are really shown, so onDialog can inspect them.
 */
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDialog>

ScriptedDialogs *ScriptedDialogs::install()
{
    auto provider = std::make_unique<ScriptedDialogs>();
    // The pointer is taken before the move, after which provider is empty; it stays valid while
    // the provider remains installed.
    ScriptedDialogs *raw = provider.get();
    DialogProvider::install(std::move(provider));
    return raw;
}

QMessageBox::StandardButton ScriptedDialogs::message(QWidget *, QMessageBox::Icon icon,
                                                     const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons)
{
    messages.append({icon, title, text});
    if (!messageAnswers.isEmpty())
        return messageAnswers.dequeue();
    // With no scripted answer, Yes is given when offered and Ok otherwise.
    return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
}

FileDialogAnswer ScriptedDialogs::openFile(QWidget *, const FileDialogRequest &request)
{
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? FileDialogAnswer{} : fileAnswers.dequeue();
}

FileDialogAnswer ScriptedDialogs::saveFile(QWidget *, const FileDialogRequest &request)
{
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? FileDialogAnswer{} : fileAnswers.dequeue();
}

std::optional<QColor> ScriptedDialogs::color(QWidget *, const QColor &initial, const QString &)
{
    colorRequests.append(initial);
    return colorAnswers.isEmpty() ? std::nullopt : colorAnswers.dequeue();
}

int ScriptedDialogs::execDialog(QDialog *dialog)
{
    dialogsShown.append(dialog);
    dialog->show();
    // Processing events lets the shown window take its place and size before its geometry is
    // recorded.
    QCoreApplication::processEvents();
    dialogGeometries.append(QRect(dialog->pos(), dialog->size()));
    int result = QDialog::Accepted;
    if (onDialog)
        result = onDialog(dialog);
    // If onDialog has already closed the window, done() is skipped; either way the returned value
    // is the result from onDialog.
    if (dialog->isVisible())
        dialog->done(result);
    return result;
}
