/*
 * Builds the two labels of the main window's status bar and switches panel 1 between the stored
 * update status and short messages. showMessage() starts a single-shot timer whose timeout puts
 * the update status back. setUpdateStatus() only stores the text while that timer runs.
 */
#include "app/StatusPanels.h"

#include "app/UiTools.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

StatusPanels::StatusPanels(QStatusBar *bar) : QObject(bar)
{
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(25);
    bar->setSizeGripEnabled(false);
    m_size = new QLabel(QStringLiteral("res"), bar);
    m_size->setObjectName(QStringLiteral("StatusBar1Panel0"));
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setContentsMargins(8, 0, 8, 0);
    m_message = new QLabel(m_updateStatus, bar);
    m_message->setObjectName(QStringLiteral("StatusBar1Panel1"));
    m_message->setMinimumWidth(50);
    m_message->setCursor(Qt::PointingHandCursor);
    m_message->installEventFilter(this);
    bar->addWidget(m_size);
    bar->addWidget(m_message, 1);
    // Single-shot at 2500 ms; restarting it in showMessage gives each new message the full time.
    m_messageTime = UiTools::makeTimer(this, "Timer2", 2500, true);
    connect(m_messageTime, &QTimer::timeout, this, [this] { m_message->setText(m_updateStatus); });
}

void StatusPanels::setSizeText(const QString &text)
{
    m_size->setText(text);
}

void StatusPanels::showMessage(const QString &text)
{
    m_message->setText(text);
    m_messageTime->start();
}

void StatusPanels::setUpdateStatus(const QString &text)
{
    m_updateStatus = text;
    // While a message is showing, the new status waits for the timer's timeout.
    if (!m_messageTime->isActive())
        m_message->setText(text);
}

QString StatusPanels::panelText(int panel) const
{
    // Any panel number other than 0 reads panel 1.
    return panel == 0 ? m_size->text() : m_message->text();
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_message && event->type() == QEvent::MouseButtonPress) {
        UiTools::showInfo(QStringLiteral("No update service is configured for this copy of "
                                         "Pixlorn, so it cannot look for a newer version."),
                          UiTools::TitleInfo, m_message->window());
        // The press is consumed, so the label gets no further handling of it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
