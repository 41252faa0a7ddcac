#pragma once

#include "movie/MovieProject.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QTreeWidget>

// The Movie Maker's timeline: one row per picture with its pause, in playing order. Rows are
// reordered by dragging them with the mouse; a row that gains the selection names its picture.
class MovieTimeline : public QTreeWidget
{
    Q_OBJECT
public:
    enum Column {
        EnabledColumn,
        FileNameColumn,
        ResolutionColumn,
        PauseColumn,
        PathColumn,
        FrameColumn,
        ColumnCount
    };
    // Where an item keeps what its column does not show as text: the caption ("1" or "0") in
    // EnabledColumn, the frame bytes in FrameColumn.
    static constexpr int ValueRole = Qt::UserRole;

    explicit MovieTimeline(QWidget *parent = nullptr);

    // The rows in list order, and replacing them all.
    QList<MovieRow> rows() const;
    void setRows(const QList<MovieRow> &rows);
    QTreeWidgetItem *appendRow(const MovieRow &row);
    // Removes items, which opens no picture.
    void removeRows(const QList<QTreeWidgetItem *> &items);

    QList<QTreeWidgetItem *> selectedRows() const;
    void selectFirstRow();

    static bool isRowEnabled(const QTreeWidgetItem *item);
    void setRowEnabled(QTreeWidgetItem *item, bool enabled);
    // Double-click: the first selected row is switched on or off.
    void toggleFirstSelected();

    // Moves row from in front of row to (the drop of a reordering drag); nothing when either is
    // not a row or they are the same.
    void moveRow(int from, int to);

signals:
    // A row gained the selection: its picture is to be shown.
    void rowChosen(const QString &picturePath);
    // Rows were reordered or switched on or off.
    void rowsEdited();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onSelectionChanged();
    // Whether a drag in progress is one of our rows that may be dropped here.
    bool acceptsDrag(const QDropEvent *event) const;

    QIcon m_enabledIcon;
    QIcon m_disabledIcon;
    // While rows are removed or replaced, their selection changes open no pictures.
    bool m_quiet = false;
    QTreeWidgetItem *m_lastSelected = nullptr;
    // A press on a row that may become a reordering drag.
    QTreeWidgetItem *m_dragItem = nullptr;
    QPoint m_dragStart;
    bool m_dragPending = false;
};
