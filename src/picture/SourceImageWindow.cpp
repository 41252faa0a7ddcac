/*
 * Shows the document's picture in a scroll area under two labels (its size and a byte count),
 * refreshed by showDocument each time the document emits changed. An event filter on the viewport,
 * the content widget and the picture turns a left-button drag anywhere inside into a move of the
 * whole window and emits pointerLeft when the pointer leaves the viewport or the picture.
 * showFloating lays a second image over the picture until hideFloating hides it.
 */
#include "picture/SourceImageWindow.h"

#include "app/WindowSettings.h"
#include "picture/ImageControl.h"
#include "picture/PictureDocument.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

// m_document is a reference, so the document must outlive this window.
SourceImageWindow::SourceImageWindow(const PictureDocument &document, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_document(document)
{
    setObjectName(QStringLiteral("frmImgSource"));
    setWindowTitle(QStringLiteral("SRC IMAGE"));
    // Closing only hides the window, so it and its contents survive to be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(113, 99);
    // 100 x 120 with the frame.
    setMinimumSize(88, 85);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#frmImgSource { background: #80FFFF; }"));

    windowSettings = new WindowSettings(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollArea->setAccessibleName(QStringLiteral("Source image"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The content keeps the size layoutContent gives it, so scroll bars appear once the picture is
    // larger than the viewport.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setCursor(Qt::SizeAllCursor);
    m_scrollArea->setStyleSheet(
        QStringLiteral("#ScrollBox1, #SrcContent { background: #000055; }"));
    layout->addWidget(m_scrollArea);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("SrcContent"));
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    m_resolutionLabel = new QLabel(QStringLiteral("size:"), m_content);
    m_resolutionLabel->setObjectName(QStringLiteral("Label1"));
    m_bytesLabel = new QLabel(QStringLiteral("bytes:"), m_content);
    m_bytesLabel->setObjectName(QStringLiteral("Label2"));
    for (QLabel *l : {m_resolutionLabel, m_bytesLabel}) {
        l->setFont(mono);
        l->setStyleSheet(QStringLiteral("color: #51A8FF;"));
        // A press on a label falls through to m_content, whose filter starts the window drag.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_resolutionLabel->move(4, 1);
    m_bytesLabel->move(4, 13);
    m_picture = new ImageControl(m_content);
    m_picture->setObjectName(QStringLiteral("imgSource"));
    m_picture->setCursor(Qt::SizeAllCursor);
    m_picture->move(11, 34);
    m_scrollArea->setWidget(m_content);
    layoutContent();

    // A press anywhere inside starts the drag; pointerLeft is only emitted for the viewport and
    // the picture.
    for (QWidget *w : {static_cast<QWidget *>(m_scrollArea->viewport()), m_content,
                       static_cast<QWidget *>(m_picture)})
        w->installEventFilter(this);

    connect(&document, &PictureDocument::changed, this, &SourceImageWindow::showDocument);
    // Shows the current picture at once instead of waiting for the first change.
    showDocument();
}

SourceImageWindow::~SourceImageWindow()
{
    windowSettings->windowDestroyed();
}

void SourceImageWindow::showFloating(const QImage &picture, QPoint cell)
{
    if (!m_floating) {
        // Created on first use as a sibling of the picture, so it scrolls with it and shares its
        // coordinates; mouse events pass through to the widgets below.
        m_floating = new ImageControl(m_picture->parentWidget());
        m_floating->setObjectName(QStringLiteral("gPasteImage"));
        m_floating->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Skips setImage when the same image data is passed again, as on repeated calls during one
    // drag.
    if (m_floating->image().cacheKey() != picture.cacheKey())
        m_floating->setImage(picture);
    // With the picture at (11, 34), cell (5, 3) puts the floating image's corner at (16, 37).
    m_floating->move(m_picture->pos() + cell);
    m_floating->show();
    m_floating->raise();
}

void SourceImageWindow::hideFloating()
{
    if (m_floating)
        m_floating->hide();
}

void SourceImageWindow::showDocument()
{
    const QImage &picture = m_document.picture();
    m_picture->setImage(picture);
    m_resolutionLabel->setText(
        QStringLiteral("res: %1x%2").arg(picture.width()).arg(picture.height()));
    m_bytesLabel->setText(
        QStringLiteral("bytes: %1").arg(qint64(picture.width()) * picture.height() * 3 + 4));
    // The labels take the widths of their new texts before layoutContent reads them.
    for (QLabel *l : {m_resolutionLabel, m_bytesLabel})
        l->adjustSize();
    layoutContent();
}

void SourceImageWindow::layoutContent()
{
    // The picture's right edge or the widest label plus 4, whichever is larger; a 100-pixel
    // picture at x 11 and 60-pixel labels give 111, so the content is 113 wide.
    const int w = qMax(m_picture->x() + m_picture->width(),
                       qMax(m_resolutionLabel->width(), m_bytesLabel->width()) + 4);
    m_content->resize(w + 2, m_picture->y() + m_picture->height() + 2);
}

void SourceImageWindow::showEvent(QShowEvent *event)
{
    // The stored position was restored by windowSettings before this runs.
    QWidget::showEvent(event);
    m_picture->move(11, 34);
    layoutContent();
}

void SourceImageWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hide made by the system, such as a minimize, saves nothing.
    if (!event->spontaneous())
        windowSettings->savePosition();
}

bool SourceImageWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Other buttons are swallowed so the children never see them.
        if (me->button() != Qt::LeftButton)
            return true;
        // Dragging the inside moves the window, as its caption would.
        if (QWindow *handle = windowHandle(); handle && handle->startSystemMove())
            return true;
        m_dragging = true;
        // Pointer at (500, 300) with the frame at (450, 280) gives (50, 20); a move to (520, 310)
        // then puts the frame at (470, 290), keeping the grab point.
        m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            auto *me = static_cast<QMouseEvent *>(event);
            move(me->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            return true;
        }
        break;
    case QEvent::Leave:
        if (watched == m_scrollArea->viewport() || watched == m_picture)
            emit pointerLeft();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
