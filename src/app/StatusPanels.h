#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class QTimer;

// The main window's status bar: panel 0 shows the picture's size, panel 1 the update check's
// status, or for 2.5 s a short message (what the user asked for and did not get, a result).
// A click on panel 1 asks about the update check.
class StatusPanels : public QObject
{
    Q_OBJECT
public:
    explicit StatusPanels(QStatusBar *bar);

    void setSizeText(const QString &text);
    // Shows text in panel 1; the update status comes back after the message timer.
    void showMessage(const QString &text);
    void setUpdateStatus(const QString &text);
    QString panelText(int panel) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_size = nullptr;
    QLabel *m_message = nullptr;
    QTimer *m_messageTime = nullptr;
    QString m_updateStatus = QStringLiteral("wait for update check ...");
};
