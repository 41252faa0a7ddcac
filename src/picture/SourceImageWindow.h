#pragma once

#include <QWidget>

class ImageControl;
class QLabel;
class QScrollArea;
class PictureDocument;
class WindowSettings;

// The floating "SRC IMAGE" window: shows the picture at 1:1 (m_picture) with its resolution and
// byte count, following the document; dragged by its inside, shown and hidden with Q.
class SourceImageWindow : public QWidget
{
    Q_OBJECT
public:
    SourceImageWindow(const PictureDocument &document, QWidget *parent = nullptr);
    ~SourceImageWindow() override;

    WindowSettings *windowSettings = nullptr;

    // The picture floating over the source image with its top-left corner at a picture cell,
    // while a paste is dragged; hideFloating ends it.
    void showFloating(const QImage &picture, QPoint cell);
    void hideFloating();

signals:
    // The pointer left the picture: the editor takes the keyboard back.
    void pointerLeft();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutContent();
    void showDocument();
    const PictureDocument &m_document;
    QWidget *m_content = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QScrollArea *m_scrollArea = nullptr;
    ImageControl *m_picture = nullptr;
    ImageControl *m_floating = nullptr;
    QLabel *m_resolutionLabel = nullptr;
    QLabel *m_bytesLabel = nullptr;
};
