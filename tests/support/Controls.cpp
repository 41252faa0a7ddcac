/*
 * Finds one control of a window by objectName and type, for use in tests. collectNamed walks the
 * object tree depth first and gathers every object with the name, without stepping into child
 * windows. lookUp turns that list into either a single match or a message naming the window, the
 * control and the expected class. find hands that message to QTest as a failure at the caller's
 * file and line.
 */
#include "Controls.h"

#include <QList>
#include <QTest>
#include <QWidget>

namespace {

void collectNamed(const QObject *parent, const QString &name, QList<QObject *> &found)
{
    for (QObject *child : parent->children()) {
        if (child->objectName() == name)
            found.append(child);
        const auto *widget = qobject_cast<const QWidget *>(child);
        // The name is checked before this point, so a child window such as a popup menu can itself
        // be found, while the controls inside it are not.
        if (widget && widget->isWindow())
            continue;
        collectNamed(child, name, found);
    }
}

QString describe(const QObject *window)
{
    return QStringLiteral("window \"%1\" (%2)")
        .arg(window->objectName(), QLatin1String(window->metaObject()->className()));
}

} // namespace

namespace Controls {

Lookup lookUp(const QObject *window, const QString &objectName, const QMetaObject &type)
{
    Lookup result;
    if (!window) {
        result.failure = QStringLiteral("no window to look for control \"%1\" in").arg(objectName);
        return result;
    }
    QList<QObject *> found;
    collectNamed(window, objectName, found);
    if (found.isEmpty()) {
        result.failure = QStringLiteral("%1 has no control named \"%2\" (a %3 was expected)")
                             .arg(describe(window), objectName, QLatin1String(type.className()));
    } else if (found.size() > 1) {
        result.failure = QStringLiteral("%1 has %2 controls named \"%3\"")
                             .arg(describe(window))
                             .arg(found.size())
                             .arg(objectName);
    } else if (!found.first()->metaObject()->inherits(&type)) {
        result.failure = QStringLiteral("control \"%1\" of %2 is a %3, not a %4")
                             .arg(objectName, describe(window),
                                  QLatin1String(found.first()->metaObject()->className()),
                                  QLatin1String(type.className()));
    } else {
        result.match = found.first();
    }
    return result;
}

QObject *find(const QObject *window, const QString &objectName, const QMetaObject &type,
              const char *file, int line)
{
    const Lookup result = lookUp(window, objectName, type);
    // qFail only records the failure; the caller still gets nullptr and must stop using it.
    if (!result.match)
        QTest::qFail(qPrintable(result.failure), file, line);
    return result.match;
}

} // namespace Controls
