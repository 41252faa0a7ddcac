#pragma once

#include <QObject>
#include <QString>

// The check for a newer version, run once at start on a background thread. No update
// service is configured for this build, so it reports exactly that and never claims the
// program is current.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Starts the background task; finished() is emitted on this object's thread when it ends.
    void start();
    bool isDone() const { return m_done; }

    // Meaningful once finished() has been emitted.
    bool newVersionExists() const { return m_newVersionExists; }
    QString newVersionText() const { return m_newVersionText; }
    // The text for the status bar.
    QString statusText() const;

signals:
    void finished();

private:
    class QThread *m_thread = nullptr;
    bool m_done = false;
    bool m_newVersionExists = false;
    QString m_newVersionText;
    QString m_serviceAnswer;
};
