/*
 * Shared window helpers. The four message functions differ only in icon, default title and
 * buttons, and all go through DialogProvider::current(), with the active window as owner when none
 * is given. The rest are small wrappers for the busy cursor, silent check state, named timers, an
 * event-serving wait and the version and folder lookups.
 */
#include "app/UiTools.h"

#include "app/AppVersion.h"
#include "app/DialogProvider.h"
#include "app/UserFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>

namespace UiTools {

const QString TitleError = QStringLiteral(" BŁĄD !");
const QString TitleInfo = QStringLiteral(" INFORMACJA");
const QString TitleWarning = QStringLiteral(" OSTRZEŻENIE");
const QString TitleQuestion = QStringLiteral(" PYTANIE");

namespace {
QWidget *ownerOr(QWidget *parent)
{
    // This may still be null when no window of the program is active.
    return parent ? parent : QApplication::activeWindow();
}
} // namespace

QMessageBox::StandardButton showError(const QString &text, const QString &title, QWidget *parent)
{
    // The button returned is whatever the current provider reports.
    return DialogProvider::current().message(ownerOr(parent), QMessageBox::Critical, title, text,
                                             QMessageBox::Ok);
}

QMessageBox::StandardButton showInfo(const QString &text, const QString &title, QWidget *parent)
{
    return DialogProvider::current().message(ownerOr(parent), QMessageBox::Information, title, text,
                                             QMessageBox::Ok);
}

QMessageBox::StandardButton showWarning(const QString &text, const QString &title, QWidget *parent)
{
    return DialogProvider::current().message(ownerOr(parent), QMessageBox::Warning, title, text,
                                             QMessageBox::Ok);
}

QMessageBox::StandardButton askQuestion(const QString &text, const QString &title, QWidget *parent)
{
    return DialogProvider::current().message(ownerOr(parent), QMessageBox::Question, title, text,
                                             QMessageBox::Yes | QMessageBox::No);
}

BusyCursor::BusyCursor()
{
    // Override cursors stack, so nested BusyCursor objects each push one, and the last destructor
    // brings back the original cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

QFont programFont()
{
    QFont f;
    // Segoe UI where it exists; a face of the same width elsewhere, so the layouts fit.
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(12);
    return f;
}

void setCheckedSilently(QAbstractButton *box, bool checked)
{
    if (!box)
        return;
    // Signals stay blocked until the blocker leaves scope, so handlers connected to toggled or
    // clicked do not run; the check state itself still changes.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

QTimer *makeTimer(QObject *parent, const char *objectName, int interval, bool singleShot)
{
    auto *timer = new QTimer(parent);
    // The name is read as Latin-1.
    timer->setObjectName(QLatin1String(objectName));
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    return timer;
}

void waitServingEvents(int ms)
{
    // Sleeps in the event loop until the time is up, serving whatever arrives meanwhile.
    QEventLoop loop;
    // A negative time counts as 0, which still runs the loop until the zero timer fires. Handlers
    // of any window can run during the wait, so state read before the call may have changed after
    // it.
    QTimer::singleShot(qMax(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

QString appVersionText()
{
    return AppVersion::versionText();
}

QString documentsFolderPath()
{
    return UserFolders::documentsFolder();
}

QString tempFolderPath()
{
    return UserFolders::tempFolder();
}

} // namespace UiTools
