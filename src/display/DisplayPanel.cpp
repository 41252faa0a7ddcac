/*
 * Runs the " Physical display " group: the serial link to the LED controller, a watcher that
 * reconnects when the port appears, and the controls for display choice, offset, brightness and
 * colour mode. Changes restart short timers, so a setup command or a redraw request goes out once
 * input settles, and after each connection the setup command and then the host's picture follow in
 * turn. Display records from SettingsStore fill the selector; choosing one sets the brightness and
 * may emit a preset or blank picture. Another timer slides m_slidingPanel open while the link is
 * up and shut while it is down.
 */
#include "display/DisplayPanel.h"

#include "app/SettingsStore.h"
#include "app/UiTools.h"
#include "display/DisplaySetup.h"
#include "display/FrameSender.h"
#include "display/PortWatcher.h"
#include "display/SerialLink.h"
#include "picture/PictureFile.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <limits>

namespace {

// The top panel's heights with the group in view and behind the magnification strip.
constexpr int OpenHeight = 214;
constexpr int ClosedHeight = 156;
constexpr int SlideStep = 3;

} // namespace

DisplayPanel::DisplayPanel(DisplayPanelHost &host, QWidget *parent)
    : QGroupBox(QStringLiteral(" Physical display "), parent), m_host(host)
{
    setObjectName(QStringLiteral("grPhyDisplay"));
    setFixedHeight(54);

    // The display link: bytes pass through unchanged, the port and rate come from Settings.
    m_link = new SerialLink(this);
    m_link->setObjectName(QStringLiteral("ZelComPort1"));
    m_link->SetLineEnd(QStringLiteral("#CR"));
    m_link->SetBaudRate(QStringLiteral("500000"));
    m_link->SetDataBits(QStringLiteral("8"));
    m_link->SetAutoCR(false);
    m_link->SetDoubleCRstring(QStringLiteral("#5A5A#"));
    m_link->SetCheckCmd(QStringLiteral("AT"));
    // Link state drives the indicator, the slide and the setup that follows a connection; errors
    // become tooltip and status text.
    connect(m_link, &SerialLink::OnConnected, this, &DisplayPanel::onConnected);
    connect(m_link, &SerialLink::OnDisconnected, this, &DisplayPanel::onDisconnected);
    connect(m_link, &SerialLink::OnComError, this, &DisplayPanel::onLinkError);
    m_sender = new FrameSender(*m_link, this);
    connect(m_sender, &FrameSender::refused, this, &DisplayPanel::statusMessage);

    m_portWatcher = new PortWatcher(this);
    m_portWatcher->setObjectName(QStringLiteral("ZelUsbDetector1"));
    connect(m_portWatcher, &PortWatcher::OnComDetect, this, &DisplayPanel::onPortArrived);

    // Controls come before the timers: their connections touch the timers only once a value
    // changes, and each initial value is set before its connection exists.
    buildControls();

    // The last argument is false only for the slide timer, which slideStep stops itself.
    m_setupAfterConnect = UiTools::makeTimer(this, "Timer3", 1000, true);
    connect(m_setupAfterConnect, &QTimer::timeout, this, [this] {
        // The setup command after a (re)connection carries what the brightness control shows.
        m_brightnessFromControl = true;
        // 50 ms instead of the usual 250, so the setup command comes before the picture timer's
        // 100 ms: setup about 1050 ms after the connection, picture about 1100 ms.
        m_brightnessDebounce->setInterval(50);
        m_brightnessDebounce->start();
        m_pictureAfterSetup->start();
    });
    m_linkStateCheck = UiTools::makeTimer(this, "Timer4", 2000, true);
    // Each check starts the slide toward the link's present state; onConnected and onDisconnected
    // restart it at 100 ms and 2 s.
    connect(m_linkStateCheck, &QTimer::timeout, this, [this] {
        m_slideOpen = m_link->Connected();
        m_slide->start();
    });
    m_slide = UiTools::makeTimer(this, "Timer5", 20, false);
    connect(m_slide, &QTimer::timeout, this, &DisplayPanel::slideStep);
    m_pictureAfterSetup = UiTools::makeTimer(this, "Timer6", 100, true);
    connect(m_pictureAfterSetup, &QTimer::timeout, this,
            [this] { sendPicture(m_host.pictureForDisplay()); });
    m_brightnessDebounce = UiTools::makeTimer(this, "tmrTbBright", 250, true);
    connect(m_brightnessDebounce, &QTimer::timeout, this, &DisplayPanel::onBrightnessSettled);
    m_offsetDebounce = UiTools::makeTimer(this, "tmrSetXYpos", 70, true);
    connect(m_offsetDebounce, &QTimer::timeout, this, &DisplayPanel::applyOffset);
    m_linkStateCheck->start();
    setIndicatorTooltip(QStringLiteral("not connected"));
}

DisplayPanel::~DisplayPanel()
{
    // Nothing of this panel may run while the link's worker is wound down: its waits serve
    // events, and the panel is already half gone.
    for (QTimer *timer : findChildren<QTimer *>())
        timer->stop();
    disconnect(m_link, nullptr, this, nullptr);
    disconnect(m_portWatcher, nullptr, this, nullptr);
    // OwnerClose runs only after the panel's slots are cut off, so nothing the link emits while
    // winding down reaches this panel.
    m_link->OwnerClose();
    // The indicator labels were created without a parent, so the panel deletes them itself.
    delete m_connected;
    delete m_disconnected;
}

void DisplayPanel::buildControls()
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(4, 0, 4, 2);
    h->setSpacing(2);
    m_selector = new QComboBox(this);
    m_selector->setObjectName(QStringLiteral("cbxDisplayNr"));
    // Wide enough for the longest item, "RES 64x16", and never squeezed below it.
    m_selector->setFixedWidth(
        m_selector->fontMetrics().horizontalAdvance(QStringLiteral("RES 64x16")) + 30);
    m_offsetX = new QSpinBox(this);
    m_offsetX->setObjectName(QStringLiteral("spedXdisplay"));
    m_offsetY = new QSpinBox(this);
    m_offsetY->setObjectName(QStringLiteral("spedYdisplay"));
    for (QSpinBox *s : {m_offsetX, m_offsetY}) {
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        s->setValue(0);
        s->setFixedWidth(42);
        // Filtering the box and its children lets eventFilter see the inner text field's mouse and
        // focus events as well.
        s->installEventFilter(this);
        for (QObject *inner : s->children())
            inner->installEventFilter(this);
    }
    m_brightness = new QSlider(Qt::Horizontal, this);
    m_brightness->setObjectName(QStringLiteral("tbBright"));
    m_brightness->setRange(1, 100);
    // Matches the field's starting "30 %"; set before the valueChanged connection, so
    // onBrightnessMoved does not run here.
    m_brightness->setValue(30);
    m_brightness->setPageStep(1);
    m_brightness->setToolTip(QStringLiteral(" Change display bright percent "));
    m_brightness->setFixedWidth(42);
    m_brightnessText = new QLineEdit(QStringLiteral("30 %"), this);
    m_brightnessText->setObjectName(QStringLiteral("edTbBright"));
    m_brightnessText->setAccessibleName(QStringLiteral("Brightness percent"));
    m_brightnessText->setMaxLength(5);
    m_brightnessText->setFixedWidth(40);
    m_brightnessText->installEventFilter(this);
    m_trueColour = new QRadioButton(QStringLiteral("True"), this);
    m_trueColour->setObjectName(QStringLiteral("rbTrueColor"));
    m_trueColour->setChecked(true);
    m_palette256 = new QRadioButton(QStringLiteral("8-bit"), this);
    m_palette256->setObjectName(QStringLiteral("rbPalette256color"));
    m_grayscale = new QRadioButton(QStringLiteral("Gray"), this);
    m_grayscale->setObjectName(QStringLiteral("rbGrayscale"));
    m_mono = new QRadioButton(QStringLiteral("Mono"), this);
    m_mono->setObjectName(QStringLiteral("rbMono"));
    m_preview = new QToolButton(this);
    m_preview->setObjectName(QStringLiteral("btnPreview"));
    m_preview->setText(QStringLiteral("\u25C9"));
    m_preview->setToolTip(QStringLiteral(" Preview "));
    m_preview->setAutoRaise(true);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setMinimumSize(28, 28);

    h->addWidget(m_selector);
    h->addWidget(new QLabel(QStringLiteral(" X:"), this));
    h->addWidget(m_offsetX);
    h->addWidget(new QLabel(QStringLiteral(" Y:"), this));
    h->addWidget(m_offsetY);
    h->addWidget(new QLabel(QStringLiteral("BRI:"), this));
    h->addWidget(m_brightness);
    h->addWidget(m_brightnessText);
    for (QRadioButton *r : {m_trueColour, m_palette256, m_grayscale, m_mono}) {
        r->setFocusPolicy(Qt::NoFocus);
        h->addWidget(r);
    }
    h->addWidget(m_preview);
    // Extra width goes to the end, so each label stays beside its box.
    h->addStretch(1);

    // Created without a parent and not added to this layout; the destructor deletes them.
    m_connected = new QLabel;
    m_connected->setObjectName(QStringLiteral("imgComConnected"));
    m_connected->setText(QStringLiteral("<span style='color:#0A0'>&#9679; COM</span>"));
    m_connected->setVisible(false);
    m_disconnected = new QLabel;
    m_disconnected->setObjectName(QStringLiteral("imgComDisconnected"));
    m_disconnected->setText(QStringLiteral("<span style='color:#B00'>&#9675; COM</span>"));

    // activated fires only for a choice made by the user, so rebuildSelector's own changes load no
    // preset.
    connect(m_selector, &QComboBox::activated, this, &DisplayPanel::onSelectorActivated);
    connect(m_brightness, &QSlider::valueChanged, this, &DisplayPanel::onBrightnessMoved);
    for (QSpinBox *s : {m_offsetX, m_offsetY})
        connect(s, &QSpinBox::valueChanged, this, [this] { m_offsetDebounce->start(); });
    connect(m_trueColour, &QRadioButton::clicked, this, [this] { onColorModeClicked(true); });
    for (QRadioButton *r : {m_palette256, m_grayscale, m_mono})
        connect(r, &QRadioButton::clicked, this, [this] { onColorModeClicked(false); });
    connect(m_preview, &QToolButton::clicked, this, [this] { emit previewWanted(colorMode()); });
}

DisplayFrame::ColorMode DisplayPanel::colorMode() const
{
    if (m_palette256->isChecked())
        return DisplayFrame::ColorMode::Palette256;
    if (m_grayscale->isChecked())
        return DisplayFrame::ColorMode::Gray;
    if (m_mono->isChecked())
        return DisplayFrame::ColorMode::Mono;
    return DisplayFrame::ColorMode::True;
}

QPoint DisplayPanel::offset() const
{
    return m_sender->offset();
}

// ---------------------------------------------------------------------------------------------
// The link

void DisplayPanel::connectLink(const QString &port, const QString &baud)
{
    // Kept so onPortArrived can repeat this call with the same port and rate.
    m_port = port;
    m_baud = baud;
    watchPort(port);
    // Another port or rate than the link runs on: the running link goes down first, or it
    // would stay on the old port.
    if (m_link->Connected() && (m_link->ComPort() != port || m_link->BaudRate() != baud))
        m_link->SetConnected(false);
    m_link->SetLineEnd(QString());
    m_link->SetComPort(port);
    m_link->SetBaudRate(baud);
    m_link->SetActive(true);
    m_link->SetConnected(true);
}

void DisplayPanel::disconnectLink()
{
    m_link->SetConnected(false);
}

void DisplayPanel::sendPicture(const QImage &picture)
{
    m_sender->setMode(colorMode());
    m_sender->send(picture);
}

void DisplayPanel::watchPort(const QString &port)
{
    // A port typed as a path (the virtual display's link) counts as arriving when it appears.
    if (port == m_watchedPort)
        return;
    // The previous path is released before the new one is watched, so at most one path is watched
    // at a time; an empty port watches nothing.
    if (!m_watchedPort.isEmpty())
        m_portWatcher->unwatchPath(m_watchedPort);
    m_watchedPort = port;
    if (!port.isEmpty())
        m_portWatcher->watchPath(port);
}

void DisplayPanel::onPortArrived(const QString &port, int inout)
{
    // Reconnects only for inout 1 and only for the port last passed to connectLink; an empty port
    // never matches.
    if (inout == 1 && !m_port.isEmpty() && port == m_port)
        connectLink(m_port, m_baud);
}

void DisplayPanel::onConnected()
{
    m_connected->setVisible(true);
    m_disconnected->setVisible(false);
    setIndicatorTooltip(QStringLiteral("connected"));
    m_sender->forgetRefusal();
    // The controller needs a moment after the port opens: setup command after 1 s, picture after.
    m_setupAfterConnect->start();
    // At 100 ms the panel starts opening right after the connection.
    m_linkStateCheck->setInterval(100);
    m_linkStateCheck->start();
}

void DisplayPanel::onDisconnected()
{
    m_connected->setVisible(false);
    m_disconnected->setVisible(true);
    // An open failure's reason set by onLinkError stays in the tooltip instead of being replaced
    // by "not connected".
    if (!m_disconnected->toolTip().contains(QLatin1String("cannot be opened")))
        setIndicatorTooltip(QStringLiteral("not connected"));
    m_linkStateCheck->setInterval(2000);
    m_linkStateCheck->start();
}

void DisplayPanel::onLinkError(int code, const QString &description)
{
    Q_UNUSED(code);
    QString reason = description;
    // Drops the six-character prefix, so "err - access denied" becomes "access denied".
    if (reason.startsWith(QLatin1String("err - ")))
        reason = reason.mid(6);
    // An error on a link shown as connected reads "error: ..."; otherwise the port never opened,
    // so it reads "cannot be opened: ...", which onDisconnected then leaves in place.
    const QString state = m_link->Connected() && m_connected->isVisible()
                              ? QStringLiteral("error: ") + reason
                              : QStringLiteral("cannot be opened: ") + reason;
    setIndicatorTooltip(state);
    emit statusMessage(QStringLiteral("display port %1 %2").arg(m_link->ComPort(), state));
}

void DisplayPanel::setIndicatorTooltip(const QString &state)
{
    const QString port = m_link->ComPort();
    // Both labels carry the same text, so whichever is visible shows the state; with no port set
    // it reads "Display port (none): ...".
    const QString text = QStringLiteral("Display port %1: %2")
                             .arg(port.isEmpty() ? QStringLiteral("(none)") : port, state);
    m_connected->setToolTip(text);
    m_disconnected->setToolTip(text);
}

void DisplayPanel::slideStep()
{
    // The group slides into view while the link is up, out when it is down.
    if (!m_slidingPanel) {
        m_slide->stop();
        return;
    }
    const int h = m_slidingPanel->height();
    if (m_slideOpen) {
        // Grows by 3 while at or under 214, then clamps to 214 and stops: from 154 it passes 157
        // ... 211, 214, 217 and settles on 214.
        if (h <= OpenHeight) {
            m_slidingPanel->setFixedHeight(h + SlideStep);
        } else {
            m_slidingPanel->setFixedHeight(OpenHeight);
            m_slide->stop();
        }
    } else {
        // Shrinks by 3 while at or over 156, then stops without clamping: from 214 it passes 211
        // ... 157 and stops at 154.
        if (h >= ClosedHeight)
            m_slidingPanel->setFixedHeight(h - SlideStep);
        else
            m_slide->stop();
    }
}

// ---------------------------------------------------------------------------------------------
// Records and the selector

void DisplayPanel::loadRecords()
{
    SettingsStore store;
    m_records = DisplaysInfo::load(store);
    rebuildSelector(DisplayRecords::storedSelectorPosition(store));
    applySelection(PresetPicture::LoadAtStart);
}

void DisplayPanel::saveRecords(const DisplayRecords::SettingsRows &rows)
{
    m_records = DisplayRecords::fromSettingsRows(rows, m_records);
    // The records may have changed, the picture has not: Save never replaces the user's work.
    rebuildSelector(0);
    applySelection(PresetPicture::Keep);
    SettingsStore store;
    m_records.save(store);
}

DisplayRecords::SettingsRows DisplayPanel::settingsRows() const
{
    return DisplayRecords::toSettingsRows(m_records);
}

int DisplayPanel::selectorPosition() const
{
    return m_selector->currentIndex();
}

void DisplayPanel::rebuildSelector(int position)
{
    const QVector<DisplayRecords::SelectorItem> items = DisplayRecords::selectorItems(m_records);
    // Signals from the combo are held back while it is cleared and refilled, so no slot runs on a
    // half-built list.
    const QSignalBlocker block(m_selector);
    m_selector->clear();
    m_selectorRecords.clear();
    for (const auto &item : items) {
        m_selector->addItem(item.caption);
        m_selectorRecords.append(item.recordIndex);
    }
    m_selector->setCurrentIndex(DisplayRecords::selectorPositionFor(position, int(items.size())));
    // With no display marked connected there is nothing to choose; the list says why.
    m_selector->setPlaceholderText(items.isEmpty() ? QStringLiteral("no display") : QString());
    m_selector->setToolTip(items.isEmpty()
                               ? QStringLiteral(" No display is marked Connected in Settings ")
                               : QString());
}

const DisplayRecord *DisplayPanel::selectedDisplay() const
{
    const int position = m_selector->currentIndex();
    // Position -1 of an empty list, or any position beyond m_selectorRecords, gives null, and
    // sendSetup then sends nothing.
    if (position < 0 || position >= m_selectorRecords.size())
        return nullptr;
    return &m_records[m_selectorRecords[position]];
}

void DisplayPanel::applySelection(PresetPicture how)
{
    const DisplayRecords::Selection sel =
        DisplayRecords::selectionFor(m_records, m_selector->currentIndex());
    if (!sel.valid)
        return;
    // Moving the slider to a new value also runs onBrightnessMoved, which starts the brightness
    // timer and makes the next setup command use this value.
    m_brightness->setValue(sel.trackBarPosition);
    if (how == PresetPicture::Keep)
        return;
    QImage picture;
    if (!sel.presetFile.isEmpty()) {
        // Folder and file name are joined as they are, so m_presetFolder must end with its
        // separator. A failed load reports its message and leaves the picture as it was.
        const PictureFile::LoadResult preset =
            PictureFile::load(m_presetFolder + sel.presetFile, PictureFile::LoadOptions());
        if (!preset.ok()) {
            emit statusMessage(preset.message);
            return;
        }
        picture = preset.picture;
    } else {
        // Without a preset the picture is blank, of the record's size and in the host's blank
        // colour; a size that gives a null image emits nothing.
        picture = QImage(sel.blankSize, QImage::Format_RGB32);
        if (picture.isNull())
            return;
        picture.fill(Colors::toRgb(m_host.blankColor()));
    }
    emit presetChosen(picture, how);
    // The display follows with the brightness timer's setup command and redraw.
    m_brightnessDebounce->start();
}

void DisplayPanel::onSelectorActivated()
{
    // The extra start covers the paths where applySelection returns before starting the timer, so
    // a user's choice always ends in a setup attempt and a redraw request.
    applySelection(PresetPicture::LoadAsEdit);
    m_brightnessDebounce->start();
}

void DisplayPanel::sendSetup()
{
    const DisplayRecord *record = selectedDisplay();
    if (!record)
        return; // no display chosen: nothing to describe to the controller
    int brightness = record->max_bri;
    // The control's value wins for one command only: the flag is cleared here, so later commands
    // fall back to the record's max_bri unless the slider moves again.
    if (m_brightnessFromControl) {
        brightness = m_brightness->value();
        m_brightnessFromControl = false;
    }
    m_link->SendString(DisplaySetup::command(*record, brightness));
}

// ---------------------------------------------------------------------------------------------
// Brightness, offset, colour mode

void DisplayPanel::onBrightnessMoved()
{
    // Text and timer follow every move, so dragging sends a single setup command 250 ms after the
    // last movement.
    m_brightnessText->setText(DisplayRecords::brightnessText(m_brightness->value()));
    m_brightnessDebounce->start();
    m_brightnessFromControl = true;
}

void DisplayPanel::onBrightnessTyped()
{
    const DisplayRecords::BrightnessEntry entry =
        DisplayRecords::parseBrightness(m_brightnessText->text());
    // The slider is set before the text because its valueChanged may rewrite the field, and the
    // parsed fieldText must be what stays; the cleaned part is then selected for the next entry.
    m_brightness->setValue(entry.trackBarPosition);
    m_brightnessText->setText(entry.fieldText);
    m_brightnessText->setSelection(0, int(entry.cleaned.size()));
}

void DisplayPanel::onBrightnessSettled()
{
    // Back to 250 ms after the connection path's 50 ms; the setup command goes out before the
    // redraw request.
    m_brightnessDebounce->setInterval(250);
    sendSetup();
    emit redrawWanted();
}

void DisplayPanel::applyOffset()
{
    // Stopped here because focus-out calls this directly; a timer still running would redraw a
    // second time.
    m_offsetDebounce->stop();
    m_sender->setOffset(QPoint(m_offsetX->value(), m_offsetY->value()));
    emit redrawWanted();
}

void DisplayPanel::onColorModeClicked(bool trueColour)
{
    emit redrawWanted();
    if (!trueColour)
        emit previewWanted(colorMode());
}

QSpinBox *DisplayPanel::offsetBoxOf(QObject *watched) const
{
    // The spin edits' mouse events reach their inner text field.
    for (QSpinBox *box : {m_offsetX, m_offsetY}) {
        if (watched == box || (watched && watched->parent() == box))
            return box;
    }
    return nullptr;
}

bool DisplayPanel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == m_brightnessText) {
            // Return and Enter in the brightness field apply it and are consumed; other keys go on
            // to the field.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onBrightnessTyped();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (QSpinBox *box = offsetBoxOf(watched)) {
            // Double-click resets an offset to 0; the value change runs the offset timer like any
            // other edit.
            box->setValue(0);
            return true;
        }
        break;
    case QEvent::FocusOut:
        // Only X applies at once on losing focus; Y waits for its 70 ms timer.
        if (offsetBoxOf(watched) == m_offsetX)
            applyOffset();
        break;
    case QEvent::MouseButtonRelease:
        if (QSpinBox *box = offsetBoxOf(watched))
            box->selectAll();
        break;
    default:
        break;
    }
    return QGroupBox::eventFilter(watched, event);
}
