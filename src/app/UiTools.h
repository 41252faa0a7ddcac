#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>

class QTimer;

class QAbstractButton;
class QWidget;

// Small helpers used across the windows: the message boxes (through the dialog seam),
// silent check-box updates, named timers, a wait that keeps the windows alive, the version
// text.
namespace UiTools {

extern const QString TitleError;    // " BŁĄD !"
extern const QString TitleInfo;     // " INFORMACJA"
extern const QString TitleWarning;  // " OSTRZEŻENIE"
extern const QString TitleQuestion; // " PYTANIE"

QMessageBox::StandardButton showError(const QString &text, const QString &title = TitleError,
                                      QWidget *parent = nullptr);
QMessageBox::StandardButton showInfo(const QString &text, const QString &title = TitleInfo,
                                     QWidget *parent = nullptr);
QMessageBox::StandardButton showWarning(const QString &text, const QString &title = TitleWarning,
                                        QWidget *parent = nullptr);
// Yes/No; returns QMessageBox::Yes or QMessageBox::No.
QMessageBox::StandardButton askQuestion(const QString &text, const QString &title = TitleQuestion,
                                        QWidget *parent = nullptr);

// Shows the busy cursor for its lifetime, also when the work fails.
struct BusyCursor {
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The font every window of the program is laid out for.
QFont programFont();

// Sets the check state without running the box's handlers.
void setCheckedSilently(QAbstractButton *box, bool checked);

// A timer named objectName (the name tests and the settings know it by), owned by parent.
QTimer *makeTimer(QObject *parent, const char *objectName, int interval, bool singleShot);

// Waits ms milliseconds while the windows, timers and queued calls keep being served.
void waitServingEvents(int ms);

// "ver: " and major.minor.build of the program.
QString appVersionText();

// The user's documents folder, or empty.
QString documentsFolderPath();
QString tempFolderPath();

} // namespace UiTools
