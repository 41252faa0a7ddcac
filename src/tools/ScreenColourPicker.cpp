/*
 * A frameless, always-on-top window that covers one screen with a still grab of it and lets the
 * user pick a colour from it. start() grabs the screen under the pointer, shows the window over
 * it, and takes the mouse and keyboard. paintEvent draws the grab with a hint box holding a swatch
 * and RGB/hex text, which mouseMoveEvent refreshes. A left click on the grab emits colourPicked; a
 * right click or Escape emits cancelled. In either case finish() first releases the grabs, hides
 * the window and drops the image.
 */
#include "tools/ScreenColourPicker.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// The gap between the pointer and the corner of the hint box.
const QPoint HintOffset(18, 18);

} // namespace

ScreenColourPicker::ScreenColourPicker(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("ScreenColourPicker"));
    setAccessibleName(QStringLiteral("Screen color pipette"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ScreenColourPicker::start()
{
    // A second start() while picking would re-grab the screen with this window already covering
    // it.
    if (isPicking())
        return;
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        emit cancelled();
        return;
    }
    // The picture is taken before this window covers the screen, so it shows what the user saw.
    const QPixmap grabbed = screen->grabWindow(0);
    m_screen = grabbed.toImage();
    m_pixelRatio = grabbed.devicePixelRatio() > 0 ? grabbed.devicePixelRatio() : 1.0;
    if (m_screen.isNull()) {
        emit cancelled();
        return;
    }
    // The image then draws at (0, 0) in logical size, matching the widget geometry set below.
    m_screen.setDevicePixelRatio(m_pixelRatio);
    setScreen(screen);
    setGeometry(screen->geometry());
    // m_pointer is kept in widget coordinates; colourAt scales it to grab pixels.
    m_pointer = mapFromGlobal(pointer);
    show();
    raise();
    activateWindow();
    // Mouse and keyboard input then comes here until finish(), wherever the pointer is.
    grabMouse();
    grabKeyboard();
}

QString ScreenColourPicker::hintText() const
{
    ColorRef colour = 0;
    if (!colourAt(m_pointer, &colour))
        return QString();
    // Red is the lowest byte of the packed colour.
    const int r = int(colour & 0xFF);
    const int g = int((colour >> 8) & 0xFF);
    const int b = int((colour >> 16) & 0xFF);
    return QStringLiteral("RGB(%1, %2, %3)\nHex: ").arg(r).arg(g).arg(b) +
           QString::asprintf("%02X%02X%02X", r, g, b);
}

bool ScreenColourPicker::colourAt(QPoint point, ColorRef *colour) const
{
    // Logical coordinates are scaled to grab pixels and truncated: ratio 1.5 turns (10, 7) into
    // (15, 10).
    const QPoint pixel(int(point.x() * m_pixelRatio), int(point.y() * m_pixelRatio));
    if (!m_screen.valid(pixel))
        return false;
    *colour = Colors::fromRgb(m_screen.pixel(pixel));
    return true;
}

void ScreenColourPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_screen);
    const QString hint = hintText();
    ColorRef colour = 0;
    if (hint.isEmpty() || !colourAt(m_pointer, &colour))
        return;

    const QFontMetrics metrics(font());
    const QStringList lines = hint.split(QLatin1Char('\n'));
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    // The swatch is a square two text lines high.
    const int sample = 2 * lineHeight;
    const int padding = 4;
    // The width holds padding, swatch, padding, text and padding; the height holds the swatch with
    // padding above and below.
    QRect box(0, 0, padding * 3 + sample + textWidth, padding * 2 + sample);
    // Below and right of the pointer, flipped to the other side where the screen ends.
    QPoint at = m_pointer + HintOffset;
    // Near the right edge, the box moves to the left of the pointer by the same offset.
    if (at.x() + box.width() > width())
        at.setX(m_pointer.x() - HintOffset.x() - box.width());
    if (at.y() + box.height() > height())
        at.setY(m_pointer.y() - HintOffset.y() - box.height());
    box.moveTopLeft(at);

    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(QColor(0xFF, 0xFF, 0xE1));
    // Shrinking by one keeps the outline, drawn one pixel past the rectangle, inside box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const QRect swatch(box.left() + padding, box.top() + padding, sample, sample);
    painter.setBrush(Colors::toQColor(colour));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    const QRect text(swatch.right() + 1 + padding, swatch.top(), textWidth, sample);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, hint);
}

void ScreenColourPicker::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position().toPoint();
    update();
}

void ScreenColourPicker::mousePressEvent(QMouseEvent *event)
{
    m_pointer = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        ColorRef colour = 0;
        // A click where no grab pixel exists is ignored, and picking goes on.
        if (!colourAt(m_pointer, &colour))
            return;
        // finish() runs before the signal, so receivers find the grabs released and the window
        // hidden.
        finish();
        emit colourPicked(colour);
    } else if (event->button() == Qt::RightButton) {
        finish();
        emit cancelled();
    }
}

void ScreenColourPicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        finish();
        emit cancelled();
        return;
    }
    // Keys other than Escape get the default widget handling.
    QWidget::keyPressEvent(event);
}

void ScreenColourPicker::finish()
{
    releaseKeyboard();
    releaseMouse();
    hide();
    // Dropping the image frees the grab until the next start().
    m_screen = QImage();
}
