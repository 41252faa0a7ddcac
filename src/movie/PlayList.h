#pragma once

#include <QList>

// The order in which PLAY shows the timeline's rows.
namespace PlayList {

// The enabled rows from the first to the last; then, with reverse and more than two rows, the
// rows from the second-last down to the second, again only the enabled ones. With Loop the
// frames so run back and forth without showing either end twice in a row (A B C B A B C ...).
// Row indexes; empty when no row is enabled.
QList<int> build(const QList<bool> &enabled, bool reverse);

} // namespace PlayList
