#pragma once

#include "tools/DrawingTools.h"

#include <QObject>
#include <functional>

class ColourControls;
class PictureDocument;
class PictureView;
class ToolDispatcher;

// The drawing tools' view of the editor: the colours from the colour row, the line width of
// the line button's menu, the magnified view for cells and previews, and the editor's redraw
// and display.
class CanvasToolHost : public QObject, public ToolHost
{
    Q_OBJECT
public:
    struct Editor {
        // Renders the view again from the document (and sends it to the display when wanted).
        std::function<void()> refresh;
        // Sends the picture to the display when "Display from RAM " is checked.
        std::function<void()> sendToDisplay;
        // Status panel 1's short message.
        std::function<void(const QString &)> statusMessage;
        // The floating picture over the source image window (a null picture hides it).
        std::function<void(const QImage &, QPoint)> floatOverSource;
        // The size of a selection copied to the clipboard, for the New picture window.
        std::function<void(QSize)> selectionCopied;
        // Whether placed text keeps the picture's pixels between its glyphs, and the text
        // rendered again over such a background.
        std::function<bool()> textKeepsBackground;
        std::function<QImage(const QImage &)> renderTextOver;
    };
    CanvasToolHost(const PictureDocument &document, PictureView &view,
                   const ColourControls &colours, Editor editor, QObject *parent = nullptr);

    // The pen, line, bucket and gradient draw; the selection and the text show their cursors
    // until their gestures come.
    void installTools(ToolDispatcher &dispatcher);

    ColorRef penColor() const override;
    ColorRef backColor() const override;
    int lineWidth() const override { return m_lineWidth; }
    void setLineWidth(int width);
    void cellsChanged(const QRect &cells) override;
    void pictureChanged() override;
    void showPreview(const QVector<Raster::PreviewPoint> &points) override;
    void endPreview() override;
    void gestureFinished() override;
    void setBusy(bool busy) override;
    void showSelectionFrame(QPoint from, QPoint to, ColorRef dash, ColorRef space) override;
    void showFloating(const QImage &picture, QPoint cell) override;
    QImage clipboardPicture() const override;
    void selectionCopied(const QImage &picture) override;
    void drawPasted(QImage &picture, const QImage &pasted, QPoint cell) const override;
    void showError(const QString &text) override;

private:
    const PictureDocument &m_document;
    PictureView &m_view;
    const ColourControls &m_colours;
    Editor m_editor;
    int m_lineWidth = 1;
    const ToolDispatcher *m_dispatcher = nullptr;
};
