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

SourceImageWindow::SourceImageWindow(const PictureDocument &document, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_document(document)
{
    setObjectName(QStringLiteral("frmImgSource"));
    setWindowTitle(QStringLiteral("SRC IMAGE"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(113, 99);
    // 100 x 120 with the frame.
    setMinimumSize(88, 85);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#frmImgSource { background: #80FFFF; }"));

    windowSettings = new WindowSettings(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setCursor(Qt::SizeAllCursor);
    ScrollBox1->setStyleSheet(QStringLiteral("#ScrollBox1, #SrcContent { background: #000055; }"));
    layout->addWidget(ScrollBox1);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("SrcContent"));
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    Label1 = new QLabel(QStringLiteral("size:"), m_content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("bytes:"), m_content);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel *l : {Label1, Label2}) {
        l->setFont(mono);
        l->setStyleSheet(QStringLiteral("color: #51A8FF;"));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    Label1->move(4, 1);
    Label2->move(4, 13);
    imgSource = new ImageControl(m_content);
    imgSource->setObjectName(QStringLiteral("imgSource"));
    imgSource->setCursor(Qt::SizeAllCursor);
    imgSource->move(11, 34);
    ScrollBox1->setWidget(m_content);
    layoutContent();

    for (QWidget *w : {static_cast<QWidget *>(ScrollBox1->viewport()), m_content,
                       static_cast<QWidget *>(imgSource)})
        w->installEventFilter(this);

    connect(&document, &PictureDocument::changed, this, &SourceImageWindow::showDocument);
    showDocument();
}

SourceImageWindow::~SourceImageWindow()
{
    windowSettings->windowDestroyed();
}

void SourceImageWindow::showDocument()
{
    const QImage &picture = m_document.picture();
    imgSource->setImage(picture);
    Label1->setText(QStringLiteral("res: %1x%2").arg(picture.width()).arg(picture.height()));
    Label2->setText(
        QStringLiteral("bytes: %1").arg(qint64(picture.width()) * picture.height() * 3 + 4));
    for (QLabel *l : {Label1, Label2})
        l->adjustSize();
    layoutContent();
}

void SourceImageWindow::layoutContent()
{
    const int w =
        qMax(imgSource->x() + imgSource->width(), qMax(Label1->width(), Label2->width()) + 4);
    m_content->resize(w + 2, imgSource->y() + imgSource->height() + 2);
}

void SourceImageWindow::showEvent(QShowEvent *event)
{
    // The stored position was restored by windowSettings before this runs.
    QWidget::showEvent(event);
    imgSource->move(11, 34);
    layoutContent();
}

void SourceImageWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        windowSettings->savePosition();
}

bool SourceImageWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return true;
        // Dragging the inside moves the window, as its caption would.
        if (QWindow *handle = windowHandle(); handle && handle->startSystemMove())
            return true;
        m_dragging = true;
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
        if (watched == ScrollBox1->viewport() || watched == imgSource)
            emit pointerLeft();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
