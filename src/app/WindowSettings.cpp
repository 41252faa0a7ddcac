#include "app/WindowSettings.h"

#include "app/ScreenFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QtDebug>

#include <exception>
#include <functional>

namespace {

const QString kExeIniName = QStringLiteral("[ApplicationExeName.ini]");
const QString kMaximized = QStringLiteral("maximized");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");

enum StateCode { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };

// A window minimized from the maximized state carries both flags; it counts as minimized.
int stateCode(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized)
        return StateMinimized;
    if (state & Qt::WindowMaximized)
        return StateMaximized;
    return StateNormal;
}

// The screen the window will appear on; before the first show that is the primary one. The
// screen's origin is added so that centring also holds on a screen that is not at (0, 0).
QRect screenRect(const QWidget *form)
{
    const QScreen *screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QPoint centredPos(const QWidget *form)
{
    const QRect screen = screenRect(form);
    return QPoint(screen.x() + (screen.width() - form->width()) / 2,
                  screen.y() + (screen.height() - form->height()) / 2);
}

// Positions are those of the client area: before a window is first mapped, a window manager's
// frame is unknown, so frame positions would drift by the frame's size at every run.
void moveClientTo(QWidget *form, const QPoint &topLeft)
{
    form->setGeometry(QRect(topLeft, form->size()));
}

using IntReader = std::function<int(const QString &key, int def)>;

// The centring defaults depend on the size, so the size is applied before they are computed.
void applyGeometry(QWidget *form, bool onlyPosition, const IntReader &read)
{
    if (!onlyPosition) {
        const int width = read(kWidth, form->width());
        const int height = read(kHeight, form->height());
        // A non-positive size can only come from a damaged store; keep the current one.
        if (width > 0 && height > 0)
            form->resize(width, height);
    }
    const QPoint centre = centredPos(form);
    const int top = read(kTop, centre.y());
    const int left = read(kLeft, centre.x());
    moveClientTo(form, QPoint(left, top));
    // A stored place from another screen layout, or a window taller than this screen, must
    // still open whole.
    ScreenFit::fitToScreen(form);
}

int iniInt(const QSettings &ini, const QString &key, int def)
{
    bool ok = false;
    const int number = ini.value(key).toString().trimmed().toInt(&ok, 10);
    return ok ? number : def;
}

} // namespace

WindowSettings::WindowSettings(QWidget *master) : QObject(master), m_window(master)
{
    setObjectName(QStringLiteral("ZelFormSR1"));
    if (master)
        master->installEventFilter(this);
}

// Qt drops a destroyed object from every event-filter list by itself.
WindowSettings::~WindowSettings() = default;

bool WindowSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Spontaneous show events come from the window system (a window restored from the task
    // bar); only the program's own show restores the stored position.
    if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous()) {
        try {
            restorePosition();
        } catch (const std::exception &e) {
            qWarning("Restoring the position of %s failed: %s", qPrintable(m_window->objectName()),
                     e.what());
        } catch (...) {
            qWarning("Restoring the position of %s failed", qPrintable(m_window->objectName()));
        }
    }
    return QObject::eventFilter(watched, event);
}

bool WindowSettings::read(const QString &key, bool def) const
{
    return m_store.readBool(key, def);
}

QString WindowSettings::read(const QString &key, const QString &def) const
{
    return m_store.readText(key, def);
}

QString WindowSettings::read(const QString &key, const char *def) const
{
    return read(key, QString::fromUtf8(def));
}

int WindowSettings::read(const QString &key, int def) const
{
    return m_store.readInt(key, def);
}

bool WindowSettings::save(const QString &key, bool value)
{
    return m_store.saveBool(key, value);
}

bool WindowSettings::save(const QString &key, const QString &value)
{
    return m_store.saveText(key, value);
}

bool WindowSettings::save(const QString &key, const char *value)
{
    return save(key, QString::fromUtf8(value));
}

bool WindowSettings::save(const QString &key, int value)
{
    return m_store.saveInt(key, value);
}

void WindowSettings::restorePosition()
{
    m_positionMaySave = true;
    QWidget *form = m_window;
    if (!form)
        return;
    if (TypeIniName == asAppIniName && IniFileName.trimmed() != kExeIniName)
        TypeIniName = asCustom;

    if (UseRegistry) {
        const QString group = appRegKey();
        if (m_store.readWindowInt(group, kMaximized, StateNormal) == StateMaximized) {
            form->setWindowState(Qt::WindowMaximized);
        } else {
            applyGeometry(form, restoreOnlyPosition, [&](const QString &key, int def) {
                return m_store.readWindowInt(group, key, def);
            });
        }
    } else if (!form->objectName().isEmpty()) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.beginGroup(form->objectName());
        applyGeometry(form, restoreOnlyPosition,
                      [&](const QString &key, int def) { return iniInt(ini, key, def); });
    }
    m_positionRead = true;
}

void WindowSettings::savePosition()
{
    QWidget *form = m_window;
    if (!m_positionRead || !form)
        return;
    if (TypeIniName == asAppIniName && IniFileName.trimmed() != kExeIniName)
        TypeIniName = asCustom;

    const QPoint pos = form->geometry().topLeft();
    if (UseRegistry) {
        const QString group = appRegKey();
        m_store.saveWindowInt(group, kMaximized, stateCode(form->windowState()));
        m_store.saveWindowInt(group, kWidth, form->width());
        m_store.saveWindowInt(group, kHeight, form->height());
        m_store.saveWindowInt(group, kTop, pos.y());
        m_store.saveWindowInt(group, kLeft, pos.x());
    } else if (!form->objectName().isEmpty()) {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.beginGroup(form->objectName());
        ini.setValue(kTop, pos.y());
        ini.setValue(kLeft, pos.x());
        ini.setValue(kWidth, form->width());
        ini.setValue(kHeight, form->height());
        ini.endGroup();
        ini.sync();
    }
}

void WindowSettings::resetPosition()
{
    if (QWidget *form = m_window) {
        moveClientTo(form, centredPos(form));
        ScreenFit::fitToScreen(form);
    }
    m_positionRead = true;
}

void WindowSettings::windowDestroyed()
{
    if (!m_positionMaySave)
        return;
    try {
        savePosition();
    } catch (const std::exception &e) {
        qWarning("Saving the position failed: %s", e.what());
    } catch (...) {
        qWarning("Saving the position failed");
    }
}

// A custom INI name counts as asCustom even before the first restorePosition switches the property,
// so the key does not change under a window between its first read and its first save.
QString WindowSettings::appRegKey() const
{
    if (!m_window)
        return QString();
    QString key = m_window->objectName();
    if (TypeIniName == asCustom || IniFileName.trimmed() != kExeIniName)
        key += QLatin1Char('_') + IniFileName;
    return key;
}

QString WindowSettings::iniPath() const
{
    if (TypeIniName == asCustom || IniFileName.trimmed() != kExeIniName)
        return IniFileName;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return QDir(exe.path()).filePath(exe.completeBaseName() + QStringLiteral(".ini"));
}
