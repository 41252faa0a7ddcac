#include "PortWatcher.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

PortWatcher::PortWatcher(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &PortWatcher::poll);
    // Ports present at start are not arrivals: only what changes afterwards is reported.
    m_present = presentNow();
    SetPollInterval(m_interval);
}

PortWatcher::~PortWatcher() = default;

void PortWatcher::SetPollInterval(int ms)
{
    m_interval = ms;
    if (ms > 0)
        m_timer.start(ms);
    else
        m_timer.stop();
}

void PortWatcher::GetAvailableComPorts(QStringList &Ports, bool WithNames) const
{
    Ports = FormatPortList(SystemPorts(), WithNames);
}

void PortWatcher::watchPath(const QString &path)
{
    if (path.isEmpty() || m_watched.contains(path))
        return;
    m_watched << path;
    if (QFileInfo::exists(path))
        m_present.insert(path);
}

void PortWatcher::unwatchPath(const QString &path)
{
    if (!m_watched.removeAll(path))
        return;
    // A registered port of the same name is still tracked through the system list.
    const QList<PortEntry> ports = SystemPorts();
    const bool registered = std::any_of(ports.begin(), ports.end(),
                                        [&](const PortEntry &p) { return p.first == path; });
    if (!registered)
        m_present.remove(path);
}

QStringList PortWatcher::watchedPaths() const
{
    return m_watched;
}

QStringList PortWatcher::SortedIgnoringCase(QStringList names)
{
    // Names equal but for case are ordered case-sensitively, so the list never depends on
    // the order the system enumerated them in.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    });
    return names;
}

QString PortWatcher::PortTypeName(const QSerialPortInfo &info)
{
    // There is no port class to read here as on Windows; what the driver or the USB device
    // says about itself is the closest: its product description, else its maker. Built-in
    // UARTs usually say nothing.
    const QString description = info.description().trimmed();
    if (!description.isEmpty())
        return description;
    const QString manufacturer = info.manufacturer().trimmed();
    if (!manufacturer.isEmpty())
        return manufacturer;
    return QStringLiteral("Serial port");
}

QString PortWatcher::FormatEntry(const PortEntry &entry, bool withNames)
{
    if (!withNames)
        return entry.first;
    // Short names are padded to 7 characters so the types line up as they do for COMn names;
    // long device paths still get one blank, so name and type never run together.
    QString text = entry.first;
    text += QString(std::max<qsizetype>(1, 7 - text.size()), QLatin1Char(' '));
    return text + entry.second;
}

QStringList PortWatcher::FormatPortList(const QList<PortEntry> &entries, bool withNames)
{
    QStringList out;
    for (const PortEntry &entry : entries)
        out << FormatEntry(entry, withNames);
    return SortedIgnoringCase(out);
}

void PortWatcher::poll()
{
    const QSet<QString> now = presentNow();
    QStringList arrived;
    QStringList removed;
    for (const QString &name : now)
        if (!m_present.contains(name))
            arrived << name;
    for (const QString &name : std::as_const(m_present))
        if (!now.contains(name))
            removed << name;
    // Stored before emitting, so a handler that polls again sees no change twice.
    m_present = now;
    for (const QString &name : SortedIgnoringCase(removed))
        emit OnComDetect(name, 0);
    for (const QString &name : SortedIgnoringCase(arrived))
        emit OnComDetect(name, 1);
}

QList<PortWatcher::PortEntry> PortWatcher::SystemPorts()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        const QString name = info.portName().trimmed();
#else
        // The full device path, as the link opens it and as the user types it.
        const QString name = info.systemLocation().trimmed();
#endif
        if (!name.isEmpty())
            ports << PortEntry(name, PortTypeName(info));
    }
    return ports;
}

QSet<QString> PortWatcher::presentNow() const
{
    QSet<QString> names;
    for (const PortEntry &port : SystemPorts())
        names.insert(port.first);
    // exists() follows the link, so a link left behind by a closed pseudo-terminal counts as
    // gone, just as an unplugged adapter does.
    for (const QString &path : m_watched)
        if (QFileInfo::exists(path))
            names.insert(path);
    return names;
}
