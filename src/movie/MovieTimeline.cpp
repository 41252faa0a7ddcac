/*
 * Shows MovieRow records as a flat list and turns user gestures on it into signals. appendRow and
 * setRows store each row field as column text, or as ValueRole data for the caption and the frame
 * bytes, and rows() reads them back the same way. A selection change emits rowChosen with the path
 * of the row that gained the selection; m_quiet silences this while items are deleted or moved. A
 * drag is armed by a left press on a row, started once the mouse travels far enough, and dropped
 * on another row, which calls moveRow and emits rowsEdited. m_lastSelected and m_dragItem point at
 * items, so every deletion clears them first.
 */
#include "movie/MovieTimeline.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>

namespace {

// A press must travel further than this before it becomes a reordering drag.
constexpr int DragThreshold = 5;
// Tags drags started by this list; acceptsDrag also requires that the drag's source is this
// widget.
const char RowMimeType[] = "application/x-pixlorn-timeline-row";

// The row's small pictures, drawn here so the window needs no image files.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

QIcon enabledIcon()
{
    return drawnIcon([](QPainter &p) {
        p.setPen(QPen(QColor(0x1E, 0x80, 0x30), 1));
        p.setBrush(QColor(0x3C, 0xC0, 0x50));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(6, 4.5), QPointF(11.5, 8), QPointF(6, 11.5)}));
    });
}

QIcon disabledIcon()
{
    return drawnIcon([](QPainter &p) {
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(QColor(0xD8, 0xD8, 0xD8));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

// Draws the cell, then its right and bottom edges, so the timeline reads as a grid.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The default cell is drawn first so the grid lines lie on top of it; save and restore
        // keep the grey pen from reaching later cells.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xD0, 0xD0, 0xD0));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

MovieTimeline::MovieTimeline(QWidget *parent)
    : QTreeWidget(parent), m_enabledIcon(enabledIcon()), m_disabledIcon(disabledIcon())
{
    setObjectName(QStringLiteral("ListView1"));
    setAccessibleName(QStringLiteral("Timeline"));
    setColumnCount(ColumnCount);
    setHeaderLabels({QString(), QStringLiteral("File name"), QStringLiteral("Res"),
                     QStringLiteral("Time ms"), QStringLiteral("Path"), QString()});
    headerItem()->setTextAlignment(ResolutionColumn, Qt::AlignRight | Qt::AlignVCenter);
    headerItem()->setTextAlignment(PauseColumn, Qt::AlignRight | Qt::AlignVCenter);
    header()->setMinimumSectionSize(16);
    setColumnWidth(EnabledColumn, 24);
    setColumnWidth(FileNameColumn, 220);
    setColumnWidth(ResolutionColumn, 55);
    setColumnWidth(PauseColumn, 80);
    // This column shows no text; it only carries the frame bytes in ValueRole.
    setColumnHidden(FrameColumn, true);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(false);
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are never edited in place; a double-click toggles the row instead (connected below).
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridDelegate(this));
    // Drops arrive at the viewport, so it must accept them for the drag handlers to run.
    viewport()->setAcceptDrops(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &MovieTimeline::onSelectionChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &MovieTimeline::toggleFirstSelected);
}

QList<MovieRow> MovieTimeline::rows() const
{
    QList<MovieRow> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        MovieRow row;
        row.enabled = isRowEnabled(item);
        row.fileName = item->text(FileNameColumn);
        row.resolution = item->text(ResolutionColumn);
        // Text that is not a number gives 0; appendRow always writes a number, so stored pauses
        // come back unchanged.
        row.pauseMs = item->text(PauseColumn).toInt();
        row.picturePath = item->text(PathColumn);
        row.frame = item->data(FrameColumn, ValueRole).toByteArray();
        rows << row;
    }
    return rows;
}

void MovieTimeline::setRows(const QList<MovieRow> &rows)
{
    setUpdatesEnabled(false);
    // clear() deselects and deletes every item, so the signal is silenced and both item pointers
    // are reset. Appending selects nothing, so m_quiet can be off again before that.
    m_quiet = true;
    clear();
    m_lastSelected = nullptr;
    m_dragItem = nullptr;
    m_quiet = false;
    for (const MovieRow &row : rows)
        appendRow(row);
    setUpdatesEnabled(true);
}

QTreeWidgetItem *MovieTimeline::appendRow(const MovieRow &row)
{
    auto *item = new QTreeWidgetItem;
    item->setText(FileNameColumn, row.fileName);
    item->setText(ResolutionColumn, row.resolution);
    item->setTextAlignment(ResolutionColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(PauseColumn, QString::number(row.pauseMs));
    item->setTextAlignment(PauseColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(PathColumn, row.picturePath);
    item->setData(FrameColumn, ValueRole, row.frame);
    setRowEnabled(item, row.enabled);
    addTopLevelItem(item);
    return item;
}

void MovieTimeline::removeRows(const QList<QTreeWidgetItem *> &items)
{
    m_quiet = true;
    // Pointers to a deleted item are cleared first so later comparisons and drops never use a
    // dangling item.
    for (QTreeWidgetItem *item : items) {
        if (item == m_lastSelected)
            m_lastSelected = nullptr;
        if (item == m_dragItem)
            m_dragItem = nullptr;
        delete item;
    }
    m_quiet = false;
}

QList<QTreeWidgetItem *> MovieTimeline::selectedRows() const
{
    QList<QTreeWidgetItem *> selected;
    // Walks the list by index, so the result is in list order, not in the order rows were
    // selected.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            selected << topLevelItem(i);
    return selected;
}

void MovieTimeline::selectFirstRow()
{
    // topLevelItem(0) is null on an empty list, so nothing is selected then.
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first);
        first->setSelected(true);
    }
}

bool MovieTimeline::isRowEnabled(const QTreeWidgetItem *item)
{
    // Only the exact text "1" counts as enabled; an item without this data reads as disabled.
    return item->data(EnabledColumn, ValueRole).toString() == QLatin1String("1");
}

void MovieTimeline::setRowEnabled(QTreeWidgetItem *item, bool enabled)
{
    item->setData(EnabledColumn, ValueRole, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    item->setIcon(EnabledColumn, enabled ? m_enabledIcon : m_disabledIcon);
}

void MovieTimeline::toggleFirstSelected()
{
    const QList<QTreeWidgetItem *> selected = selectedRows();
    // Does nothing when no row is selected or the whole list is disabled.
    if (selected.isEmpty() || !isEnabled())
        return;
    setRowEnabled(selected.first(), !isRowEnabled(selected.first()));
    emit rowsEdited();
}

void MovieTimeline::moveRow(int from, int to)
{
    // Example with 5 rows: moveRow(1, 4) takes row 1, rows 2..4 shift up to 1..3, and inserting at
    // 3 puts it just before the former row 4; moveRow(4, 1) inserts at 1, before the former row 1.
    // The item always lands in front of the target row.
    const int count = topLevelItemCount();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    m_quiet = true;
    // Taking an item drops its selection, so the earlier state is restored after inserting;
    // m_quiet keeps these changes from emitting rowChosen.
    const bool wasSelected = topLevelItem(from)->isSelected();
    QTreeWidgetItem *item = takeTopLevelItem(from);
    insertTopLevelItem(from < to ? to - 1 : to, item);
    item->setSelected(wasSelected);
    m_quiet = false;
    emit rowsEdited();
}

void MovieTimeline::onSelectionChanged()
{
    if (m_quiet)
        return;
    // The row that gained the selection last: the current row when it is selected, else the
    // last selected row below it. A row that only lost its selection opens nothing.
    QTreeWidgetItem *row = currentItem();
    if (!row || !row->isSelected()) {
        const QList<QTreeWidgetItem *> selected = selectedRows();
        row = selected.isEmpty() ? nullptr : selected.last();
    }
    // Selecting the row already shown emits nothing, so its picture is not loaded again.
    if (!row || row == m_lastSelected)
        return;
    m_lastSelected = row;
    emit rowChosen(row->text(PathColumn));
}

// ---------------------------------------------------------------------------------------------
// Reordering by dragging a row

void MovieTimeline::mousePressEvent(QMouseEvent *event)
{
    // Each press disarms any earlier drag; only a left press on a row arms one. The base handler
    // still runs so the press selects as usual.
    m_dragPending = false;
    if (event->button() == Qt::LeftButton) {
        m_dragItem = itemAt(event->position().toPoint());
        m_dragStart = event->position().toPoint();
        m_dragPending = m_dragItem != nullptr;
    }
    QTreeWidget::mousePressEvent(event);
}

void MovieTimeline::mouseMoveEvent(QMouseEvent *event)
{
    // Each axis is checked alone: a travel of (4, 6) starts a drag, (5, 5) does not.
    const QPoint travel = event->position().toPoint() - m_dragStart;
    if (!m_dragPending ||
        (qAbs(travel.x()) <= DragThreshold && qAbs(travel.y()) <= DragThreshold)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // Disarmed first so one press starts at most one drag. The payload is the row index as decimal
    // text; the drop itself uses m_dragItem. exec returns once the drag ends.
    m_dragPending = false;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(QLatin1String(RowMimeType), QByteArray::number(indexOfTopLevelItem(m_dragItem)));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void MovieTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a drag disarms the pending press.
    m_dragPending = false;
    QTreeWidget::mouseReleaseEvent(event);
}

bool MovieTimeline::acceptsDrag(const QDropEvent *event) const
{
    // m_dragItem must still be set; removeRows and setRows clear it when its item is deleted
    // during a drag.
    return event->source() == this && event->mimeData()->hasFormat(QLatin1String(RowMimeType)) &&
           isEnabled() && m_dragItem;
}

void MovieTimeline::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MovieTimeline::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // Only a different row is a valid target; empty space below the rows and the dragged row
    // itself are refused.
    if (acceptsDrag(event) && target && target != m_dragItem)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MovieTimeline::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (acceptsDrag(event) && target && target != m_dragItem) {
        moveRow(indexOfTopLevelItem(m_dragItem), indexOfTopLevelItem(target));
        event->acceptProposedAction();
    }
    // Cleared after every drop, accepted or not, so the next drag needs a new press.
    m_dragItem = nullptr;
}
