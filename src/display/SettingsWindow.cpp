/*
 * Builds the settings dialog (UART, Movie Maker, Other and three LED display groups), fills its
 * widgets from windowSettings when constructed and writes them back through saveKeys each time the
 * dialog finishes through done(). The cross colour is kept only as a "colorRef" property on the
 * swatch frame: setCrossColor writes it, and crossColor, the colour picker and saveKeys read it.
 * Cross style clicks emit crossStyleChanged at once, before anything is saved. Display rows are
 * not read from or stored in settings here; the caller passes them in through showDisplays and
 * takes them back through displayRows.
 */
#include "display/SettingsWindow.h"

#include "display/DropDownComboBox.h"
#include "display/PortWatcher.h"
#include "display/SerialLink.h"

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
    m_uartGroup = new QGroupBox(QStringLiteral(" UART "), this);
    m_uartGroup->setObjectName(QStringLiteral("grUart"));
    auto *uart = new QVBoxLayout(m_uartGroup);
    tight(uart);
    m_displayFromRam = new QCheckBox(QStringLiteral("Display from RAM "), m_uartGroup);
    m_displayFromRam->setObjectName(QStringLiteral("cbxDisplayFromRAM"));
    auto *comGroup = new QGroupBox(QStringLiteral(" COM Port"), m_uartGroup);
    auto *com = new QGridLayout(comGroup);
    tight(com);
    m_port = new DropDownComboBox(comGroup);
    m_port->setObjectName(QStringLiteral("cbUploadPort"));
    m_port->setEditable(true);
    m_port->setMinimumWidth(140);
    // The cast gives connect the DropDownComboBox signal, so the port list is refilled by
    // onPortListDropDown just before the list opens.
    connect(static_cast<DropDownComboBox *>(m_port), &DropDownComboBox::aboutToDropDown, this,
            &SettingsWindow::onPortListDropDown);
    m_baud = new QComboBox(comGroup);
    m_baud->setObjectName(QStringLiteral("cbBaud"));
    // Editable, so a rate missing from the list can be typed; baudText returns the text unparsed.
    m_baud->setEditable(true);
    m_baud->addItems({QStringLiteral("115200"), QStringLiteral("250000"), QStringLiteral("500000"),
                      QStringLiteral("1000000")});
    com->addWidget(new QLabel(QStringLiteral("Port:"), comGroup), 0, 0);
    com->addWidget(m_port, 0, 1);
    com->addWidget(new QLabel(QStringLiteral("Baud:"), comGroup), 1, 0);
    com->addWidget(m_baud, 1, 1);
    uart->addWidget(m_displayFromRam);
    uart->addWidget(comGroup);
    layout->addWidget(m_uartGroup, 0, Qt::AlignLeft | Qt::AlignTop);

    m_movieGroup = new QGroupBox(QStringLiteral(" Movie Maker settings  "), this);
    m_movieGroup->setObjectName(QStringLiteral("grMovieMaker"));
    auto *mm = new QVBoxLayout(m_movieGroup);
    tight(mm);
    m_playOnSource = new QCheckBox(QStringLiteral("Play on SOURCE IMAGE"), m_movieGroup);
    m_playOnSource->setObjectName(QStringLiteral("cbxPlayOnSrcImg"));
    m_playOnScaled = new QCheckBox(QStringLiteral("Play on SCALED IMAGE"), m_movieGroup);
    m_playOnScaled->setObjectName(QStringLiteral("cbxPlayOnScaledImg"));
    mm->addWidget(m_playOnSource);
    mm->addWidget(m_playOnScaled);
    layout->addWidget(m_movieGroup, 0, Qt::AlignLeft | Qt::AlignTop);
    // Only the source box has a handler: unchecking it clears the scaled box, but the scaled box
    // can still be checked on its own afterwards.
    connect(m_playOnSource, &QCheckBox::clicked, this, &SettingsWindow::onPlayOnSourceClicked);

    m_otherGroup = new QGroupBox(QStringLiteral(" Other "), this);
    m_otherGroup->setObjectName(QStringLiteral("grOther"));
    auto *g = new QGridLayout(m_otherGroup);
    tight(g);
    m_crossDoubleWidth = new QCheckBox(QStringLiteral("Cross doublewidth"), m_otherGroup);
    // These two boxes take their settings keys as object names, unlike the fixed names of the
    // other widgets.
    m_crossDoubleWidth->setObjectName(SettingsKeys::CrossDoubleWidth);
    m_crossDashLine = new QCheckBox(QStringLiteral("Cross dash line"), m_otherGroup);
    m_crossDashLine->setObjectName(SettingsKeys::CrossDashLine);
    m_crossColorSwatch = new QFrame(m_otherGroup);
    m_crossColorSwatch->setObjectName(QStringLiteral("pnlCrossColor"));
    m_crossColorSwatch->setFixedSize(40, 20);
    m_crossColorSwatch->setCursor(Qt::PointingHandCursor);
    m_crossColorSwatch->setToolTip(QStringLiteral(" Transparent color picker "));
    // A QFrame has no click signal; eventFilter turns a left-button release on it into
    // onCrossColorClicked.
    m_crossColorSwatch->installEventFilter(this);
    m_crossDefaultsButton = new QPushButton(QStringLiteral("Set defaults"), m_otherGroup);
    m_crossDefaultsButton->setObjectName(QStringLiteral("btnAddPicture"));
    // With auto-default off, pressing Enter while this button has focus still goes to Save, the
    // dialog's default button.
    m_crossDefaultsButton->setAutoDefault(false);
    g->addWidget(m_crossDoubleWidth, 0, 0, 1, 2);
    g->addWidget(m_crossDashLine, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Cross color:"), m_otherGroup), 2, 0);
    g->addWidget(m_crossColorSwatch, 2, 1);
    g->addWidget(m_crossDefaultsButton, 3, 0, 1, 2);
    layout->addWidget(m_otherGroup, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    columns->addWidget(buildDisplaysGroup(), 1, Qt::AlignTop);
    m_saveButton = new QPushButton(QStringLiteral("Save"), this);
    m_saveButton->setObjectName(QStringLiteral("AdvGlowButton4"));
    m_saveButton->setDefault(true);
    outer->addWidget(m_saveButton, 0, Qt::AlignRight);
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsWindow::onSaveClicked);

    connect(m_crossDoubleWidth, &QCheckBox::clicked, this,
            &SettingsWindow::onCrossDoubleWidthClicked);
    connect(m_crossDashLine, &QCheckBox::clicked, this, &SettingsWindow::onCrossDashLineClicked);
    connect(m_crossDefaultsButton, &QPushButton::clicked, this,
            &SettingsWindow::onCrossDefaultsClicked);

    // Values are loaded only after every widget exists. With nothing stored, the port falls back
    // to SerialLink::defaultPort() and the baud rate to 115200.
    m_port->setEditText(windowSettings->read(SettingsKeys::Port, SerialLink::defaultPort()));
    m_baud->setEditText(windowSettings->read(SettingsKeys::Baud, "115200"));
    m_displayFromRam->setChecked(windowSettings->read(SettingsKeys::DisplayFromRam, false));
    UiTools::setCheckedSilently(m_playOnSource,
                                windowSettings->read(SettingsKeys::PlayOnSourceImage, true));
    UiTools::setCheckedSilently(m_playOnScaled,
                                windowSettings->read(SettingsKeys::PlayOnScaledImage, true));
    UiTools::setCheckedSilently(m_crossDoubleWidth,
                                windowSettings->read(SettingsKeys::CrossDoubleWidth, false));
    UiTools::setCheckedSilently(m_crossDashLine,
                                windowSettings->read(SettingsKeys::CrossDashLine, true));
    // The colour is stored as an int (see saveKeys) and passes through setCrossColor, so it is
    // masked and shown on the swatch at once.
    setCrossColor(ColorRef(windowSettings->read(SettingsKeys::CrossColor, int(DefaultCrossColor))));
}

QGroupBox *SettingsWindow::buildDisplaysGroup()
{
    m_displaysGroup = new QGroupBox(QStringLiteral(" LED Displays parameters "), this);
    m_displaysGroup->setObjectName(QStringLiteral("grDisplays"));
    auto *v = new QVBoxLayout(m_displaysGroup);
    v->setContentsMargins(6, 2, 6, 4);
    v->setSpacing(2);
    // One group per display; widgets for display i go into m_displayFields[i], which showDisplays
    // and displayRows index by the same position.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        // The caption is padded to 38 characters, as the group's frame has always shown it.
        auto *group =
            new QGroupBox(QStringLiteral(" Display %1").arg(n).leftJustified(38, QLatin1Char(' ')),
                          m_displaysGroup);
        auto *g = new QGridLayout(group);
        g->setContentsMargins(6, 0, 6, 4);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(1);
        DisplayFields &f = m_displayFields[size_t(i)];
        // Names carry the display number: for i = 1 the check box becomes "cbxDisp2connected" and
        // the width edit "edDisp2width".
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
        // Connected spans both rows of column 0; captions sit on row 0 and edits on row 1 of
        // columns 1 to 4, Wire Type is in column 5, and Stacked sits only on row 1 of column 6.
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
    return m_displaysGroup;
}

bool SettingsWindow::displayFromRamChecked() const
{
    return m_displayFromRam->isChecked();
}

QString SettingsWindow::portText() const
{
    return m_port->currentText();
}

QString SettingsWindow::baudText() const
{
    return m_baud->currentText();
}

void SettingsWindow::onSaveClicked()
{
    emit saveClicked();
    accept();
}

void SettingsWindow::showDisplays(const DisplayRecords::SettingsRows &rows)
{
    // Row i fills display group i, so rows may hold no more entries than m_displayFields has.
    for (size_t i = 0; i < rows.size(); ++i) {
        const DisplayRecords::SettingsFields &r = rows[i];
        DisplayFields &f = m_displayFields[i];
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
    // Every entry of the default-constructed rows is overwritten from the widgets; the text fields
    // are returned exactly as typed, with no parsing.
    for (size_t i = 0; i < rows.size(); ++i) {
        const DisplayFields &f = m_displayFields[i];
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

void SettingsWindow::onPortListDropDown()
{
    // The typed text (a path such as the virtual display's link) survives the refill.
    const QString typed = m_port->currentText();
    // The position is remembered, not the name: it is restored only while it still falls inside
    // the new list. For example, index 2 with only two ports found gives back the typed text
    // instead.
    const int remembered = m_port->currentIndex();
    QStringList ports;
    PortWatcher().GetAvailableComPorts(ports, false);
    // Blocks the combo's signals until the end of the function, so clearing and refilling the list
    // does not report index or text changes.
    const QSignalBlocker block(m_port);
    m_port->clear();
    m_port->addItems(ports);
    if (!ports.isEmpty())
        m_port->setCurrentIndex(0);
    if (remembered >= 0 && remembered < ports.size())
        m_port->setCurrentIndex(remembered);
    else
        m_port->setEditText(typed);
}

SettingsWindow::~SettingsWindow()
{
    windowSettings->windowDestroyed();
}

bool SettingsWindow::crossDoubleWidthChecked() const
{
    return m_crossDoubleWidth->isChecked();
}

bool SettingsWindow::playOnSourceImageChecked() const
{
    return m_playOnSource->isChecked();
}

bool SettingsWindow::playOnScaledImageChecked() const
{
    return m_playOnScaled->isChecked();
}

void SettingsWindow::onPlayOnSourceClicked()
{
    // Without the source image there is nothing to show scaled either.
    if (!m_playOnSource->isChecked())
        m_playOnScaled->setChecked(false);
}

void SettingsWindow::setCrossColor(ColorRef colour)
{
    // Only the low 24 bits are kept, for both the swatch and the stored value; for example
    // 0x01FF0000 becomes 0xFF0000.
    colour &= 0xFFFFFF;
    m_crossColorSwatch->setStyleSheet(QStringLiteral("#pnlCrossColor { background: %1; border: 1px "
                                                     "solid #808080; }")
                                          .arg(Colors::toQColor(colour).name()));
    // This property is the only copy of the colour, so crossColor, the picker and saveKeys all
    // read it back from here.
    m_crossColorSwatch->setProperty("colorRef", uint(colour));
}

ColorRef SettingsWindow::crossColor() const
{
    return m_crossColorSwatch->property("colorRef").toUInt();
}

bool SettingsWindow::crossDashLineChecked() const
{
    return m_crossDashLine->isChecked();
}

void SettingsWindow::onCrossDoubleWidthClicked()
{
    emit crossStyleChanged();
}

void SettingsWindow::onCrossDashLineClicked()
{
    emit crossStyleChanged();
}

void SettingsWindow::onCrossColorClicked()
{
    const ColorRef current = m_crossColorSwatch->property("colorRef").toUInt();
    const auto chosen = DialogProvider::current().color(this, Colors::toQColor(current),
                                                        QStringLiteral("Cross color"));
    // When the picker returns no colour, the swatch, the property and listeners are left as they
    // were.
    if (!chosen)
        return;
    setCrossColor(Colors::fromQColor(*chosen));
    emit crossStyleChanged();
}

void SettingsWindow::onCrossDefaultsClicked()
{
    setCrossColor(DefaultCrossColor);
    // Unlike other changes, which wait for done(), the default colour is saved at once.
    windowSettings->save(SettingsKeys::CrossColor, int(DefaultCrossColor));
    emit crossStyleChanged();
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred over its parent on every show, after the base class has handled the
    // event; it stays where it is when it has no parent.
    if (QWidget *main = parentWidget())
        ScreenFit::centreOver(this, main);
}

void SettingsWindow::done(int result)
{
    // Both accept and reject pass through here, so closing without Save keeps the edited values as
    // well. Save emits saveClicked before accept reaches this point.
    saveKeys();
    QDialog::done(result);
}

void SettingsWindow::saveKeys()
{
    windowSettings->save(SettingsKeys::Port, m_port->currentText());
    windowSettings->save(SettingsKeys::Baud, m_baud->currentText());
    windowSettings->save(SettingsKeys::DisplayFromRam, m_displayFromRam->isChecked());
    windowSettings->save(SettingsKeys::PlayOnSourceImage, m_playOnSource->isChecked());
    windowSettings->save(SettingsKeys::PlayOnScaledImage, m_playOnScaled->isChecked());
    windowSettings->save(SettingsKeys::CrossDoubleWidth, m_crossDoubleWidth->isChecked());
    windowSettings->save(SettingsKeys::CrossDashLine, m_crossDashLine->isChecked());
    windowSettings->save(SettingsKeys::CrossColor,
                         int(m_crossColorSwatch->property("colorRef").toUInt()));
}

bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the swatch is consumed, by returning true; every other event
    // goes on to the base filter.
    if (watched == m_crossColorSwatch && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        onCrossColorClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
