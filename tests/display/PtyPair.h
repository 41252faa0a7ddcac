// A pseudo-terminal for the link tests: the link opens the slave by name, the test holds the
// master and reads exactly what the kernel delivered.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// Owns the master side of one openpty() pair; closing it stands for an unplugged adapter.
class PtyPair
{
public:
    PtyPair()
    {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Raw from the start, so nothing the test writes is echoed or translated before the
        // link has opened the slave.
        termios tio{};
        ::tcgetattr(slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
        ::close(slave);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slaveName = QString::fromLocal8Bit(name);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slaveName() const { return m_slaveName; }

    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    bool write(const QByteArray &data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n =
                ::write(m_master, data.constData() + done, size_t(data.size() - done));
            if (n > 0) {
                done += n;
            } else if (errno == EAGAIN) {
                pollfd pfd{m_master, POLLOUT, 0};
                ::poll(&pfd, 1, 5);
            } else {
                return false;
            }
        }
        return true;
    }

    // What the kernel holds for the master now; EIO (no slave open) counts as nothing.
    QByteArray readAvailable()
    {
        QByteArray out;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        return out;
    }

    // Reads until count bytes have come or the time is up, serving this thread's events
    // meanwhile (the link's worker waits for its events to run here).
    QByteArray readBytes(qsizetype count, int timeoutMs = 5000)
    {
        QByteArray out;
        QDeadlineTimer deadline(timeoutMs);
        while (out.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 1) > 0 && (pfd.revents & POLLIN))
                out += readAvailable();
        }
        return out;
    }

private:
    int m_master = -1;
    QString m_slaveName;
};
