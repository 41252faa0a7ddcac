#pragma once

#include "picture/ColorRef.h"
#include "tools/CanvasTool.h"
#include "tools/Raster.h"

#include <QRect>
#include <QVector>

// What the drawing tools ask of the editor around them: the colours and line width, and the
// views brought up to date with what they did.
class ToolHost
{
public:
    virtual ~ToolHost() = default;
    virtual ColorRef penColor() const = 0;
    virtual ColorRef backColor() const = 0;
    // The line tool's width, 1 to 5.
    virtual int lineWidth() const = 0;
    // These picture cells changed: the magnified view repaints just them.
    virtual void cellsChanged(const QRect &cells) = 0;
    // The picture changed as a whole: the view is rendered again (and the display sent it).
    virtual void pictureChanged() = 0;
    // The dashed line over the view as it was when the gesture began; an empty list, or
    // endPreview, gives that view back.
    virtual void showPreview(const QVector<Raster::PreviewPoint> &points) = 0;
    virtual void endPreview() = 0;
    // A gesture ended that changed the picture: the display shows the picture when pictures
    // go to it.
    virtual void gestureFinished() = 0;
    // The busy cursor, for work that may take a moment.
    virtual void setBusy(bool busy) = 0;

    // A selection frame over the view as it was when the gesture began, between two view
    // points, in its dash and space colours; endPreview takes it away.
    virtual void showSelectionFrame(QPoint from, QPoint to, ColorRef dash, ColorRef space) = 0;
    // A picture floating over both views with its top-left corner at a picture cell;
    // endPreview takes it away.
    virtual void showFloating(const QImage &picture, QPoint cell) = 0;
    // The picture on the clipboard; a null image when it holds none.
    virtual QImage clipboardPicture() const = 0;
    // A selection was copied: it goes to the clipboard and the user is told its size.
    virtual void selectionCopied(const QImage &picture) = 0;
    // Draws pasted onto picture at cell with the Transparency group's settings.
    virtual void drawPasted(QImage &picture, const QImage &pasted, QPoint cell) const = 0;
    virtual void showError(const QString &text) = 0;
};

// Shared by the tools that draw: the host, and the no-op history step a press that draws
// nothing still leaves (so undo steps stay one per gesture).
class DrawingTool : public CanvasTool
{
public:
    DrawingTool(ToolHost &host, QString cursorFile, QString hint);
    QString cursorFile() const override { return m_cursorFile; }
    QString hint() const override { return m_hint; }

protected:
    static bool modifierHeld(const CanvasEvent &event);
    static void emptyStep(PictureDocument &document);
    ToolHost &m_host;

private:
    QString m_cursorFile;
    QString m_hint;
};

// Left paints the pen colour, right the back colour, one picture pixel per cell; successive
// pointer cells are joined so a fast drag leaves no gaps. The stroke is one history step.
class PenTool : public DrawingTool
{
public:
    explicit PenTool(ToolHost &host);
    bool press(PictureDocument &document, const CanvasEvent &event) override;
    bool move(PictureDocument &document, const CanvasEvent &event) override;
    bool release(PictureDocument &document, const CanvasEvent &event) override;

private:
    void paintTo(PictureDocument &document, QPoint cell);
    bool m_stroke = false;
    QRgb m_colour = 0;
    QPoint m_last;
};

// A drag from one cell to another with the left button and no modifier: the dashed preview
// while dragging, then the line (pen colour, the host's width) or the gradient (pen colour to
// back colour) at the release. The magnification of the press holds until the release.
class DragTool : public DrawingTool
{
public:
    enum class Kind { Line, Gradient };
    DragTool(ToolHost &host, Kind kind);
    bool press(PictureDocument &document, const CanvasEvent &event) override;
    bool move(PictureDocument &document, const CanvasEvent &event) override;
    bool release(PictureDocument &document, const CanvasEvent &event) override;

private:
    QPoint cellAt(QPoint viewPos) const;
    Kind m_kind;
    bool m_dragging = false;
    QPoint m_startView;
    int m_magnification = 1;
};

// Fills the 4-connected region of exactly the clicked colour with the pen colour.
class BucketTool : public DrawingTool
{
public:
    explicit BucketTool(ToolHost &host);
    bool press(PictureDocument &document, const CanvasEvent &event) override;
    bool move(PictureDocument &, const CanvasEvent &) override { return false; }
    bool release(PictureDocument &, const CanvasEvent &event) override;
};

// The selection tool: a drag with CTRL fills the rectangle with the pen colour, with ALT copies
// it to the clipboard. The corners snap to the top-left corners of cells, so the rectangle
// covers the press cell up to the cell before the release cell, in whichever direction.
class SelectTool : public DrawingTool
{
public:
    explicit SelectTool(ToolHost &host);
    bool press(PictureDocument &document, const CanvasEvent &event) override;
    bool move(PictureDocument &document, const CanvasEvent &event) override;
    bool release(PictureDocument &document, const CanvasEvent &event) override;

    // The picture cells between two snapped view corners at magnification m.
    static QRect cellsBetween(QPoint a, QPoint b, int m);

private:
    enum class Action { None, Fill, Copy };
    QPoint snapped(QPoint viewPos) const;
    Action m_action = Action::None;
    QPoint m_from;
    QPoint m_to;
    int m_magnification = 1;
};

// SHIFT with the left button floats the clipboard's picture over the picture, on both views;
// releasing the button with SHIFT still held drops it there as one history step, any other
// release puts it away.
class PasteTool : public DrawingTool
{
public:
    explicit PasteTool(ToolHost &host);
    bool press(PictureDocument &document, const CanvasEvent &event) override;
    bool move(PictureDocument &document, const CanvasEvent &event) override;
    bool release(PictureDocument &document, const CanvasEvent &event) override;

private:
    QPoint cellAt(const CanvasEvent &event) const;
    QImage m_picture;
    int m_magnification = 1;
};
