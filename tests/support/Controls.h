#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

// Tests find a window's controls by objectName, the name automation and assistive technology
// see, so that moving the code that builds a control from one unit to another leaves them alone.
namespace Controls {

struct Lookup {
    QObject *match = nullptr;
    // Why there is no match, naming the control and the window; empty with a match.
    QString failure;
};

// The one object named objectName that belongs to window and is a `type`: looked for among
// window's children and theirs, but not inside the windows that window parents, whose controls
// are their own (such a window, a popup menu for one, can itself be found by its name). None,
// more than one, or one of another type is a failure.
Lookup lookUp(const QObject *window, const QString &objectName, const QMetaObject &type);

// lookUp() that records its failure in the running test at file:line and then gives nullptr.
QObject *find(const QObject *window, const QString &objectName, const QMetaObject &type,
              const char *file, int line);

} // namespace Controls

// The control objectName of window as a T: any QObject class with Q_OBJECT (QToolButton,
// QCheckBox, QTimer, QMenu, ImageControl, CSourceEditor, ...). A missing control or one of
// another type fails the running test at the caller's line and gives nullptr.
template <class T>
T *control(const QObject *window, const QString &objectName, const char *file = __builtin_FILE(),
           int line = __builtin_LINE())
{
    return static_cast<T *>(Controls::find(window, objectName, T::staticMetaObject, file, line));
}
