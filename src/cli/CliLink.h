#pragma once

#include "display/SerialLink.h"

#include <QString>

// The editor's serial link as the subcommands that talk to a display use it: opened on a port
// with the editor's settings, and every failure as a sentence a user understands.
class CliLink
{
public:
    // Opening a port may take this long.
    static constexpr int OpenTimeoutMs = 10000;
    // The pause between the port opening and the first bytes.
    static constexpr int SettleMs = 100;

    CliLink(QString port, int baud);
    ~CliLink();
    CliLink(const CliLink &) = delete;
    CliLink &operator=(const CliLink &) = delete;

    SerialLink &link() { return m_link; }
    const QString &port() const { return m_port; }
    int baud() const { return m_baud; }

    // Brings the link up; an empty text when it is up, else why not.
    QString open();
    // The port reported a hang-up (the display was closed or unplugged).
    bool lost() const { return m_lost; }
    // The serial layer's own words for the last error; empty when it gave none.
    QString lastErrorText() const { return m_lastErrorText; }
    // Takes the link down.
    void close();

private:
    QString openFailure() const;

    QString m_port;
    int m_baud;
    SerialLink m_link;
    bool m_connected = false;
    bool m_lost = false;
    int m_lastErrorCode = 0;
    QString m_lastErrorText;
};
