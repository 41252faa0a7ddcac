#pragma once

#include <QString>
#include <QStringList>

class CommandTable;
class QBoxLayout;
class QToolButton;
class QWidget;

// Tool buttons made from the command table: objectName, caption, hint and repeat from the
// command, a click runs it with the keyboard's modifiers.
namespace CommandButtons {

QToolButton *make(QWidget *parent, const CommandTable &table, const QString &id);
// One button for each id, added to layout in order.
void addRow(QBoxLayout *layout, QWidget *parent, const CommandTable &table, const QStringList &ids);

} // namespace CommandButtons
