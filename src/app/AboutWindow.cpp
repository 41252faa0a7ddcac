/*
 * Builds a fixed-size white dialog on a grid: a drawn dot logo spanning two rows, the bold product
 * name, a "Program:" caption beside a version label, and a read-only description across the bottom
 * row. The version text is fetched each time the dialog is shown, not when it is built.
 */
#include "app/AboutWindow.h"

#include "app/UiTools.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

// A small LED-matrix logo: a 6 x 6 grid of dots in a colour sweep.
QPixmap logoPixmap(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = 6;
    // The cell size is a real number so that the dots fill the side exactly. With side 48 the
    // cells are 8 pixels and each dot is 6 pixels after a 1-pixel inset on every edge.
    const qreal cell = qreal(side) / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The hue climbs 50 per column and 20 per row and wraps at 360; the bottom-right dot
            // (5, 5) gets 350.
            p.setBrush(QColor::fromHsv((x * 50 + y * 20) % 360, 220, 255));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(x * cell + 1, y * cell + 1, cell - 2, cell - 2));
        }
    return pm;
}

} // namespace

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Info ABOUT"));
    setFixedSize(271, 145);
    setAutoFillBackground(true);
    // The selector matches this dialog only, by its object name, so the white background is not
    // applied to the child widgets.
    setStyleSheet(QStringLiteral("#frmAbout { background: white; }"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(logoPixmap(48));
    auto *name = new QLabel(QStringLiteral("Pixlorn"), this);
    name->setObjectName(QStringLiteral("lbProduct"));
    QFont big = name->font();
    big.setPixelSize(20);
    big.setBold(true);
    name->setFont(big);
    auto *program = new QLabel(QStringLiteral("Program: "), this);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("lbVer"));
    auto *description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("memDescription"));
    description->setAccessibleName(QStringLiteral("Description"));
    description->setReadOnly(true);
    description->setPlainText(QStringLiteral("Pixel pictures for RGB LED matrix displays:\n"
                                             "draw, turn into PROGMEM C arrays, read back,\n"
                                             "show live over a serial port and animate."));
    description->setFrameShape(QFrame::NoFrame);
    description->setFixedHeight(52);
    grid->addWidget(logo, 0, 0, 2, 1);
    grid->addWidget(name, 0, 1, 1, 2);
    grid->addWidget(program, 1, 1);
    grid->addWidget(m_versionLabel, 1, 2);
    grid->addWidget(description, 2, 0, 1, 3);
    // Column 2 takes all spare width, so the version label and the name widen while the logo
    // column stays at the logo's size.
    grid->setColumnStretch(2, 1);
}

void AboutWindow::showEvent(QShowEvent *event)
{
    m_versionLabel->setText(UiTools::appVersionText());
    QDialog::showEvent(event);
}
