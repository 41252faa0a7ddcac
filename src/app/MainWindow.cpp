#include "app/MainWindow.h"

#include "app/AppWindows.h"
#include "app/AssetStore.h"
#include "app/CursorFile.h"
#include "app/DialogProvider.h"
#include "app/ScreenFit.h"
#include "app/SettingsStore.h"
#include "app/WindowSettings.h"
#include "app/AboutWindow.h"
#include "app/UpdateCheck.h"
#include "app/UserFolders.h"
#include "app/UiTools.h"
#include "csource/CSourceEditor.h"
#include "csource/CSourceGenerator.h"
#include "csource/CSourceReader.h"
#include "csource/ColorReduction.h"
#include "csource/CSourceWindow.h"
#include "display/DisplayFrame.h"
#include "display/DisplaySetup.h"
#include "display/SerialLink.h"
#include "display/PortWatcher.h"
#include "display/SettingsWindow.h"
#include "movie/MovieMakerWindow.h"
#include "picture/ImageControl.h"
#include "picture/SourceImageWindow.h"
#include "picture/NewPictureWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QString cssColor(ColorRef c)
{
    return Colors::toQColor(c).name();
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(28, 28);
    return b;
}

QFrame *colorPanel(QWidget *parent, const char *name, const QString &hint)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setToolTip(hint);
    p->setFixedSize(22, 22);
    p->setFrameShape(QFrame::Box);
    p->setAutoFillBackground(true);
    p->setCursor(Qt::PointingHandCursor);
    return p;
}

QLabel *glyphLabel(QWidget *parent, const char *name, const QString &glyph, const QString &hint)
{
    auto *l = new QLabel(glyph, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(18, 24);
    return l;
}

// Shows the busy cursor for its lifetime, also when the work fails.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The top panel: tool bar at the top, the magnification strip at the bottom, and between them
// the " Physical display " group, which the strip covers when the panel shrinks.
class TopPanel : public QFrame
{
public:
    using QFrame::QFrame;
    QWidget *toolBar = nullptr;
    QWidget *displayGroup = nullptr;
    QWidget *bottomStrip = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        const int w = width();
        if (toolBar)
            toolBar->setGeometry(0, 0, w, toolBar->height());
        if (displayGroup && toolBar)
            displayGroup->setGeometry(2, toolBar->height() + 2, w - 4, displayGroup->height());
        if (bottomStrip)
            bottomStrip->setGeometry(0, height() - bottomStrip->height(), w, bottomStrip->height());
    }
};

// Mouse wheel steps arrive in eighths of a degree; one notch is 120.
constexpr int WheelNotch = 120;

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pixlorn"));
    setFont(UiTools::programFont());
    resize(584, 975);
    // 596 x 560 with the frame: the client area may not get narrower than its design width.
    setMinimumSize(584, 521);
    setFocusPolicy(Qt::StrongFocus);

    windowSettings = new WindowSettings(this);

    // The display link: bytes pass through unchanged, the port and rate come from Settings.
    ZelComPort1 = new SerialLink(this);
    ZelComPort1->setObjectName(QStringLiteral("ZelComPort1"));
    ZelComPort1->SetLineEnd(QStringLiteral("#CR"));
    ZelComPort1->SetBaudRate(QStringLiteral("500000"));
    ZelComPort1->SetDataBits(QStringLiteral("8"));
    ZelComPort1->SetAutoCR(false);
    ZelComPort1->SetDoubleCRstring(QStringLiteral("#5A5A#"));
    ZelComPort1->SetCheckCmd(QStringLiteral("AT"));
    connect(ZelComPort1, &SerialLink::OnConnected, this, &MainWindow::ZelComPort1Connected);
    connect(ZelComPort1, &SerialLink::OnDisconnected, this, &MainWindow::ZelComPort1Disconnected);
    connect(ZelComPort1, &SerialLink::OnComError, this, &MainWindow::ZelComPort1Error);

    buildLayout();

    auto makeTimer = [this](const char *name, int interval, bool singleShot) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        t->setSingleShot(singleShot);
        return t;
    };
    Timer1 = makeTimer("Timer1", 200, true);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);
    Timer2 = makeTimer("Timer2", 2500, true);
    connect(Timer2, &QTimer::timeout, this, &MainWindow::Timer2Timer);
    Timer3 = makeTimer("Timer3", 1000, true);
    connect(Timer3, &QTimer::timeout, this, &MainWindow::Timer3Timer);
    Timer4 = makeTimer("Timer4", 2000, true);
    connect(Timer4, &QTimer::timeout, this, &MainWindow::Timer4Timer);
    Timer5 = makeTimer("Timer5", 20, false);
    connect(Timer5, &QTimer::timeout, this, &MainWindow::Timer5Timer);
    Timer6 = makeTimer("Timer6", 100, true);
    connect(Timer6, &QTimer::timeout, this, &MainWindow::Timer6Timer);
    tmrTbBright = makeTimer("tmrTbBright", 250, true);
    connect(tmrTbBright, &QTimer::timeout, this, &MainWindow::tmrTbBrightTimer);
    tmrSetXYpos = makeTimer("tmrSetXYpos", 70, true);
    connect(tmrSetXYpos, &QTimer::timeout, this, &MainWindow::tmrSetXYposTimer);
    TimerUndoRedo = makeTimer("TimerUndoRedo", 500, false);
    connect(TimerUndoRedo, &QTimer::timeout, this, &MainWindow::TimerUndoRedoTimer);
    Timer4->start();

    ZelUsbDetector1 = new PortWatcher(this);
    ZelUsbDetector1->setObjectName(QStringLiteral("ZelUsbDetector1"));
    connect(ZelUsbDetector1, &PortWatcher::OnComDetect, this,
            &MainWindow::ZelUsbDetector1ComDetect);

    // The window sees every key and wheel turn before its controls do.
    qApp->installEventFilter(this);

    FormCreate();
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    windowSettings->windowDestroyed();
    // Nothing of this window may run while the link's worker is wound down below: its waits
    // serve events, and this window is already half gone once its children are deleted.
    for (QTimer *timer : findChildren<QTimer *>())
        timer->stop();
    disconnect(ZelComPort1, nullptr, this, nullptr);
    disconnect(ZelUsbDetector1, nullptr, this, nullptr);
    ZelComPort1->OwnerClose();
}

// ---------------------------------------------------------------------------------------------

void MainWindow::buildLayout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *top = new TopPanel(central);
    Panel1 = top;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: white; }"));
    Panel1->setFixedHeight(214);

    buildToolBar();
    buildPhysicalDisplayGroup();
    buildMagnificationPanel();
    top->toolBar = Panel3;
    top->displayGroup = grPhyDisplay;
    top->bottomStrip = Panel2;
    Panel2->raise();
    v->addWidget(Panel1);

    buildPictureArea();
    v->addWidget(ScrollBox1, 1);
    setCentralWidget(central);

    buildStatusBar();

    connect(AdvGlowButton23, &QToolButton::clicked, this, &MainWindow::AdvGlowButton23Click);
    connect(AdvGlowButton18, &QToolButton::clicked, this, &MainWindow::AdvGlowButton18Click);
    connect(AdvGlowButton21, &QToolButton::clicked, this, &MainWindow::AdvGlowButton21Click);
    connect(AdvGlowButton7, &QToolButton::clicked, this, &MainWindow::AdvGlowButton7Click);
    connect(btnOpenFile, &QToolButton::clicked, this, &MainWindow::OpenPictureFile);
    connect(btnSaveSrcImage, &QToolButton::clicked, this, &MainWindow::SaveSourceImage);
    connect(AdvGlowButton22, &QToolButton::clicked, this, &MainWindow::SaveScaledImage);
    connect(btnGenCsource, &QToolButton::clicked, this, &MainWindow::btnGenCsourceClick);
    connect(btnPreview, &QToolButton::clicked, this, &MainWindow::btnPreviewClick);
    connect(tbBright, &QSlider::valueChanged, this, &MainWindow::tbBrightChange);
    connect(cbxDisplayNr, &QComboBox::activated, this, &MainWindow::cbxDisplayNrChange);
    connect(spedXdisplay, &QSpinBox::valueChanged, this, &MainWindow::spedXYChange);
    connect(spedYdisplay, &QSpinBox::valueChanged, this, &MainWindow::spedXYChange);
    connect(AdvGlowButton4, &QToolButton::clicked, this, &MainWindow::AdvGlowButton4Click);

    connect(rbTrueColor, &QRadioButton::clicked, this, &MainWindow::rbTrueColorClick);
    for (QRadioButton *r : {rbPalette256color, rbGrayscale, rbMono})
        connect(r, &QRadioButton::clicked, this, &MainWindow::rbPalette256colorClick);
    connect(btnUNDO, &QToolButton::clicked, this, &MainWindow::btnUNDOClick);
    connect(btnREDO, &QToolButton::clicked, this, &MainWindow::btnREDOClick);
}

void MainWindow::buildToolBar()
{
    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(112);
    Panel3->setStyleSheet(QStringLiteral("#Panel3 { background: #FAFAFA; }"));
    auto *grid = new QVBoxLayout(Panel3);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(1);

    // Row 1: pictures in and out, history, the other windows.
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(1);
    btnOpenFile = toolButton(Panel3, "btnOpenFile", QStringLiteral("Open"),
                             QStringLiteral(" Open picture   CTRL+O    (Reload  F5)"));
    RecentPopupMenu = new QMenu(btnOpenFile);
    RecentPopupMenu->setObjectName(QStringLiteral("RecentPopupMenu"));
    btnOpenFile->setMenu(RecentPopupMenu);
    btnOpenFile->setPopupMode(QToolButton::MenuButtonPopup);
    AdvGlowButton7 = toolButton(Panel3, "AdvGlowButton7", QStringLiteral("New"),
                                QStringLiteral(" New picture   CTRL+N "));
    btnSaveSrcImage = toolButton(Panel3, "btnSaveSrcImage", QStringLiteral("Save"),
                                 QStringLiteral(" Save SOURCE IMAGE 1:1   CTRL+S "));
    AdvGlowButton22 = toolButton(Panel3, "AdvGlowButton22", QStringLiteral("Save x"),
                                 QStringLiteral(" Save SCALED IMAGE    SHIFT+S "));
    AdvGlowButton8 = toolButton(Panel3, "AdvGlowButton8", QStringLiteral("Fill"),
                                QStringLiteral(" Fill all with BackGround color   CTRL+E "));
    btnUNDO =
        toolButton(Panel3, "btnUNDO", QStringLiteral("Undo"), QStringLiteral(" UNDO   CTRL+Z "));
    btnREDO =
        toolButton(Panel3, "btnREDO", QStringLiteral("Redo"), QStringLiteral(" REDO   CTRL+X "));
    btnUNDO->setEnabled(false);
    btnREDO->setEnabled(false);
    btnUNDO->setAutoRepeat(true);
    btnREDO->setAutoRepeat(true);
    btnGenCsource = toolButton(Panel3, "btnGenCsource", QStringLiteral("C src"),
                               QStringLiteral(" Generate C source   (G)"));
    AdvGlowButton21 = toolButton(Panel3, "AdvGlowButton21", QStringLiteral("Settings"),
                                 QStringLiteral(" Settings   (S)"));
    AdvGlowButton23 = toolButton(
        Panel3, "AdvGlowButton23", QStringLiteral("Src"),
        QStringLiteral(" Show/Hide src image  (Q)    (SHIFT+Q) show at default position "));
    btnMovieMaker = toolButton(Panel3, "btnMovieMaker", QStringLiteral("Movie"),
                               QStringLiteral(" Movie Maker    (M)"));
    AdvGlowButton18 = toolButton(Panel3, "AdvGlowButton18", QStringLiteral("Info"),
                                 QStringLiteral(" Info about "));
    for (QToolButton *b :
         {btnOpenFile, AdvGlowButton7, btnSaveSrcImage, AdvGlowButton22, AdvGlowButton8, btnUNDO,
          btnREDO, btnGenCsource, AdvGlowButton21, AdvGlowButton23, btnMovieMaker, AdvGlowButton18})
        row1->addWidget(b);
    row1->addStretch(1);
    imgComConnected = new QLabel(Panel3);
    imgComConnected->setObjectName(QStringLiteral("imgComConnected"));
    imgComConnected->setPixmap(QPixmap());
    imgComConnected->setText(QStringLiteral("<span style='color:#0A0'>&#9679; COM</span>"));
    imgComConnected->setVisible(false);
    imgComDisconnected = new QLabel(Panel3);
    imgComDisconnected->setObjectName(QStringLiteral("imgComDisconnected"));
    imgComDisconnected->setText(QStringLiteral("<span style='color:#B00'>&#9675; COM</span>"));
    imgLogo = new QLabel(QStringLiteral("<b style='color:#E0301F'>Pix</b><b>lorn</b>"), Panel3);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    row1->addWidget(imgComConnected);
    row1->addWidget(imgComDisconnected);
    row1->addSpacing(6);
    row1->addWidget(imgLogo);
    grid->addLayout(row1);

    // Row 2: canvas tools and whole-picture transforms.
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(1);
    AdvGlowButton2 =
        toolButton(Panel3, "AdvGlowButton2", QStringLiteral("Pen"), QStringLiteral(" Pen "));
    btnDrawLine = toolButton(Panel3, "btnDrawLine", QStringLiteral("Line"),
                             QStringLiteral(" Draw Line 1 px "));
    auto *lineSize = new QMenu(btnDrawLine);
    lineSize->setObjectName(QStringLiteral("ppLineSize"));
    btnDrawLine->setMenu(lineSize);
    btnDrawLine->setPopupMode(QToolButton::MenuButtonPopup);
    AdvGlowButton6 =
        toolButton(Panel3, "AdvGlowButton6", QStringLiteral("Fill"), QStringLiteral(" Bucket "));
    AdvGlowButton26 = toolButton(Panel3, "AdvGlowButton26", QStringLiteral("Sel"),
                                 QStringLiteral(" SELECTION Tool "));
    AdvGlowButton3 = toolButton(Panel3, "AdvGlowButton3", QStringLiteral("Grad"),
                                QStringLiteral(" Gradient Tool "));
    AdvGlowButton1 = toolButton(Panel3, "AdvGlowButton1", QStringLiteral("Text"),
                                QStringLiteral(" Add TEXT    CTRL+T "));
    AdvGlowButton14 = toolButton(Panel3, "AdvGlowButton14", QStringLiteral("\u21BB"),
                                 QStringLiteral(" Rotate right "));
    AdvGlowButton13 = toolButton(Panel3, "AdvGlowButton13", QStringLiteral("\u21BA"),
                                 QStringLiteral(" Rotate left "));
    AdvGlowButton13->setVisible(false);
    AdvGlowButton4 =
        toolButton(Panel3, "AdvGlowButton4", QString(), QStringLiteral(" Rotate left "));
    AdvGlowButton4->setVisible(false);
    AdvGlowButton20 = toolButton(Panel3, "AdvGlowButton20", QStringLiteral("\u21C6"),
                                 QStringLiteral(" FLIP Horizontal   CTRL+H "));
    AdvGlowButton15 = toolButton(Panel3, "AdvGlowButton15", QStringLiteral("Inv"),
                                 QStringLiteral(" Invert   CTRL+I "));
    AdvGlowButton16 = toolButton(Panel3, "AdvGlowButton16", QStringLiteral("B-"),
                                 QStringLiteral(" Bright down "));
    AdvGlowButton17 =
        toolButton(Panel3, "AdvGlowButton17", QStringLiteral("B+"), QStringLiteral(" Bright up "));
    AdvGlowButton24 =
        toolButton(Panel3, "AdvGlowButton24", QStringLiteral("x2"),
                   QStringLiteral(" Increase source image size    CTRL+KEYPAD PLUS "));
    AdvGlowButton25 =
        toolButton(Panel3, "AdvGlowButton25", QStringLiteral("/2"),
                   QStringLiteral(" Decrease source image size    CTRL+KEYPAD MINUS "));
    for (QToolButton *b : {AdvGlowButton2, btnDrawLine, AdvGlowButton6, AdvGlowButton26,
                           AdvGlowButton3, AdvGlowButton1})
        row2->addWidget(b);
    row2->addSpacing(8);
    for (QToolButton *b :
         {AdvGlowButton14, AdvGlowButton13, AdvGlowButton20, AdvGlowButton15, AdvGlowButton16,
          AdvGlowButton17, AdvGlowButton24, AdvGlowButton25, AdvGlowButton4})
        row2->addWidget(b);
    row2->addStretch(1);
    grid->addLayout(row2);

    // Row 3: colours, transparency, roll.
    auto *row3 = new QHBoxLayout;
    row3->setSpacing(3);
    pnlPenColor = colorPanel(Panel3, "pnlPenColor", QStringLiteral(" PEN  Color - picker "));
    pnlBackColor = colorPanel(Panel3, "pnlBackColor", QStringLiteral(" BACK Color - picker "));
    edPenColor = new QLineEdit(Panel3);
    edPenColor->setObjectName(QStringLiteral("edPenColor"));
    edPenColor->setToolTip(QStringLiteral(" Text Pen color picker "));
    edPenColor->setFixedWidth(54);
    edPenColor->setText(QStringLiteral("FFFFFF"));
    pipeta = toolButton(Panel3, "pipeta", QStringLiteral("\u270E"),
                        QStringLiteral(" Pen color pipette   /  Back color pipette with SHIFT "
                                       "pressed "));
    Image3 = glyphLabel(Panel3, "Image3", QStringLiteral("\u21C4"),
                        QStringLiteral(" Switch Pen and Back colors   (X) "));
    Image4 = glyphLabel(Panel3, "Image4", QStringLiteral("\u25A3"),
                        QStringLiteral(" Default Pen and Back colors   (D) "));
    Image5 = glyphLabel(Panel3, "Image5", QStringLiteral("\u25A1"),
                        QStringLiteral(" Default Pen and Back colors   (D) "));
    for (QWidget *w : std::initializer_list<QWidget *>{pnlPenColor, pnlBackColor, edPenColor,
                                                       pipeta, Image3, Image4, Image5})
        row3->addWidget(w);

    GroupBox1 = new QGroupBox(QStringLiteral(" Transparency "), Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g1 = new QHBoxLayout(GroupBox1);
    g1->setContentsMargins(4, 0, 4, 2);
    cbxTransparent = new QCheckBox(QStringLiteral("On"), GroupBox1);
    cbxTransparent->setObjectName(QStringLiteral("cbxTransparent"));
    pnlTransparentColor = colorPanel(GroupBox1, "pnlTransparentColor",
                                     QStringLiteral(" Transparent color picker    LMB  or (T) "));
    pnlTransparentColor->setFixedSize(18, 18);
    pipetaTransparent =
        toolButton(GroupBox1, "pipetaTransparent", QStringLiteral("\u270E"), QString());
    pipetaTransparent->setMinimumSize(22, 22);
    cbTransparentMode = new QComboBox(GroupBox1);
    cbTransparentMode->setObjectName(QStringLiteral("cbTransparentMode"));
    cbTransparentMode->addItems({QStringLiteral("Auto"), QStringLiteral("Fixed")});
    cbTransparentMode->setFocusPolicy(Qt::NoFocus);
    g1->addWidget(cbxTransparent);
    g1->addWidget(pnlTransparentColor);
    g1->addWidget(pipetaTransparent);
    g1->addWidget(cbTransparentMode);
    row3->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral(" Picture "), Panel3);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *g2 = new QHBoxLayout(GroupBox2);
    g2->setContentsMargins(4, 0, 4, 2);
    g2->setSpacing(0);
    cbxRoll = new QCheckBox(QStringLiteral("Roll / Move"), GroupBox2);
    cbxRoll->setObjectName(QStringLiteral("cbxRoll"));
    cbxRoll->setChecked(true);
    AdvGlowButton9 = toolButton(GroupBox2, "AdvGlowButton9", QStringLiteral("\u2190"),
                                QStringLiteral(" Roll left "));
    AdvGlowButton10 = toolButton(GroupBox2, "AdvGlowButton10", QStringLiteral("\u2192"),
                                 QStringLiteral(" Roll right "));
    AdvGlowButton11 = toolButton(GroupBox2, "AdvGlowButton11", QStringLiteral("\u2191"),
                                 QStringLiteral(" Roll up "));
    AdvGlowButton12 = toolButton(GroupBox2, "AdvGlowButton12", QStringLiteral("\u2193"),
                                 QStringLiteral(" Roll down "));
    g2->addWidget(cbxRoll);
    for (QToolButton *b : {AdvGlowButton9, AdvGlowButton10, AdvGlowButton11, AdvGlowButton12}) {
        b->setMinimumSize(22, 22);
        g2->addWidget(b);
    }
    row3->addWidget(GroupBox2, 1);
    grid->addLayout(row3);
}

void MainWindow::buildPhysicalDisplayGroup()
{
    grPhyDisplay = new QGroupBox(QStringLiteral(" Physical display "), Panel1);
    grPhyDisplay->setObjectName(QStringLiteral("grPhyDisplay"));
    grPhyDisplay->setFixedHeight(54);
    auto *h = new QHBoxLayout(grPhyDisplay);
    h->setContentsMargins(4, 0, 4, 2);
    h->setSpacing(2);
    cbxDisplayNr = new QComboBox(grPhyDisplay);
    cbxDisplayNr->setObjectName(QStringLiteral("cbxDisplayNr"));
    // Wide enough for the longest item, "RES 64x16", and never squeezed below it.
    cbxDisplayNr->setFixedWidth(
        cbxDisplayNr->fontMetrics().horizontalAdvance(QStringLiteral("RES 64x16")) + 30);
    spedXdisplay = new QSpinBox(grPhyDisplay);
    spedXdisplay->setObjectName(QStringLiteral("spedXdisplay"));
    spedYdisplay = new QSpinBox(grPhyDisplay);
    spedYdisplay->setObjectName(QStringLiteral("spedYdisplay"));
    for (QSpinBox *s : {spedXdisplay, spedYdisplay}) {
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        s->setValue(0);
        s->setFixedWidth(42);
    }
    tbBright = new QSlider(Qt::Horizontal, grPhyDisplay);
    tbBright->setObjectName(QStringLiteral("tbBright"));
    tbBright->setRange(1, 100);
    tbBright->setValue(30);
    tbBright->setPageStep(1);
    tbBright->setToolTip(QStringLiteral(" Change display bright percent "));
    tbBright->setFixedWidth(42);
    edTbBright = new QLineEdit(QStringLiteral("30 %"), grPhyDisplay);
    edTbBright->setObjectName(QStringLiteral("edTbBright"));
    edTbBright->setMaxLength(5);
    edTbBright->setFixedWidth(40);
    rbTrueColor = new QRadioButton(QStringLiteral("True"), grPhyDisplay);
    rbTrueColor->setObjectName(QStringLiteral("rbTrueColor"));
    rbTrueColor->setChecked(true);
    rbPalette256color = new QRadioButton(QStringLiteral("8-bit"), grPhyDisplay);
    rbPalette256color->setObjectName(QStringLiteral("rbPalette256color"));
    rbGrayscale = new QRadioButton(QStringLiteral("Gray"), grPhyDisplay);
    rbGrayscale->setObjectName(QStringLiteral("rbGrayscale"));
    rbMono = new QRadioButton(QStringLiteral("Mono"), grPhyDisplay);
    rbMono->setObjectName(QStringLiteral("rbMono"));
    btnPreview = toolButton(grPhyDisplay, "btnPreview", QStringLiteral("\u25C9"),
                            QStringLiteral(" Preview "));
    h->addWidget(cbxDisplayNr);
    h->addWidget(new QLabel(QStringLiteral(" X:"), grPhyDisplay));
    h->addWidget(spedXdisplay);
    h->addWidget(new QLabel(QStringLiteral(" Y:"), grPhyDisplay));
    h->addWidget(spedYdisplay);
    h->addWidget(new QLabel(QStringLiteral("BRI:"), grPhyDisplay));
    h->addWidget(tbBright);
    h->addWidget(edTbBright);
    for (QRadioButton *r : {rbTrueColor, rbPalette256color, rbGrayscale, rbMono}) {
        r->setFocusPolicy(Qt::NoFocus);
        h->addWidget(r);
    }
    h->addWidget(btnPreview);
    // Extra width goes to the end, so each label stays beside its box.
    h->addStretch(1);
}

void MainWindow::buildMagnificationPanel()
{
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(40);
    Panel2->setStyleSheet(QStringLiteral("#Panel2 { background: #F0F0F0; }"));
    auto *h = new QHBoxLayout(Panel2);
    h->setContentsMargins(8, 2, 8, 2);
    cbxGrid = new QCheckBox(QStringLiteral("Grid"), Panel2);
    cbxGrid->setObjectName(QStringLiteral("cbxGrid"));
    cbxGrid->setFocusPolicy(Qt::NoFocus);
    cbxCross = new QCheckBox(QStringLiteral("Cross"), Panel2);
    cbxCross->setObjectName(QStringLiteral("cbxCross"));
    cbxCross->setFocusPolicy(Qt::NoFocus);
    TrackBar1 = new QSlider(Qt::Horizontal, Panel2);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(ScaledView::MinMagnification, ScaledView::MaxMagnification);
    TrackBar1->setValue(20);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    TrackBar1->setToolTip(
        QStringLiteral(" Resize picture    Num Keypad  +/-    or   Mouse Wheel "));
    lbMagnify = new QLabel(QStringLiteral("x20"), Panel2);
    lbMagnify->setObjectName(QStringLiteral("lbMagnify"));
    lbMagnify->setMinimumWidth(34);
    QFont bold = lbMagnify->font();
    bold.setBold(true);
    lbMagnify->setFont(bold);
    h->addWidget(cbxGrid);
    h->addWidget(cbxCross);
    h->addSpacing(10);
    h->addWidget(TrackBar1, 1);
    h->addWidget(lbMagnify);

    connect(cbxGrid, &QCheckBox::clicked, this, &MainWindow::cbxGridClick);
    connect(cbxCross, &QCheckBox::clicked, this, &MainWindow::cbxCrossClick);
    connect(TrackBar1, &QSlider::valueChanged, this, &MainWindow::TrackBar1Change);
}

void MainWindow::buildPictureArea()
{
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setStyleSheet(QStringLiteral("#ScrollBox1, #ScrollBox1Content { background: "
                                             "#535353; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBox1Content"));
    Label4 = new QLabel(QStringLiteral("ALT+LMB=SELECT & Copy         CTRL+LMB=SELECT & Fill Pen "
                                       "Color"),
                        content);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: #AAD5D7;"));
    Label4->move(3, 2);
    Label3 = new QLabel(QStringLiteral("SHIFT+LMB=Move & Paste        LMB=Draw  Pen  color        "
                                       "                       RMB=Draw Back color"),
                        content);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
    Label3->move(3, 19);
    for (QLabel *l : {Label3, Label4})
        l->adjustSize();
    Image2 = new ImageControl(content);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->move(3, 38);
    Image2->setMouseTracking(true);
    ScrollBox1->setWidget(content);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->viewport()->installEventFilter(this);
    connect(Image2, &ImageControl::mouseEntered, this, &MainWindow::PictureAreaMouseEnter);
}

void MainWindow::buildStatusBar()
{
    auto *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(25);
    bar->setSizeGripEnabled(false);
    statusPanel0 = new QLabel(QStringLiteral("res"), bar);
    statusPanel0->setObjectName(QStringLiteral("StatusBar1Panel0"));
    statusPanel0->setAlignment(Qt::AlignCenter);
    statusPanel0->setContentsMargins(8, 0, 8, 0);
    statusPanel1 = new QLabel(QStringLiteral("wait for update check ..."), bar);
    statusPanel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    statusPanel1->setMinimumWidth(50);
    statusPanel1->setCursor(Qt::PointingHandCursor);
    statusPanel1->installEventFilter(this);
    bar->addWidget(statusPanel0);
    bar->addWidget(statusPanel1, 1);
}

// ---------------------------------------------------------------------------------------------

void MainWindow::FormCreate()
{
    updateCheck = new UpdateCheck(this);
    connect(updateCheck, &UpdateCheck::finished, this, &MainWindow::WMUpdateResult,
            Qt::QueuedConnection);

    UserDataDir = UserFolders::userDataDir();

    m_recentFiles = RecentList();
    if (!UserDataDir.isEmpty())
        m_recentFiles.load(recentListFile());
    RebuildRecentMenu();

    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData(); data && data->hasImage())
        QGuiApplication::clipboard()->clear();

    TempDir = AssetStore::assetFolder();
    if (!TempDir.isEmpty() && !AssetStore::writeAssets(TempDir).isEmpty())
        qWarning("Some built-in cursors could not be written to %s", qPrintable(TempDir));

    aTool = t_pen;
    ApplyToolCursor();

    setWindowTitle(QStringLiteral("Pixlorn  ") + UiTools::appVersionText());

    m_history = HistoryRing();
    TimerUndoRedo->start();

    PenColor = 0xFFFFFF;
    BackColor = 0;

    UiTools::setCheckedSilently(cbxGrid, windowSettings->read(QStringLiteral("grid"), false));
    PenColor = ColorRef(windowSettings->read(QStringLiteral("pen_color"), 0xFFFFFF)) & 0xFFFFFF;
    setPanelColor(pnlPenColor, PenColor);
    edPenColor->setText(Colors::toQColor(PenColor).name().mid(1).toUpper());
    BackColor = ColorRef(windowSettings->read(QStringLiteral("back_color"), 0)) & 0xFFFFFF;
    setPanelColor(pnlBackColor, BackColor);
    UiTools::setCheckedSilently(cbxCross,
                                 windowSettings->read(QStringLiteral("cbx_cross"), false));
    cbxTransparent->setChecked(windowSettings->read(QStringLiteral("Transparent"), false));
    CrossDashLine = windowSettings->read(QStringLiteral("cbxCrossDashLine"), true);
    CrossDoubleWidth = windowSettings->read(QStringLiteral("cbxCrossDoubleWidth"), false);
    cbxRoll->setChecked(windowSettings->read(QStringLiteral("cbxRoll"), true));
    setPanelColor(pnlTransparentColor, m_transparentColor);

    updateCheck->start();
    updateLinkTooltip(QStringLiteral("not connected"));

    FADrawing = false;
    FAOriginalBitmap = Image2->image().copy();
    gOriginalBitmap = QImage();
}

void MainWindow::WMSourceWindowReady()
{
    if (m_startupComplete)
        return;
    const int stored = windowSettings->read(QStringLiteral("TrackBar1"), 4);
    TrackBar1->setValue(qBound(ScaledView::MinMagnification, stored, ScaledView::MaxMagnification));
    const int mode = windowSettings->read(QStringLiteral("TransparentMode"), 0);
    cbTransparentMode->setCurrentIndex(mode == 1 ? 1 : 0);
    setTransparentColor(ColorRef(windowSettings->read(QStringLiteral("TransparentColor"), 0)));
    markPictureUnmodified();
    RefreshGrid();
    gPasteBitmap = QImage();
    FAoriginalImage2 = Image2->image().copy();
    SrcImageVisible = windowSettings->read(QStringLiteral("src_visible"), true);
    if (SourceImageWindow *src = Windows::imgSource())
        src->setVisible(SrcImageVisible);
    activateWindow();
    setFocus();
    m_startupComplete = true;
    emit ready();
}

void MainWindow::WMUpdateResult()
{
    if (m_updateShown)
        return;
    m_updateShown = true;
    m_updateStatus = updateCheck->statusText();
    if (!Timer2->isActive())
        statusPanel1->setText(m_updateStatus);
}

void MainWindow::WMRestoreToolCursor(int wParam)
{
    Q_UNUSED(wParam);
    ApplyToolCursor();
}

void MainWindow::FormClose()
{
    windowSettings->save(QStringLiteral("grid"), cbxGrid->isChecked());
    windowSettings->save(QStringLiteral("pen_color"), int(PenColor));
    windowSettings->save(QStringLiteral("back_color"), int(BackColor));
    windowSettings->save(QStringLiteral("TrackBar1"), TrackBar1->value());
    windowSettings->save(QStringLiteral("TransparentMode"), cbTransparentMode->currentIndex());
    windowSettings->save(QStringLiteral("Transparent"), cbxTransparent->isChecked());
    windowSettings->save(QStringLiteral("TransparentColor"), int(m_transparentColor));
    windowSettings->save(QStringLiteral("src_visible"), SrcImageVisible);
    windowSettings->save(QStringLiteral("cbx_cross"), cbxCross->isChecked());
    windowSettings->save(QStringLiteral("cbxRoll"), cbxRoll->isChecked());
    windowSettings->save(QStringLiteral("cbxDisplayNr"), cbxDisplayNr->currentIndex());
    gPasteBitmap = QImage();
}

bool MainWindow::pictureModified() const
{
    const QImage now = sourceImage();
    if (now.size() != m_keptPicture.size())
        return true;
    if (now.isNull() || now.constBits() == m_keptPicture.constBits())
        return false;
    // A change of pixel format alone (24 bits for the C source) is no change of the picture.
    const QImage a = now.convertToFormat(QImage::Format_RGB32);
    const QImage b = m_keptPicture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] ^ rb[x]) & 0xFFFFFF)
                return true;
    }
    return false;
}

void MainWindow::markPictureUnmodified()
{
    m_keptPicture = sourceImage();
}

bool MainWindow::confirmCloseWithChanges()
{
    if (!pictureModified())
        return true;
    const QMessageBox::StandardButton answer = DialogProvider::current().message(
        this, QMessageBox::Question, UiTools::TitleQuestion,
        QStringLiteral("The picture has changes that were not saved.\n"
                       "Save them before closing?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer != QMessageBox::Save)
        return false;
    // A picture with a file of a format we write goes back there; any other is asked for.
    const auto format = PictureFile::formatForExtension(CurrentFileName);
    if (!CurrentFileName.isEmpty() && format) {
        if (!writePicture(CurrentFileName, *format, sourceImage()))
            return false;
        markPictureUnmodified();
        return true;
    }
    return SaveSourceImage();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmCloseWithChanges()) {
        event->ignore();
        return;
    }
    FormClose();
    // The link's worker is stopped before the windows go.
    ZelComPort1->OwnerClose();
    event->accept();
    // Closing the main window ends the program, whatever other windows are open.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------

QImage MainWindow::sourceImage() const
{
    return m_imgSource ? m_imgSource->image() : QImage();
}

void MainWindow::setSourceImage(const QImage &picture)
{
    if (m_imgSource)
        m_imgSource->setImage(picture);
}

void MainWindow::setSourceImageControl(ImageControl *imgSource)
{
    m_imgSource = imgSource;
}

int MainWindow::magnification() const
{
    const QImage src = sourceImage();
    return ScaledView::effectiveMagnification(qMax(1, src.width()), qMax(1, src.height()),
                                              TrackBar1->value());
}

Transparency::Mode MainWindow::transparentMode() const
{
    return cbTransparentMode->currentIndex() == 1 ? Transparency::Mode::Fixed
                                                  : Transparency::Mode::Auto;
}

void MainWindow::setTransparentColor(ColorRef colour)
{
    m_transparentColor = colour & 0xFFFFFF;
    setPanelColor(pnlTransparentColor, m_transparentColor);
}

ScaledView::GridOptions MainWindow::gridOptions() const
{
    ScaledView::GridOptions o;
    o.grid = cbxGrid->isChecked();
    o.cross = cbxCross->isChecked();
    o.crossColor = CrossColor;
    o.crossDashLine = CrossDashLine;
    o.crossDoubleWidth = false;
    // The double width follows the Settings window's box, and only while that window exists.
    if (SettingsWindow *settings = Windows::settings())
        o.crossDoubleWidth = settings->crossDoubleWidthChecked();
    return o;
}

void MainWindow::setPanelColor(QFrame *panel, ColorRef colour)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Colors::toQColor(colour));
    panel->setPalette(pal);
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #808080; }")
                             .arg(panel->objectName(), cssColor(colour)));
}

// ---------------------------------------------------------------------------------------------

void MainWindow::RefreshGrid()
{
    const int requested = TrackBar1->value();
    const int s = magnification();
    if (s != requested) {
        // A large picture caps the magnification; the track bar shows what is in effect.
        const QSignalBlocker block(TrackBar1);
        TrackBar1->setValue(s);
        lbMagnify->setText(QStringLiteral("x%1").arg(s));
        reportCappedMagnification(requested, s);
    }
    LoadImageToScrollBox(Image2, s);
    if (s > 3)
        DrawGridAndCross(s);

    const QImage src = sourceImage();
    const int w = src.width();
    const int h = src.height();
    statusPanel0->setText(QStringLiteral("Size: %1x%2px").arg(w).arg(h));
    if (SourceImageWindow *win = Windows::imgSource())
        win->setSizeTexts(QStringLiteral("res: %1x%2").arg(w).arg(h),
                          QStringLiteral("bytes: %1").arg(qint64(w) * h * 3 + 4));
    QString caption = QStringLiteral("Pixlorn  ") + UiTools::appVersionText();
    if (!CurrentFileName.isEmpty())
        caption +=
            QStringLiteral("   [ ") + QFileInfo(CurrentFileName).fileName() + QStringLiteral(" ]");
    setWindowTitle(caption);

    MovieMakerWindow *movie = Windows::movieMaker();
    if (displayFromRam() && !(movie && movie->isPlaying()))
        SendPictureToDisplay();
}

void MainWindow::LoadImageToScrollBox(ImageControl *img, int scale)
{
    img->setImage(ScaledView::renderScaled(sourceImage(), scale));
    if (QWidget *content = ScrollBox1->widget()) {
        const int w = qMax(img->x() + img->width() + 3, qMax(Label3->width(), Label4->width()) + 6);
        content->resize(w, img->y() + img->height() + 3);
    }
}

void MainWindow::DrawGridAndCross(int scale)
{
    if (!cbxGrid->isChecked())
        return;
    // Drawn in place: a copy would duplicate a bitmap of up to 32 megapixels.
    QImage scaled = Image2->takeImage();
    ScaledView::drawGridAndCross(scaled, scale, gridOptions());
    Image2->setImage(std::move(scaled));
}

void MainWindow::NewBlankPicture(int width, int height, ColorRef colour)
{
    if (width > 0 && height > 0) {
        QImage picture(width, height, QImage::Format_RGB32);
        if (!picture.isNull()) {
            picture.fill(Colors::toRgb(colour));
            setSourceImage(picture);
        }
    }
    RefreshGrid();
}

void MainWindow::BmpTransparencySet(const QImage &bitmap)
{
    if (transparentMode() == Transparency::Mode::Auto && !bitmap.isNull())
        setTransparentColor(
            Transparency::keyFor(bitmap, Transparency::Mode::Auto, m_transparentColor));
}

void MainWindow::DrawPngTransparent(int x, int y, bool useTransparency, const QImage &png,
                                QImage &target)
{
    Transparency::drawPngTransparent(x, y, useTransparency, transparentMode(), m_transparentColor,
                                     png, target);
}

void MainWindow::DrawBitmapTransparent(int x, int y, bool useTransparency, const QImage &source,
                                   QImage &target)
{
    Transparency::drawBitmapTransparent(x, y, useTransparency, transparentMode(),
                                        m_transparentColor, source, target);
}

QImage MainWindow::SetPngAlphaFromColor(const QImage &png, ColorRef colour)
{
    return Transparency::setPngAlphaFromColor(png, colour);
}

// ---------------------------------------------------------------------------------------------

void MainWindow::TrackBar1Change()
{
    int s = TrackBar1->value();
    const int capped = magnification();
    if (capped != s) {
        const QSignalBlocker block(TrackBar1);
        TrackBar1->setValue(capped);
        reportCappedMagnification(s, capped);
        s = capped;
    }
    lbMagnify->setText(QStringLiteral("x%1").arg(s));
    LoadImageToScrollBox(Image2, s);
    if (s > 3)
        DrawGridAndCross(s);
}

void MainWindow::reportCappedMagnification(int requested, int effective)
{
    const QImage src = sourceImage();
    ShowStatusMessage(QStringLiteral("magnification x%1 is too large for a %2x%3 picture: "
                                     "showing x%4")
                          .arg(requested)
                          .arg(src.width())
                          .arg(src.height())
                          .arg(effective));
}

void MainWindow::stepMagnification(int delta)
{
    TrackBar1->setValue(qBound(ScaledView::MinMagnification, TrackBar1->value() + delta,
                               ScaledView::MaxMagnification));
}

void MainWindow::cbxGridClick()
{
    RefreshGrid();
}

void MainWindow::cbxCrossClick()
{
    RefreshGrid();
}

void MainWindow::AdvGlowButton23Click()
{
    ToggleSourceImageWindow(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

void MainWindow::ToggleSourceImageWindow(bool shiftDown)
{
    SourceImageWindow *src = Windows::imgSource();
    if (!src)
        return;
    // The window's own close button hides it too.
    SrcImageVisible = src->isVisible();
    if (SrcImageVisible) {
        src->hide();
        SrcImageVisible = false;
    } else {
        src->show();
        SrcImageVisible = true;
    }
    activateWindow();
    setFocus();
    if (shiftDown && SrcImageVisible) {
        src->hide();
        src->windowSettings->resetPosition();
        src->resize(src->minimumSize());
        src->windowSettings->savePosition();
        src->show();
        activateWindow();
        setFocus();
    }
}

void MainWindow::AdvGlowButton18Click()
{
    AboutWindow *about = AppWindows::instance() ? AppWindows::instance()->frmAbout : nullptr;
    if (!about)
        return;
    ScreenFit::centreOver(about, this);
    DialogProvider::current().execDialog(about);
}

void MainWindow::AdvGlowButton21Click()
{
    SettingsWindow *settings = Windows::settings();
    if (!settings)
        return;
    DialogProvider::current().execDialog(settings);
    watchPortBox();
    // Without "Display from RAM " the link has no use: take it down.
    if (!settings->displayFromRamChecked())
        ZelComPort1->SetConnected(false);
}

void MainWindow::AdvGlowButton7Click()
{
    StopPlayback();
    NewPictureWindow *dialog =
        AppWindows::instance() ? AppWindows::instance()->frmNewPicture : nullptr;
    if (!dialog || DialogProvider::current().execDialog(dialog) != QDialog::Accepted)
        return;
    // Made black first, then in the back colour, as the picture has always been made.
    NewBlankPicture(new_pic_width, new_pic_height, 0);
    NewBlankPicture(new_pic_width, new_pic_height, BackColor);
    CurrentFileName.clear();
    markPictureUnmodified();
    RefreshGrid();
}

void MainWindow::StopPlayback()
{
    MovieMakerWindow *movie = Windows::movieMaker();
    if (movie && movie->isPlaying()) {
        movie->btnStopClick();
        QCoreApplication::processEvents();
    }
}

void MainWindow::HistoryPush()
{
    m_history.push(sourceImage());
}

void MainWindow::HistoryStore()
{
    m_history.store(sourceImage());
}

void MainWindow::HistoryUndo()
{
    showHistoryStep(&HistoryRing::undo);
}

void MainWindow::HistoryRedo()
{
    showHistoryStep(&HistoryRing::redo);
}

void MainWindow::showHistoryStep(bool (HistoryRing::*step)(QImage *))
{
    QImage picture;
    if (!(m_history.*step)(&picture))
        return;
    setSourceImage(picture);
    LoadImageToScrollBox(Image2, magnification());
}

void MainWindow::HistoryReset()
{
    m_history.reset();
}

void MainWindow::btnUNDOClick()
{
    HistoryUndo();
    RefreshGrid();
}

void MainWindow::btnREDOClick()
{
    HistoryRedo();
    RefreshGrid();
}

void MainWindow::TimerUndoRedoTimer()
{
    btnUNDO->setEnabled(m_history.historyPos() > 0);
    btnREDO->setEnabled(m_history.redoCount() > 0);
}

void MainWindow::Timer1Timer()
{
    aTool = t_pen;
    QMetaObject::invokeMethod(
        this, [this] { WMRestoreToolCursor(1); }, Qt::QueuedConnection);
}

void MainWindow::Timer2Timer()
{
    statusPanel1->setText(m_updateStatus);
}

void MainWindow::ShowStatusMessage(const QString &text)
{
    statusPanel1->setText(text);
    Timer2->start();
}

QString MainWindow::statusPanelText(int panel) const
{
    return panel == 0 ? statusPanel0->text() : statusPanel1->text();
}

void MainWindow::StatusBarPanel1Click()
{
    UiTools::showInfo(QStringLiteral("No update service is configured for this copy of "
                                         "Pixlorn, so it cannot look for a newer version."),
                          UiTools::TitleInfo, this);
}

void MainWindow::ApplyToolCursor()
{
    static const char *const files[] = {nullptr,      "PEN1_ok.cur",  "bucket.cur",  "text1.cur",
                                        "select.cur", "gradient.cur", "CrossNew.cur"};
    QCursor cursor(Qt::CrossCursor);
    const int index = int(aTool);
    if (!TempDir.isEmpty() && index > 0 && index < int(std::size(files))) {
        QImage image;
        QPoint hotspot;
        if (CursorFile::loadFile(TempDir + QLatin1String(files[index]), &image, &hotspot))
            cursor = QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
    }
    Image2->setCursor(cursor);
    ScrollBox1->viewport()->setCursor(cursor);
}

// ---------------------------------------------------------------------------------------------

void MainWindow::PictureAreaMouseEnter()
{
    QWidget *active = QApplication::focusWidget();
    if (!active || active->window() != this || active->parentWidget() != centralWidget()) {
        activateWindow();
        setFocus();
    }
}

QSpinBox *MainWindow::positionSpinOf(QObject *watched) const
{
    // The spin edits' mouse events reach their inner text field.
    for (QSpinBox *sped : {spedXdisplay, spedYdisplay}) {
        if (watched == sped || (watched && watched->parent() == sped))
            return sped;
    }
    return nullptr;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (watched == edTbBright) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                edTbBrightEnter();
                return true;
            }
        }
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this) {
            if (FormKeyDown(static_cast<QKeyEvent *>(event)))
                return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto *w = qobject_cast<QWidget *>(watched);
        // Over any part of the main window, the wheel zooms (not only once it is focused: on
        // desktops that send the wheel to the window under the pointer it would else scroll).
        if (w && w->window() == this) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            m_wheelAccumulated += wheel->angleDelta().y();
            while (m_wheelAccumulated >= WheelNotch) {
                stepMagnification(+1);
                m_wheelAccumulated -= WheelNotch;
            }
            while (m_wheelAccumulated <= -WheelNotch) {
                stepMagnification(-1);
                m_wheelAccumulated += WheelNotch;
            }
            return true;
        }
        break;
    }
    case QEvent::Enter:
        if (watched == ScrollBox1->viewport())
            PictureAreaMouseEnter();
        break;
    case QEvent::MouseButtonDblClick:
        if (QSpinBox *sped = positionSpinOf(watched)) {
            sped->setValue(0);
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (positionSpinOf(watched) == spedXdisplay)
            tmrSetXYposTimer();
        break;
    case QEvent::MouseButtonRelease:
        if (QSpinBox *sped = positionSpinOf(watched))
            sped->selectAll();
        break;
    case QEvent::MouseButtonPress:
        if (watched == statusPanel1) {
            StatusBarPanel1Click();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::FormKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (keypad && mods == Qt::NoModifier) {
        if (event->key() == Qt::Key_Plus) {
            stepMagnification(+1);
            return true;
        }
        if (event->key() == Qt::Key_Minus) {
            stepMagnification(-1);
            return true;
        }
    }
    if (event->key() == Qt::Key_F5 && mods == Qt::NoModifier) {
        ReloadPicture();
        return true;
    }
    if (event->key() == Qt::Key_Q && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
        !qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        ToggleSourceImageWindow(mods & Qt::ShiftModifier);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Picture files

namespace {

// The open and save dialogs' file types, in their order (filter indexes count from 1).
const QStringList &openFilters()
{
    static const QStringList filters = {
        QStringLiteral("All(*.bmp,*.ico,*.png,*.jpg) (*.bmp *.ico *.png *.jpg)"),
        QStringLiteral("(BMP file *.bmp) (*.bmp)"), QStringLiteral("(ICO file *.ico) (*.ico)"),
        QStringLiteral("(PNG file *.png) (*.png)"), QStringLiteral("(JPG file *.jpg) (*.jpg)")};
    return filters;
}

const QStringList &saveFilters()
{
    static const QStringList filters = {QStringLiteral("(PNG file *.png) (*.png)"),
                                        QStringLiteral("(BMP file *.bmp) (*.bmp)"),
                                        QStringLiteral("(JPG file *.jpg) (*.jpg)")};
    return filters;
}

QString folderWithSeparator(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()) + QDir::separator();
}

} // namespace

QString MainWindow::recentListFile() const
{
    return UserDataDir + QStringLiteral("recent_picture_files.txt");
}

bool MainWindow::LoadPictureFile(const QString &name)
{
    PictureFile::LoadResult result;
    {
        BusyCursor busy;
        PictureFile::LoadOptions options;
        options.transparentOn = cbxTransparent->isChecked();
        options.transparentColor = m_transparentColor;
        result = PictureFile::load(name, options);
    }
    switch (result.status) {
    case PictureFile::LoadStatus::UnknownExtension:
        return true; // nothing to read; the steps after loading still run
    case PictureFile::LoadStatus::TooLarge:
        UiTools::showError(result.message, UiTools::TitleError, this);
        return false;
    case PictureFile::LoadStatus::Failed:
        UiTools::showError(result.message, UiTools::TitleError, this);
        return false;
    case PictureFile::LoadStatus::Ok:
        break;
    }
    setSourceImage(result.picture);
    markPictureUnmodified();
    pictureOpnedAs = result.openedAs;
    if (result.openedAs == QLatin1String("jpg"))
        jpegSettings = result.jpeg;
    BmpTransparencySet(result.picture);
    return true;
}

void MainWindow::OpenPictureFile()
{
    StopPlayback();
    aTool = t_pen;
    Image2->setCursor(Qt::PointingHandCursor);
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData(); data && data->hasImage())
        QGuiApplication::clipboard()->clear();

    FileDialogRequest request;
    request.caption = QStringLiteral("Open SOURCE IMAGE");
    request.folder = windowSettings->read(QStringLiteral("open_dir"), QDir::homePath());
    request.fileName = QFileInfo(CurrentFileName).fileName();
    request.filters = openFilters();
    const FileDialogAnswer answer = DialogProvider::current().openFile(this, request);
    if (!answer.accepted())
        return;
    const QString name = answer.path;

    aTool = t_none;
    AddRecentFile(name);
    HistoryReset();
    windowSettings->save(QStringLiteral("open_dir"), folderWithSeparator(name));
    if (!LoadPictureFile(name))
        return;
    CurrentFileName = name;
    LoadImageToScrollBox(Image2, magnification());
    RefreshGrid();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Timer1->start();
}

void MainWindow::OpenPictureFileName(const QString &name)
{
    aTool = t_none;
    HistoryReset();
    if (!LoadPictureFile(name))
        return;
    MovieMakerWindow *movie = Windows::movieMaker();
    const bool playing = movie && movie->isPlaying();
    SettingsWindow *settings = Windows::settings();
    if (playing && settings && !settings->playOnScaledImageChecked())
        return;
    CurrentFileName = name;
    LoadImageToScrollBox(Image2, magnification());
    RefreshGrid();
    if (!playing) {
        aTool = t_pen;
        QMetaObject::invokeMethod(
            this, [this] { WMRestoreToolCursor(1); }, Qt::QueuedConnection);
    }
}

void MainWindow::ReloadPicture()
{
    if (!CurrentFileName.isEmpty() && QFileInfo::exists(CurrentFileName))
        OpenPictureFileName(CurrentFileName);
}

bool MainWindow::writePicture(const QString &name, PictureFile::Format format, const QImage &picture)
{
    PictureFile::SaveOptions options;
    options.transparentOn = cbxTransparent->isChecked();
    options.transparentMode = transparentMode();
    options.transparentColor = m_transparentColor;
    options.jpeg = jpegSettings;
    PictureFile::SaveResult result;
    {
        BusyCursor busy;
        result = PictureFile::save(name, format, picture, options);
    }
    if (!result.ok)
        UiTools::showError(result.message, UiTools::TitleError, this);
    return result.ok;
}

QString MainWindow::askSaveName(const QString &title, int *filterIndex)
{
    FileDialogRequest request;
    request.caption = title;
    request.folder = windowSettings->read(QStringLiteral("save_bmp_dir"), QDir::homePath());
    request.fileName = QFileInfo(CurrentFileName).completeBaseName();
    request.filters = saveFilters();
    request.filterIndex = saveFilterIndex;
    const FileDialogAnswer answer = DialogProvider::current().saveFile(this, request);
    if (!answer.accepted())
        return QString();
    saveFilterIndex = qBound(1, answer.filterIndex, int(saveFilters().size()));
    *filterIndex = saveFilterIndex;
    return answer.path;
}

bool MainWindow::SaveSourceImage()
{
    StopPlayback();
    int filterIndex = 1;
    const QString chosen = askSaveName(QStringLiteral("Save SOURCE IMAGE"), &filterIndex);
    if (chosen.isEmpty())
        return false;
    CurrentFileName = chosen;
    HistoryReset();
    RefreshGrid();
    windowSettings->save(QStringLiteral("save_bmp_dir"), folderWithSeparator(chosen));
    const QString finalName = PictureFile::withExtensionForFilter(chosen, filterIndex);
    bool written = false;
    if (const auto format = PictureFile::formatForFilterIndex(filterIndex))
        written = writePicture(finalName, *format, sourceImage());
    if (written)
        markPictureUnmodified();
    CurrentFileName = finalName;
    RefreshGrid();
    return written;
}

void MainWindow::SavePictureFileName(const QString &name)
{
    HistoryReset();
    const auto format = PictureFile::formatForExtension(name);
    if (!format)
        return;
    if (writePicture(name, *format, sourceImage()))
        markPictureUnmodified();
    CurrentFileName = name;
    RefreshGrid();
}

void MainWindow::SaveScaledImage()
{
    int filterIndex = 1;
    const QString chosen = askSaveName(QStringLiteral("Save SCALED IMAGE"), &filterIndex);
    if (chosen.isEmpty())
        return;
    windowSettings->save(QStringLiteral("save_bmp_dir"), folderWithSeparator(chosen));
    const QString finalName = PictureFile::withExtensionForFilter(chosen, filterIndex);
    if (const auto format = PictureFile::formatForFilterIndex(filterIndex))
        writePicture(finalName, *format, Image2->image());
    CurrentFileName = finalName;
    RefreshGrid();
}

void MainWindow::AddRecentFile(const QString &name)
{
    if (m_recentFiles.add(name) && !UserDataDir.isEmpty())
        m_recentFiles.save(recentListFile());
    RebuildRecentMenu();
}

void MainWindow::RebuildRecentMenu()
{
    RecentPopupMenu->clear();
    for (const QString &entry : m_recentFiles.entries()) {
        // The path travels in the item's data; the caption only shows it ("&" doubled so the
        // menu does not take it for an accelerator).
        QString caption = entry;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = RecentPopupMenu->addAction(caption);
        item->setData(entry);
        connect(item, &QAction::triggered, this, [this, entry] { RecentFileClick(entry); });
    }
}

void MainWindow::RecentFileClick(const QString &name)
{
    if (!QFileInfo::exists(name)) {
        UiTools::showError(QStringLiteral("File not exists !"), QStringLiteral("ERROR"), this);
        return;
    }
    OpenPictureFileName(name);
    if (m_recentFiles.moveToTop(name) && !UserDataDir.isEmpty())
        m_recentFiles.save(recentListFile());
    RebuildRecentMenu();
}

// ---------------------------------------------------------------------------------------------
// C source and colour modes

void MainWindow::reduce(QImage &bitmap, int mode)
{
    ColorReduction::reduce(bitmap, mode);
}

void MainWindow::ColorPreview(int mode)
{
    const QImage keep = sourceImage();
    QImage reduced = keep;
    reduce(reduced, mode);
    setSourceImage(reduced);
    RefreshGrid();
    setSourceImage(keep);
}

void MainWindow::ConvertBMPtoC(QImage &bitmap, bool addpalette)
{
    CSourceWindow *window = AppWindows::instance() ? AppWindows::instance()->frmCsource : nullptr;
    if (!window)
        return;
    window->Memo1->clear();
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    const QString name = CSourceGenerator::arrayNameForFile(CurrentFileName);
    if (addpalette) {
        // The bitmap is already reduced: the palette form of exactly these colours.
        window->Memo1->addLines(CSourceGenerator::paletteLines(bitmap, name));
    } else {
        // One pass straight to the editor's text; the line list is slow for large pictures.
        window->Memo1->setPlainText(
            CSourceGenerator::generateEditorText(bitmap, CSourceGenerator::Mode::TrueColor, name));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::ConvertSourceToC()
{
    QImage picture = sourceImage();
    const QImage::Format before = picture.format();
    ConvertBMPtoC(picture, false);
    if (picture.format() != before)
        setSourceImage(picture);
}

void MainWindow::GenerateCsource()
{
    BusyCursor busy;
    ConvertSourceToC();
}

void MainWindow::btnGenCsourceClick()
{
    StopPlayback();
    GenerateCsource();
}

int MainWindow::paletteByteCount(const QString &text) const
{
    return CSourceReader::paletteByteCount(text);
}

void MainWindow::ReverseDrawFromText(const QString &text)
{
    CSourceReader::ReadResult result;
    {
        BusyCursor busy;
        result = paletteByteCount(text) != 0
                     ? CSourceReader::drawFromPaletteText(text)
                     : CSourceReader::drawFromTrueColorText(text);
        if (result.drawn())
            setSourceImage(result.picture);
        RefreshGrid();
    }
    // Nothing is drawn from text without a usable resolution line; say why rather than
    // leaving the user to guess.
    if (!result.message.isEmpty())
        ShowStatusMessage(result.message);
}

void MainWindow::btnPreviewClick()
{
    if (rbPalette256color->isChecked())
        ColorPreview(ColorReduction::Palette256);
    else if (rbGrayscale->isChecked())
        ColorPreview(ColorReduction::Grayscale);
}

void MainWindow::rbTrueColorClick()
{
    RefreshGrid();
}

void MainWindow::rbPalette256colorClick()
{
    RefreshGrid();
    btnPreviewClick();
}

// ---------------------------------------------------------------------------------------------
// The LED display

bool MainWindow::displayFromRam() const
{
    SettingsWindow *settings = Windows::settings();
    return settings && settings->displayFromRamChecked();
}

void MainWindow::PrepareUartDataFromBmp(const QImage &mybmp, int ax, int ay)
{
    DisplayFrame::ColorMode mode = DisplayFrame::ColorMode::True;
    if (rbPalette256color->isChecked())
        mode = DisplayFrame::ColorMode::Palette256;
    else if (rbGrayscale->isChecked())
        mode = DisplayFrame::ColorMode::Gray;
    else if (rbMono->isChecked())
        mode = DisplayFrame::ColorMode::Mono;
    UartData = DisplayFrame::build(mybmp, mode, ax, ay);
}

void MainWindow::PrepareUartData(int ax, int ay)
{
    PrepareUartDataFromBmp(sourceImage(), ax, ay);
}

void MainWindow::SendUartData1()
{
    if (DisplayFrame::refusingGuard(ZelComPort1->Connected(), sourceImage().size(),
                                    UartData.size()) == DisplayFrame::Guard::None)
        ZelComPort1->SendString(UartData);
}

void MainWindow::SendPictureToDisplay()
{
    // Nothing is built while the link is down or the picture is too large for a display.
    if (!ZelComPort1->Connected())
        return;
    const QSize size = sourceImage().size();
    if (!DisplayFrame::sourceFits(size)) {
        reportRefusedFrame(DisplayFrame::guardReason(DisplayFrame::Guard::SourceTooLarge, size, 0));
        return;
    }
    PrepareUartData(DisplayPosX, DisplayPosY);
    if (UartData.size() > DisplayFrame::MaxFrameBytes) {
        reportRefusedFrame(
            DisplayFrame::guardReason(DisplayFrame::Guard::FrameTooLong, size, UartData.size()));
        return;
    }
    ZelComPort1->SendString(UartData);
    m_lastRefusal.clear();
}

void MainWindow::reportRefusedFrame(const QString &reason)
{
    // Every redraw tries again; the user hears it once, until the reason changes.
    if (reason == m_lastRefusal)
        return;
    m_lastRefusal = reason;
    ShowStatusMessage(QStringLiteral("not sent to the display: ") + reason);
}

void MainWindow::updateLinkTooltip(const QString &state)
{
    const QString port = ZelComPort1->ComPort();
    const QString text = QStringLiteral("Display port %1: %2")
                             .arg(port.isEmpty() ? QStringLiteral("(none)") : port, state);
    imgComConnected->setToolTip(text);
    imgComDisconnected->setToolTip(text);
}

void MainWindow::ZelComPort1Error(int code, const QString &description)
{
    Q_UNUSED(code);
    QString reason = description;
    if (reason.startsWith(QLatin1String("err - ")))
        reason = reason.mid(6);
    const QString state = ZelComPort1->Connected() && imgComConnected->isVisible()
                              ? QStringLiteral("error: ") + reason
                              : QStringLiteral("cannot be opened: ") + reason;
    updateLinkTooltip(state);
    ShowStatusMessage(QStringLiteral("display port %1 %2").arg(ZelComPort1->ComPort(), state));
}

void MainWindow::ComPortConnect()
{
    SettingsWindow *settings = Windows::settings();
    if (!settings)
        return;
    // Another port or rate than the link runs on: the running link goes down first, or it
    // would stay on the old port.
    if (ZelComPort1->Connected() && (ZelComPort1->ComPort() != settings->portText() ||
                                     ZelComPort1->BaudRate() != settings->baudText()))
        ZelComPort1->SetConnected(false);
    ZelComPort1->SetLineEnd(QString());
    ZelComPort1->SetComPort(settings->portText());
    ZelComPort1->SetBaudRate(settings->baudText());
    ZelComPort1->SetActive(true);
    ZelComPort1->SetConnected(true);
}

void MainWindow::WMSettingsWindowReady()
{
    if (displayFromRam() && !ZelComPort1->Connected()) {
        ComPortConnect();
        SendPictureToDisplay();
    }
    LoadDisplaysInfo();
    watchPortBox();
}

void MainWindow::watchPortBox()
{
    // A port typed as a path (the virtual display's link) counts as arriving when it appears.
    SettingsWindow *settings = Windows::settings();
    if (!settings)
        return;
    const QString port = settings->portText();
    if (port == m_watchedPort)
        return;
    if (!m_watchedPort.isEmpty())
        ZelUsbDetector1->unwatchPath(m_watchedPort);
    m_watchedPort = port;
    if (!port.isEmpty())
        ZelUsbDetector1->watchPath(port);
}

void MainWindow::ZelUsbDetector1ComDetect(const QString &ComPort, int inout)
{
    SettingsWindow *settings = Windows::settings();
    if (inout == 1 && settings && ComPort == settings->portText())
        ComPortConnect();
}

void MainWindow::LoadDisplaysInfo()
{
    SettingsStore store;
    displays = DisplaysInfo::load(store);
    if (SettingsWindow *settings = Windows::settings())
        settings->showDisplays(DisplayRecords::toSettingsRows(displays));
    rebuildSelector(DisplayRecords::storedSelectorPosition(store));
    applySelection(SelectionPicture::LoadAtStart);
}

void MainWindow::SaveDisplaysInfo()
{
    SettingsWindow *settings = Windows::settings();
    if (!settings)
        return;
    displays = DisplayRecords::fromSettingsRows(settings->displayRows(), displays);
    // The records may have changed, the picture has not: Save never replaces the user's work.
    rebuildSelector(0);
    applySelection(SelectionPicture::Keep);
    SettingsStore store;
    displays.save(store);
}

void MainWindow::rebuildSelector(int position)
{
    const QVector<DisplayRecords::SelectorItem> items = DisplayRecords::selectorItems(displays);
    const QSignalBlocker block(cbxDisplayNr);
    cbxDisplayNr->clear();
    m_selectorRecords.clear();
    for (const auto &item : items) {
        cbxDisplayNr->addItem(item.caption);
        m_selectorRecords.append(item.recordIndex);
    }
    cbxDisplayNr->setCurrentIndex(DisplayRecords::selectorPositionFor(position, int(items.size())));
    // With no display marked connected there is nothing to choose; the list says why.
    cbxDisplayNr->setPlaceholderText(items.isEmpty() ? QStringLiteral("no display") : QString());
    cbxDisplayNr->setToolTip(items.isEmpty()
                                 ? QStringLiteral(" No display is marked Connected in Settings ")
                                 : QString());
}

const DisplayRecord *MainWindow::selectedDisplay() const
{
    const int position = cbxDisplayNr->currentIndex();
    if (position < 0 || position >= m_selectorRecords.size())
        return nullptr;
    return &displays[m_selectorRecords[position]];
}

void MainWindow::applySelection(SelectionPicture what)
{
    const DisplayRecords::Selection sel =
        DisplayRecords::selectionFor(displays, cbxDisplayNr->currentIndex());
    if (!sel.valid)
        return;
    tbBright->setValue(sel.trackBarPosition);
    if (what == SelectionPicture::Keep)
        return;
    QImage picture;
    if (!sel.presetFile.isEmpty()) {
        const PictureFile::LoadResult preset =
            PictureFile::load(TempDir + sel.presetFile, PictureFile::LoadOptions());
        if (!preset.ok()) {
            UiTools::showError(preset.message, UiTools::TitleError, this);
            return;
        }
        picture = preset.picture;
    } else {
        picture = QImage(sel.blankSize, QImage::Format_RGB32);
        if (picture.isNull())
            return;
        picture.fill(Colors::toRgb(BackColor));
    }
    // The picture no longer comes from the file the caption named.
    if (what == SelectionPicture::LoadAsEdit)
        HistoryPush();
    setSourceImage(picture);
    if (what == SelectionPicture::LoadAsEdit)
        HistoryStore();
    CurrentFileName.clear();
    markPictureUnmodified();
    RefreshGrid();
    // The display follows with the brightness timer's setup command and redraw.
    tmrTbBright->start();
}

void MainWindow::cbxDisplayNrChange()
{
    applySelection(SelectionPicture::LoadAsEdit);
    tmrTbBright->start();
}

void MainWindow::SendDisplaySetup()
{
    const DisplayRecord *record = selectedDisplay();
    if (!record)
        return; // no display chosen: nothing to describe to the controller
    int brightness = record->max_bri;
    if (BrightFromTrackBar) {
        brightness = tbBright->value();
        BrightFromTrackBar = false;
    }
    ZelComPort1->SendString(DisplaySetup::command(*record, brightness));
}

void MainWindow::AdvGlowButton4Click()
{
    SendDisplaySetup();
}

void MainWindow::tbBrightChange()
{
    edTbBright->setText(DisplayRecords::brightnessText(tbBright->value()));
    tmrTbBright->start();
    BrightFromTrackBar = true;
}

void MainWindow::edTbBrightEnter()
{
    const DisplayRecords::BrightnessEntry entry =
        DisplayRecords::parseBrightness(edTbBright->text());
    tbBright->setValue(entry.trackBarPosition);
    edTbBright->setText(entry.fieldText);
    edTbBright->setSelection(0, int(entry.cleaned.size()));
}

void MainWindow::tmrTbBrightTimer()
{
    tmrTbBright->setInterval(250);
    SendDisplaySetup();
    RefreshGrid();
}

void MainWindow::spedXYChange()
{
    tmrSetXYpos->start();
}

void MainWindow::tmrSetXYposTimer()
{
    tmrSetXYpos->stop();
    DisplayPosX = spedXdisplay->value();
    DisplayPosY = spedYdisplay->value();
    RefreshGrid();
}

void MainWindow::ZelComPort1Connected()
{
    imgComConnected->setVisible(true);
    imgComDisconnected->setVisible(false);
    updateLinkTooltip(QStringLiteral("connected"));
    m_lastRefusal.clear();
    // The controller needs a moment after the port opens: setup command after 1 s, picture after.
    Timer3->start();
    Timer4->setInterval(100);
    Timer4->start();
}

void MainWindow::Timer3Timer()
{
    // The setup command after a (re)connection carries what the brightness control shows.
    BrightFromTrackBar = true;
    tmrTbBright->setInterval(50);
    tmrTbBright->start();
    Timer6->start();
}

void MainWindow::Timer4Timer()
{
    ChangePanel1height = ZelComPort1->Connected();
    Timer5->start();
}

void MainWindow::Timer5Timer()
{
    // The " Physical display " group slides into view while the link is up, out when it is down.
    const int h = Panel1->height();
    if (ChangePanel1height) {
        if (h <= 214) {
            Panel1->setFixedHeight(h + 3);
        } else {
            Panel1->setFixedHeight(214);
            Timer5->stop();
        }
    } else {
        if (h >= 156)
            Panel1->setFixedHeight(h - 3);
        else
            Timer5->stop();
    }
}

void MainWindow::Timer6Timer()
{
    SendPictureToDisplay();
}

void MainWindow::ZelComPort1Disconnected()
{
    imgComConnected->setVisible(false);
    imgComDisconnected->setVisible(true);
    if (!imgComDisconnected->toolTip().contains(QLatin1String("cannot be opened")))
        updateLinkTooltip(QStringLiteral("not connected"));
    Timer4->setInterval(2000);
    Timer4->start();
}
