/*
 * Makes tool buttons from command-table entries and adds them to a layout in order. Each click
 * runs the command through the table by id, so the table decides whether playback stops first.
 */
#include "app/CommandButtons.h"

#include "app/CommandTable.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QToolButton>

namespace CommandButtons {

QToolButton *make(QWidget *parent, const CommandTable &table, const QString &id)
{
    const Command *command = table.find(id);
    Q_ASSERT(command);
    auto *b = new QToolButton(parent);
    b->setObjectName(command->objectName);
    b->setText(command->caption);
    b->setToolTip(command->hint);
    b->setAutoRaise(true);
    // The buttons never take keyboard focus, so clicking one leaves focus and key handling where
    // they were.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(28, 28);
    b->setAutoRepeat(command->autoRepeat);
    b->setEnabled(!command->startsDisabled);
    if (command->startsHidden)
        b->setVisible(false);
    // The lambda keeps table by reference, so the table must outlive every button. The modifiers
    // are read at click time, so Shift held during a click reaches the handler.
    QObject::connect(b, &QToolButton::clicked, b,
                     [&table, id] { table.run(id, QGuiApplication::queryKeyboardModifiers()); });
    return b;
}

void addRow(QBoxLayout *layout, QWidget *parent, const CommandTable &table, const QStringList &ids)
{
    for (const QString &id : ids)
        layout->addWidget(make(parent, table, id));
}

} // namespace CommandButtons
