#include "csource/CSourceWindow.h"

#include "app/DialogProvider.h"
#include "app/SettingsKeys.h"
#include "app/UiTools.h"
#include "app/WindowSettings.h"
#include "csource/CSourceEditor.h"
#include "csource/CSourceGenerator.h"
#include "csource/CSourceReader.h"
#include "csource/ColorReduction.h"
#include "picture/PictureDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

CSourceWindow::CSourceWindow(PictureDocument &document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("frmCsource"));
    setWindowTitle(QStringLiteral("C Source"));
    resize(648, 415);
    // 660 x 450 with the frame.
    setMinimumSize(648, 415);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#frmCsource { background: #E9E9E9; }"));
    windowSettings = new WindowSettings(this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    btnTrueColor = button(this, "btnTrueColor", QStringLiteral("True color"));
    btn256palette = button(this, "btn256palette", QStringLiteral("256 palette"));
    btnGrayscale = button(this, "btnGrayscale", QStringLiteral("Grayscale"));
    // The caption's doubled ampersand shows as one "&".
    AdvGlowButton7 = button(this, "AdvGlowButton7", QStringLiteral("Mono B&&W"));
    AdvGlowButton7->setStyleSheet(QStringLiteral("color: white; background: #505050;"));
    btnReverseDrawPicture =
        button(this, "btnReverseDrawPicture", QStringLiteral("Reverse draw picture"));
    AdvGlowButton2 = button(this, "AdvGlowButton2", QStringLiteral("Save as"));
    for (QPushButton *b : {btnTrueColor, btn256palette, btnGrayscale, AdvGlowButton7,
                           btnReverseDrawPicture, AdvGlowButton2})
        top->addWidget(b);
    top->addStretch(1);
    layout->addLayout(top);

    auto *second = new QHBoxLayout;
    AdvGlowButton4 = button(this, "AdvGlowButton4", QStringLiteral("clear"));
    btnCopyAll = button(this, "btnCopyAll", QStringLiteral("Copy all"));
    AdvGlowButton1 = button(this, "AdvGlowButton1", QStringLiteral("Copy only data"));
    for (QPushButton *b : {AdvGlowButton4, btnCopyAll, AdvGlowButton1}) {
        b->setMaximumHeight(22);
        second->addWidget(b);
    }
    second->addStretch(1);
    layout->addLayout(second);

    Memo1 = new CSourceEditor(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1, 1);

    connect(btnTrueColor, &QPushButton::clicked, this, &CSourceWindow::btnTrueColorClick);
    connect(btn256palette, &QPushButton::clicked, this, &CSourceWindow::btn256paletteClick);
    connect(btnGrayscale, &QPushButton::clicked, this, &CSourceWindow::btnGrayscaleClick);
    connect(AdvGlowButton7, &QPushButton::clicked, this, &CSourceWindow::AdvGlowButton7Click);
    connect(btnReverseDrawPicture, &QPushButton::clicked, this,
            &CSourceWindow::btnReverseDrawPictureClick);
    connect(AdvGlowButton2, &QPushButton::clicked, this, &CSourceWindow::AdvGlowButton2Click);
    connect(btnCopyAll, &QPushButton::clicked, this, &CSourceWindow::btnCopyAllClick);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &CSourceWindow::AdvGlowButton1Click);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &CSourceWindow::AdvGlowButton4Click);
    connect(Memo1, &CSourceEditor::mouseEntered, this, [this] {
        activateWindow();
        Memo1->setFocus();
    });

    // The window sees Escape before its controls, the editor included.
    Memo1->installEventFilter(this);
}

CSourceWindow::~CSourceWindow()
{
    windowSettings->windowDestroyed();
}

QString CSourceWindow::textWithCrLf() const
{
    return CSourceGenerator::withCrLf(Memo1->toPlainText());
}

void CSourceWindow::showTrueColourSource()
{
    // The picture stays converted to 24 bits, as the text describes it.
    if (m_document.picture().format() != QImage::Format_RGB32)
        m_document.setPicture(m_document.picture().convertToFormat(QImage::Format_RGB32));
    Memo1->clear();
    // One pass straight to the editor's text; the line list is slow for large pictures.
    Memo1->setPlainText(CSourceGenerator::generateEditorText(
        m_document.picture(), CSourceGenerator::Mode::TrueColor,
        CSourceGenerator::arrayNameForFile(m_document.fileName())));
    showInFront();
}

void CSourceWindow::showPaletteSource(QImage reduced)
{
    Memo1->clear();
    if (reduced.format() != QImage::Format_RGB32)
        reduced = reduced.convertToFormat(QImage::Format_RGB32);
    // The picture is already reduced: the palette form of exactly these colours.
    Memo1->addLines(CSourceGenerator::paletteLines(
        reduced, CSourceGenerator::arrayNameForFile(m_document.fileName())));
    showInFront();
}

void CSourceWindow::showInFront()
{
    show();
    raise();
    activateWindow();
}

void CSourceWindow::btnTrueColorClick()
{
    UiTools::BusyCursor busy;
    showTrueColourSource();
    emit redrawWanted();
}

void CSourceWindow::generateReduced(int mode)
{
    UiTools::BusyCursor busy;
    QImage working = m_document.picture();
    ColorReduction::reduce(working, mode);
    emit previewWanted(mode);
    showPaletteSource(working);
}

void CSourceWindow::btn256paletteClick()
{
    generateReduced(1);
}

void CSourceWindow::btnGrayscaleClick()
{
    generateReduced(2);
}

void CSourceWindow::AdvGlowButton7Click()
{
    UiTools::showInfo(QStringLiteral("Not available now"), UiTools::TitleInfo, this);
}

void CSourceWindow::btnReverseDrawPictureClick()
{
    const QString text = Memo1->toPlainText();
    CSourceReader::ReadResult result;
    {
        UiTools::BusyCursor busy;
        result = CSourceReader::paletteByteCount(text) != 0
                     ? CSourceReader::drawFromPaletteText(text)
                     : CSourceReader::drawFromTrueColorText(text);
        if (result.drawn())
            m_document.setPicture(result.picture);
        emit redrawWanted();
    }
    // Nothing is drawn from text without a usable resolution line; say why rather than
    // leaving the user to guess.
    if (!result.message.isEmpty())
        emit statusMessage(result.message);
}

void CSourceWindow::AdvGlowButton2Click()
{
    FileDialogRequest request;
    request.caption = QStringLiteral("Save C source");
    request.folder = windowSettings->read(SettingsKeys::SaveCSourceFolder, QDir::homePath());
    request.fileName = QStringLiteral("c_source.h");
    request.filters = {QStringLiteral("(C header files *.h) (*.h)")};
    const FileDialogAnswer answer = DialogProvider::current().saveFile(this, request);
    if (!answer.accepted())
        return;
    QString name = answer.path;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".h");
    windowSettings->save(SettingsKeys::SaveCSourceFolder,
                         QDir::toNativeSeparators(QFileInfo(name).absolutePath()) +
                             QDir::separator());

    QSaveFile file(name);
    const QByteArray bytes = CSourceGenerator::savedText(Memo1->toPlainText());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        UiTools::showError(QStringLiteral("Cannot write \"%1\": %2.")
                               .arg(QDir::toNativeSeparators(name), file.errorString()),
                           UiTools::TitleError, this);
    }
}

void CSourceWindow::btnCopyAllClick()
{
    QGuiApplication::clipboard()->setText(textWithCrLf());
}

void CSourceWindow::AdvGlowButton1Click()
{
    const QString data = CSourceGenerator::onlyDataText(Memo1->toPlainText());
    // Without an array in the text there is nothing worth copying; the clipboard keeps its text.
    if (data.isEmpty()) {
        QApplication::beep();
        return;
    }
    QGuiApplication::clipboard()->setText(data);
}

void CSourceWindow::AdvGlowButton4Click()
{
    Memo1->clear();
}

bool CSourceWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
