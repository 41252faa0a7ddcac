#include "tools/ColourControls.h"

#include "app/CommandButtons.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QFrame *swatch(QWidget *parent, const char *name, const QString &hint)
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

QLabel *glyph(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(18, 24);
    return l;
}

} // namespace

ColourControls::ColourControls(const CommandTable &commands, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColourControls"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    m_penSwatch = swatch(this, "pnlPenColor", QStringLiteral(" PEN  Color - picker "));
    m_backSwatch = swatch(this, "pnlBackColor", QStringLiteral(" BACK Color - picker "));
    m_penText = new QLineEdit(this);
    m_penText->setObjectName(QStringLiteral("edPenColor"));
    m_penText->setToolTip(QStringLiteral(" Text Pen color picker "));
    m_penText->setFixedWidth(54);
    m_penText->setText(QStringLiteral("FFFFFF"));
    row->addWidget(m_penSwatch);
    row->addWidget(m_backSwatch);
    row->addWidget(m_penText);
    row->addWidget(CommandButtons::make(this, commands, QStringLiteral("penPipette")));
    row->addWidget(glyph(this, "Image3", QStringLiteral("\u21C4"),
                         QStringLiteral(" Switch Pen and Back colors   (X) ")));
    row->addWidget(glyph(this, "Image4", QStringLiteral("\u25A3"),
                         QStringLiteral(" Default Pen and Back colors   (D) ")));
    row->addWidget(glyph(this, "Image5", QStringLiteral("\u25A1"),
                         QStringLiteral(" Default Pen and Back colors   (D) ")));

    auto *transparency = new QGroupBox(QStringLiteral(" Transparency "), this);
    transparency->setObjectName(QStringLiteral("GroupBox1"));
    auto *t = new QHBoxLayout(transparency);
    t->setContentsMargins(4, 0, 4, 2);
    m_transparentOn = new QCheckBox(QStringLiteral("On"), transparency);
    m_transparentOn->setObjectName(QStringLiteral("cbxTransparent"));
    m_transparentSwatch = swatch(transparency, "pnlTransparentColor",
                                 QStringLiteral(" Transparent color picker    LMB  or (T) "));
    m_transparentSwatch->setFixedSize(18, 18);
    QToolButton *pipette =
        CommandButtons::make(transparency, commands, QStringLiteral("transparentPipette"));
    pipette->setMinimumSize(22, 22);
    m_transparentMode = new QComboBox(transparency);
    m_transparentMode->setObjectName(QStringLiteral("cbTransparentMode"));
    m_transparentMode->addItems({QStringLiteral("Auto"), QStringLiteral("Fixed")});
    m_transparentMode->setFocusPolicy(Qt::NoFocus);
    t->addWidget(m_transparentOn);
    t->addWidget(m_transparentSwatch);
    t->addWidget(pipette);
    t->addWidget(m_transparentMode);
    row->addWidget(transparency);

    auto *picture = new QGroupBox(QStringLiteral(" Picture "), this);
    picture->setObjectName(QStringLiteral("GroupBox2"));
    auto *p = new QHBoxLayout(picture);
    p->setContentsMargins(4, 0, 4, 2);
    p->setSpacing(0);
    m_roll = new QCheckBox(QStringLiteral("Roll / Move"), picture);
    m_roll->setObjectName(QStringLiteral("cbxRoll"));
    m_roll->setChecked(true);
    p->addWidget(m_roll);
    for (const char *id : {"rollLeft", "rollRight", "rollUp", "rollDown"}) {
        QToolButton *b = CommandButtons::make(picture, commands, QLatin1String(id));
        b->setMinimumSize(22, 22);
        p->addWidget(b);
    }
    row->addWidget(picture, 1);

    paintSwatch(m_penSwatch, m_pen);
    paintSwatch(m_backSwatch, m_back);
    paintSwatch(m_transparentSwatch, m_transparent);
}

void ColourControls::paintSwatch(QFrame *swatch, ColorRef colour)
{
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, Colors::toQColor(colour));
    swatch->setPalette(pal);
    swatch->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #808080; }")
                              .arg(swatch->objectName(), Colors::toQColor(colour).name()));
}

void ColourControls::setPenColor(ColorRef colour)
{
    m_pen = colour & 0xFFFFFF;
    paintSwatch(m_penSwatch, m_pen);
    m_penText->setText(Colors::toQColor(m_pen).name().mid(1).toUpper());
}

void ColourControls::setBackColor(ColorRef colour)
{
    m_back = colour & 0xFFFFFF;
    paintSwatch(m_backSwatch, m_back);
}

bool ColourControls::transparentOn() const
{
    return m_transparentOn->isChecked();
}

void ColourControls::setTransparentOn(bool on)
{
    m_transparentOn->setChecked(on);
}

Transparency::Mode ColourControls::transparentMode() const
{
    return m_transparentMode->currentIndex() == 1 ? Transparency::Mode::Fixed
                                                  : Transparency::Mode::Auto;
}

void ColourControls::setTransparentMode(Transparency::Mode mode)
{
    m_transparentMode->setCurrentIndex(mode == Transparency::Mode::Fixed ? 1 : 0);
}

void ColourControls::setTransparentColor(ColorRef colour)
{
    m_transparent = colour & 0xFFFFFF;
    paintSwatch(m_transparentSwatch, m_transparent);
}

bool ColourControls::roll() const
{
    return m_roll->isChecked();
}

void ColourControls::setRoll(bool on)
{
    m_roll->setChecked(on);
}

void ColourControls::loadColours(const SettingsStore &store)
{
    setPenColor(ColorRef(store.readInt(SettingsKeys::PenColor, 0xFFFFFF)));
    setBackColor(ColorRef(store.readInt(SettingsKeys::BackColor, 0)));
    m_transparentOn->setChecked(store.readBool(SettingsKeys::Transparent, false));
    m_roll->setChecked(store.readBool(SettingsKeys::Roll, true));
}

void ColourControls::loadTransparency(const SettingsStore &store)
{
    const int mode = store.readInt(SettingsKeys::TransparentMode, 0);
    setTransparentMode(mode == 1 ? Transparency::Mode::Fixed : Transparency::Mode::Auto);
    setTransparentColor(ColorRef(store.readInt(SettingsKeys::TransparentColor, 0)));
}

void ColourControls::save(SettingsStore &store) const
{
    store.saveInt(SettingsKeys::PenColor, int(m_pen));
    store.saveInt(SettingsKeys::BackColor, int(m_back));
    store.saveInt(SettingsKeys::TransparentMode, m_transparentMode->currentIndex());
    store.saveBool(SettingsKeys::Transparent, m_transparentOn->isChecked());
    store.saveInt(SettingsKeys::TransparentColor, int(m_transparent));
    store.saveBool(SettingsKeys::Roll, m_roll->isChecked());
}
