#include "display/SettingsWindow.h"

#include "display/DropDownComboBox.h"
#include "display/PortWatcher.h"

#include "app/DialogProvider.h"
#include "app/ScreenFit.h"
#include "app/SettingsKeys.h"
#include "app/UiTools.h"
#include "app/WindowSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The port a fresh installation proposes.
QString defaultPort()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyUSB0");
#endif
}
} // namespace

SettingsWindow::SettingsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(714, 345);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#frmSettings { background: white; }"));
    windowSettings = new WindowSettings(this);
    windowSettings->restoreOnlyPosition = true;

    // Tight margins, so the window keeps its designed 714 x 345 where the fonts allow.
    auto tight = [](QLayout *l) {
        l->setContentsMargins(6, 2, 6, 4);
        l->setSpacing(3);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);
    auto *layout = new QVBoxLayout;
    columns->addLayout(layout);
    grUart = new QGroupBox(QStringLiteral(" UART "), this);
    grUart->setObjectName(QStringLiteral("grUart"));
    auto *uart = new QVBoxLayout(grUart);
    tight(uart);
    cbxDisplayFromRAM = new QCheckBox(QStringLiteral("Display from RAM "), grUart);
    cbxDisplayFromRAM->setObjectName(QStringLiteral("cbxDisplayFromRAM"));
    auto *comGroup = new QGroupBox(QStringLiteral(" COM Port"), grUart);
    auto *com = new QGridLayout(comGroup);
    tight(com);
    cbUploadPort = new DropDownComboBox(comGroup);
    cbUploadPort->setObjectName(QStringLiteral("cbUploadPort"));
    cbUploadPort->setEditable(true);
    cbUploadPort->setMinimumWidth(140);
    connect(static_cast<DropDownComboBox *>(cbUploadPort), &DropDownComboBox::aboutToDropDown, this,
            &SettingsWindow::cbUploadPortDropDown);
    cbBaud = new QComboBox(comGroup);
    cbBaud->setObjectName(QStringLiteral("cbBaud"));
    cbBaud->setEditable(true);
    cbBaud->addItems({QStringLiteral("115200"), QStringLiteral("250000"), QStringLiteral("500000"),
                      QStringLiteral("1000000")});
    com->addWidget(new QLabel(QStringLiteral("Port:"), comGroup), 0, 0);
    com->addWidget(cbUploadPort, 0, 1);
    com->addWidget(new QLabel(QStringLiteral("Baud:"), comGroup), 1, 0);
    com->addWidget(cbBaud, 1, 1);
    uart->addWidget(cbxDisplayFromRAM);
    uart->addWidget(comGroup);
    layout->addWidget(grUart, 0, Qt::AlignLeft | Qt::AlignTop);

    grMovieMaker = new QGroupBox(QStringLiteral(" Movie Maker settings  "), this);
    grMovieMaker->setObjectName(QStringLiteral("grMovieMaker"));
    auto *mm = new QVBoxLayout(grMovieMaker);
    tight(mm);
    cbxPlayOnSrcImg = new QCheckBox(QStringLiteral("Play on SOURCE IMAGE"), grMovieMaker);
    cbxPlayOnSrcImg->setObjectName(QStringLiteral("cbxPlayOnSrcImg"));
    cbxPlayOnScaledImg = new QCheckBox(QStringLiteral("Play on SCALED IMAGE"), grMovieMaker);
    cbxPlayOnScaledImg->setObjectName(QStringLiteral("cbxPlayOnScaledImg"));
    mm->addWidget(cbxPlayOnSrcImg);
    mm->addWidget(cbxPlayOnScaledImg);
    layout->addWidget(grMovieMaker, 0, Qt::AlignLeft | Qt::AlignTop);
    connect(cbxPlayOnSrcImg, &QCheckBox::clicked, this, &SettingsWindow::cbxPlayOnSrcImgClick);

    grOther = new QGroupBox(QStringLiteral(" Other "), this);
    grOther->setObjectName(QStringLiteral("grOther"));
    auto *g = new QGridLayout(grOther);
    tight(g);
    cbxCrossDoubleWidth = new QCheckBox(QStringLiteral("Cross doublewidth"), grOther);
    cbxCrossDoubleWidth->setObjectName(SettingsKeys::CrossDoubleWidth);
    cbxCrossDashLine = new QCheckBox(QStringLiteral("Cross dash line"), grOther);
    cbxCrossDashLine->setObjectName(SettingsKeys::CrossDashLine);
    pnlCrossColor = new QFrame(grOther);
    pnlCrossColor->setObjectName(QStringLiteral("pnlCrossColor"));
    pnlCrossColor->setFixedSize(40, 20);
    pnlCrossColor->setCursor(Qt::PointingHandCursor);
    pnlCrossColor->setToolTip(QStringLiteral(" Transparent color picker "));
    pnlCrossColor->installEventFilter(this);
    btnAddPicture = new QPushButton(QStringLiteral("Set defaults"), grOther);
    btnAddPicture->setObjectName(QStringLiteral("btnAddPicture"));
    btnAddPicture->setAutoDefault(false);
    g->addWidget(cbxCrossDoubleWidth, 0, 0, 1, 2);
    g->addWidget(cbxCrossDashLine, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Cross color:"), grOther), 2, 0);
    g->addWidget(pnlCrossColor, 2, 1);
    g->addWidget(btnAddPicture, 3, 0, 1, 2);
    layout->addWidget(grOther, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    columns->addWidget(buildDisplaysGroup(), 1, Qt::AlignTop);
    AdvGlowButton4 = new QPushButton(QStringLiteral("Save"), this);
    AdvGlowButton4->setObjectName(QStringLiteral("AdvGlowButton4"));
    AdvGlowButton4->setDefault(true);
    outer->addWidget(AdvGlowButton4, 0, Qt::AlignRight);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &SettingsWindow::AdvGlowButton4Click);

    connect(cbxCrossDoubleWidth, &QCheckBox::clicked, this,
            &SettingsWindow::cbxCrossDoubleWidthClick);
    connect(cbxCrossDashLine, &QCheckBox::clicked, this, &SettingsWindow::cbxCrossDashLineClick);
    connect(btnAddPicture, &QPushButton::clicked, this, &SettingsWindow::btnAddPictureClick);

    cbUploadPort->setEditText(windowSettings->read(SettingsKeys::Port, defaultPort()));
    cbBaud->setEditText(windowSettings->read(SettingsKeys::Baud, "115200"));
    cbxDisplayFromRAM->setChecked(windowSettings->read(SettingsKeys::DisplayFromRam, false));
    UiTools::setCheckedSilently(cbxPlayOnSrcImg,
                                windowSettings->read(SettingsKeys::PlayOnSourceImage, true));
    UiTools::setCheckedSilently(cbxPlayOnScaledImg,
                                windowSettings->read(SettingsKeys::PlayOnScaledImage, true));
    UiTools::setCheckedSilently(cbxCrossDoubleWidth,
                                windowSettings->read(SettingsKeys::CrossDoubleWidth, false));
    UiTools::setCheckedSilently(cbxCrossDashLine,
                                windowSettings->read(SettingsKeys::CrossDashLine, true));
    setCrossColor(ColorRef(windowSettings->read(SettingsKeys::CrossColor, int(DefaultCrossColor))));
}

QGroupBox *SettingsWindow::buildDisplaysGroup()
{
    grDisplays = new QGroupBox(QStringLiteral(" LED Displays parameters "), this);
    grDisplays->setObjectName(QStringLiteral("grDisplays"));
    auto *v = new QVBoxLayout(grDisplays);
    v->setContentsMargins(6, 2, 6, 4);
    v->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        // The caption is padded to 38 characters, as the group's frame has always shown it.
        auto *group = new QGroupBox(
            QStringLiteral(" Display %1").arg(n).leftJustified(38, QLatin1Char(' ')), grDisplays);
        auto *g = new QGridLayout(group);
        g->setContentsMargins(6, 0, 6, 4);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(1);
        DisplayFields &f = displayFields[size_t(i)];
        auto named = [&](QWidget *w, const QString &name) {
            w->setObjectName(name);
            return w;
        };
        f.connected = new QCheckBox(QStringLiteral("Connected     "), group);
        named(f.connected, QStringLiteral("cbxDisp%1connected").arg(n));
        f.org = new QLineEdit(group);
        named(f.org, QStringLiteral("edDisp%1origin_x").arg(n));
        f.width = new QLineEdit(group);
        named(f.width, QStringLiteral("edDisp%1width").arg(n));
        f.height = new QLineEdit(group);
        named(f.height, QStringLiteral("edDisp%1height").arg(n));
        f.mbri = new QLineEdit(group);
        named(f.mbri, QStringLiteral("edDisp%1mbri").arg(n));
        f.wire = new QComboBox(group);
        named(f.wire, QStringLiteral("cbDisp%1WireType").arg(n));
        f.wire->addItems({QStringLiteral("wt_L2R"), QStringLiteral("wt_L2R_zigzag"),
                          QStringLiteral("wt_T2B"), QStringLiteral("wt_T2B_zigzag")});
        f.stacked = new QCheckBox(QStringLiteral("Stacked"), group);
        named(f.stacked, QStringLiteral("cbxDisp%1stacked").arg(n));
        g->addWidget(f.connected, 0, 0, 2, 1);
        const QStringList labels = {QStringLiteral("Org X"), QStringLiteral("width"),
                                    QStringLiteral("height"), QStringLiteral("MBri")};
        const QList<QLineEdit *> edits = {f.org, f.width, f.height, f.mbri};
        for (int c = 0; c < 4; ++c) {
            g->addWidget(new QLabel(labels[c], group), 0, c + 1);
            edits[c]->setFixedWidth(42);
            g->addWidget(edits[c], 1, c + 1);
        }
        g->addWidget(new QLabel(QStringLiteral("Wire Type"), group), 0, 5);
        g->addWidget(f.wire, 1, 5);
        g->addWidget(f.stacked, 1, 6);
        v->addWidget(group);
    }
    return grDisplays;
}

bool SettingsWindow::displayFromRamChecked() const
{
    return cbxDisplayFromRAM->isChecked();
}

QString SettingsWindow::portText() const
{
    return cbUploadPort->currentText();
}

QString SettingsWindow::baudText() const
{
    return cbBaud->currentText();
}

void SettingsWindow::AdvGlowButton4Click()
{
    emit saveClicked();
    accept();
}

void SettingsWindow::showDisplays(const DisplayRecords::SettingsRows &rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const DisplayRecords::SettingsFields &r = rows[i];
        DisplayFields &f = displayFields[i];
        f.connected->setChecked(r.connected);
        f.org->setText(r.org);
        f.width->setText(r.width);
        f.height->setText(r.height);
        f.mbri->setText(r.maxBri);
        f.wire->setCurrentIndex(r.wirePosition);
        f.stacked->setChecked(r.stacked);
    }
}

DisplayRecords::SettingsRows SettingsWindow::displayRows() const
{
    DisplayRecords::SettingsRows rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DisplayFields &f = displayFields[i];
        rows[i].connected = f.connected->isChecked();
        rows[i].org = f.org->text();
        rows[i].width = f.width->text();
        rows[i].height = f.height->text();
        rows[i].maxBri = f.mbri->text();
        rows[i].wirePosition = f.wire->currentIndex();
        rows[i].stacked = f.stacked->isChecked();
    }
    return rows;
}

void SettingsWindow::cbUploadPortDropDown()
{
    // The typed text (a path such as the virtual display's link) survives the refill.
    const QString typed = cbUploadPort->currentText();
    const int remembered = cbUploadPort->currentIndex();
    QStringList ports;
    PortWatcher().GetAvailableComPorts(ports, false);
    const QSignalBlocker block(cbUploadPort);
    cbUploadPort->clear();
    cbUploadPort->addItems(ports);
    if (!ports.isEmpty())
        cbUploadPort->setCurrentIndex(0);
    if (remembered >= 0 && remembered < ports.size())
        cbUploadPort->setCurrentIndex(remembered);
    else
        cbUploadPort->setEditText(typed);
}

SettingsWindow::~SettingsWindow()
{
    windowSettings->windowDestroyed();
}

bool SettingsWindow::crossDoubleWidthChecked() const
{
    return cbxCrossDoubleWidth->isChecked();
}

bool SettingsWindow::playOnScaledImageChecked() const
{
    return cbxPlayOnScaledImg->isChecked();
}

void SettingsWindow::cbxPlayOnSrcImgClick()
{
    // Without the source image there is nothing to show scaled either.
    if (!cbxPlayOnSrcImg->isChecked())
        cbxPlayOnScaledImg->setChecked(false);
}

void SettingsWindow::setCrossColor(ColorRef colour)
{
    colour &= 0xFFFFFF;
    pnlCrossColor->setStyleSheet(QStringLiteral("#pnlCrossColor { background: %1; border: 1px "
                                                "solid #808080; }")
                                     .arg(Colors::toQColor(colour).name()));
    pnlCrossColor->setProperty("colorRef", uint(colour));
}

ColorRef SettingsWindow::crossColor() const
{
    return pnlCrossColor->property("colorRef").toUInt();
}

bool SettingsWindow::crossDashLineChecked() const
{
    return cbxCrossDashLine->isChecked();
}

void SettingsWindow::cbxCrossDoubleWidthClick()
{
    emit crossStyleChanged();
}

void SettingsWindow::cbxCrossDashLineClick()
{
    emit crossStyleChanged();
}

void SettingsWindow::pnlCrossColorClick()
{
    const ColorRef current = pnlCrossColor->property("colorRef").toUInt();
    const auto chosen = DialogProvider::current().color(this, Colors::toQColor(current),
                                                        QStringLiteral("Cross color"));
    if (!chosen)
        return;
    setCrossColor(Colors::fromQColor(*chosen));
    emit crossStyleChanged();
}

void SettingsWindow::btnAddPictureClick()
{
    setCrossColor(DefaultCrossColor);
    windowSettings->save(SettingsKeys::CrossColor, int(DefaultCrossColor));
    emit crossStyleChanged();
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *main = parentWidget())
        ScreenFit::centreOver(this, main);
}

void SettingsWindow::done(int result)
{
    saveKeys();
    QDialog::done(result);
}

void SettingsWindow::saveKeys()
{
    windowSettings->save(SettingsKeys::Port, cbUploadPort->currentText());
    windowSettings->save(SettingsKeys::Baud, cbBaud->currentText());
    windowSettings->save(SettingsKeys::DisplayFromRam, cbxDisplayFromRAM->isChecked());
    windowSettings->save(SettingsKeys::PlayOnSourceImage, cbxPlayOnSrcImg->isChecked());
    windowSettings->save(SettingsKeys::PlayOnScaledImage, cbxPlayOnScaledImg->isChecked());
    windowSettings->save(SettingsKeys::CrossDoubleWidth, cbxCrossDoubleWidth->isChecked());
    windowSettings->save(SettingsKeys::CrossDashLine, cbxCrossDashLine->isChecked());
    windowSettings->save(SettingsKeys::CrossColor,
                         int(pnlCrossColor->property("colorRef").toUInt()));
}

bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlCrossColor && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        pnlCrossColorClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
