/*
 * Runs the update check once on a worker thread that posts its result back to the object's own
 * thread. Only that queued call writes the result fields and emits finished(). statusText() reads
 * those fields and shows the waiting text until then.
 */
#include "app/UpdateCheck.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

UpdateCheck::UpdateCheck(QObject *parent) : QObject(parent) {}

UpdateCheck::~UpdateCheck()
{
    // Blocks until the worker has ended before freeing the thread object.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void UpdateCheck::start()
{
    // A second call does nothing, so each object checks at most once.
    if (m_thread)
        return;
    QPointer<UpdateCheck> self(this);
    m_thread = QThread::create([self, this] {
        // Nothing to ask: this build has no update service. The answer is handed back to the
        // owner's thread, which alone reads the results.
        const QString answer = QStringLiteral("no update service configured");
        QMetaObject::invokeMethod(
            this,
            [self, answer] {
                // This is null when the object was deleted before the posted call ran.
                if (!self)
                    return;
                self->m_serviceAnswer = answer;
                self->m_newVersionExists = false;
                self->m_done = true;
                emit self->finished();
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

QString UpdateCheck::statusText() const
{
    if (!m_done)
        return QStringLiteral("wait for update check ...");
    if (m_newVersionExists)
        return QStringLiteral("new version %1 available").arg(m_newVersionText);
    return QStringLiteral("update check: %1").arg(m_serviceAnswer);
}
