#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <utility>

class QSerialPortInfo;

// Knows which serial ports exist and reports ports that appear or go away; the platform gives
// no arrival notice we can rely on, so the port list is polled and compared.
class PortWatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version CONSTANT)
    Q_PROPERTY(int PollInterval READ PollInterval WRITE SetPollInterval)

public:
    // A port name and the type shown beside it when names are asked for.
    using PortEntry = std::pair<QString, QString>;

    static constexpr int DefaultPollInterval = 1000;

    explicit PortWatcher(QObject *parent = nullptr);
    ~PortWatcher() override;

    QString Version() const { return QStringLiteral("1.7"); }

    // Milliseconds between two looks at the ports; 0 or less stops looking.
    int PollInterval() const { return m_interval; }
    void SetPollInterval(int ms);

    // Replaces Ports with the serial ports present, sorted as text ignoring case. With
    // WithNames each entry also carries the port's type (see PortTypeName).
    void GetAvailableComPorts(QStringList &Ports, bool WithNames) const;

    // A path that is not a registered serial port (a pseudo-terminal's link, say) but whose
    // appearance should count as a port arrival of that name. What is there now is taken as
    // the starting state, so watching a present path reports nothing.
    void watchPath(const QString &path);
    void unwatchPath(const QString &path);
    QStringList watchedPaths() const;

    // The pieces of GetAvailableComPorts, kept apart so they can be checked without hardware.
    static QStringList SortedIgnoringCase(QStringList names);
    static QString PortTypeName(const QSerialPortInfo &info);
    static QString FormatEntry(const PortEntry &entry, bool withNames);
    static QStringList FormatPortList(const QList<PortEntry> &entries, bool withNames);

public slots:
    // One comparison now, without waiting for the timer.
    void poll();

signals:
    // inout is 1 when ComPort appeared and 0 when it went away.
    void OnComDetect(const QString &ComPort, int inout);

private:
    static QList<PortEntry> SystemPorts();
    QSet<QString> presentNow() const;

    QTimer m_timer;
    int m_interval = DefaultPollInterval;
    QStringList m_watched;
    QSet<QString> m_present;
};
