/*
 * Builds the C Source dialog and routes its buttons. The true-colour button regenerates the editor
 * text straight from the document's picture, while the palette and grayscale buttons first reduce
 * a copy of it and show the reduced colours. The read-back button parses the editor text back into
 * the document's picture, and the copy and save buttons hand the text out. The shared
 * PictureDocument is changed only through setPicture: when the picture is converted to RGB32, and
 * when a read-back draws something. The rest of the application learns of changes through
 * redrawWanted, previewWanted and statusMessage.
 */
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

// autoDefault is off so that no button becomes the dialog's default, which Enter would otherwise
// press.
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
    // The destructor calls windowDestroyed on this object, so it must exist for the window's whole
    // life.
    windowSettings = new WindowSettings(this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_trueColorButton = button(this, "btnTrueColor", QStringLiteral("True color"));
    m_paletteButton = button(this, "btn256palette", QStringLiteral("256 palette"));
    m_grayscaleButton = button(this, "btnGrayscale", QStringLiteral("Grayscale"));
    // The caption's doubled ampersand shows as one "&".
    m_monoButton = button(this, "AdvGlowButton7", QStringLiteral("Mono B&&W"));
    m_monoButton->setStyleSheet(QStringLiteral("color: white; background: #505050;"));
    m_readBackButton =
        button(this, "btnReverseDrawPicture", QStringLiteral("Reverse draw picture"));
    m_saveAsButton = button(this, "AdvGlowButton2", QStringLiteral("Save as"));
    for (QPushButton *b : {m_trueColorButton, m_paletteButton, m_grayscaleButton, m_monoButton,
                           m_readBackButton, m_saveAsButton})
        top->addWidget(b);
    top->addStretch(1);
    layout->addLayout(top);

    auto *second = new QHBoxLayout;
    m_clearButton = button(this, "AdvGlowButton4", QStringLiteral("clear"));
    m_copyAllButton = button(this, "btnCopyAll", QStringLiteral("Copy all"));
    m_copyDataButton = button(this, "AdvGlowButton1", QStringLiteral("Copy only data"));
    for (QPushButton *b : {m_clearButton, m_copyAllButton, m_copyDataButton}) {
        b->setMaximumHeight(22);
        second->addWidget(b);
    }
    second->addStretch(1);
    layout->addLayout(second);

    m_editor = new CSourceEditor(this);
    m_editor->setObjectName(QStringLiteral("Memo1"));
    m_editor->setAccessibleName(QStringLiteral("C source"));
    // Stretch factor 1 gives the editor all the height the two button rows leave over.
    layout->addWidget(m_editor, 1);

    connect(m_trueColorButton, &QPushButton::clicked, this, &CSourceWindow::onTrueColorClicked);
    connect(m_paletteButton, &QPushButton::clicked, this, &CSourceWindow::onPaletteClicked);
    connect(m_grayscaleButton, &QPushButton::clicked, this, &CSourceWindow::onGrayscaleClicked);
    connect(m_monoButton, &QPushButton::clicked, this, &CSourceWindow::onMonoClicked);
    connect(m_readBackButton, &QPushButton::clicked, this, &CSourceWindow::onReadBackClicked);
    connect(m_saveAsButton, &QPushButton::clicked, this, &CSourceWindow::onSaveAsClicked);
    connect(m_copyAllButton, &QPushButton::clicked, this, &CSourceWindow::onCopyAllClicked);
    connect(m_copyDataButton, &QPushButton::clicked, this, &CSourceWindow::onCopyDataClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &CSourceWindow::onClearClicked);
    // Once the editor emits mouseEntered, the window is brought forward and the editor takes
    // focus, so typing reaches it without a click first.
    connect(m_editor, &CSourceEditor::mouseEntered, this, [this] {
        activateWindow();
        m_editor->setFocus();
    });

    // The window sees Escape before its controls, the editor included.
    m_editor->installEventFilter(this);
}

CSourceWindow::~CSourceWindow()
{
    // windowSettings is created in the constructor, so it is never null here.
    windowSettings->windowDestroyed();
}

QString CSourceWindow::textWithCrLf() const
{
    return CSourceGenerator::withCrLf(m_editor->toPlainText());
}

void CSourceWindow::showTrueColourSource()
{
    // The picture stays converted to 24 bits, as the text describes it.
    if (m_document.picture().format() != QImage::Format_RGB32)
        m_document.setPicture(m_document.picture().convertToFormat(QImage::Format_RGB32));
    m_editor->clear();
    // One pass straight to the editor's text; the line list is slow for large pictures.
    m_editor->setPlainText(CSourceGenerator::generateEditorText(
        m_document.picture(), CSourceGenerator::Mode::TrueColor,
        CSourceGenerator::arrayNameForFile(m_document.fileName())));
    showInFront();
}

// reduced arrives by value, so converting it here never touches the caller's image.
void CSourceWindow::showPaletteSource(QImage reduced)
{
    m_editor->clear();
    if (reduced.format() != QImage::Format_RGB32)
        reduced = reduced.convertToFormat(QImage::Format_RGB32);
    // The picture is already reduced: the palette form of exactly these colours.
    m_editor->addLines(CSourceGenerator::paletteLines(
        reduced, CSourceGenerator::arrayNameForFile(m_document.fileName())));
    showInFront();
}

void CSourceWindow::showInFront()
{
    show();
    raise();
    activateWindow();
}

void CSourceWindow::onTrueColorClicked()
{
    UiTools::BusyCursor busy;
    showTrueColourSource();
    emit redrawWanted();
}

// The document's picture is copied and the copy reduced, so the document keeps its colours and
// only the preview and the text show the reduction. reduce leaves the copy unchanged when it is
// null, already indexed, or mode is neither 1 nor 2.
void CSourceWindow::generateReduced(int mode)
{
    UiTools::BusyCursor busy;
    QImage working = m_document.picture();
    ColorReduction::reduce(working, mode);
    // The preview is requested before the text is generated, so the view shows the reduction while
    // the palette lines are built.
    emit previewWanted(mode);
    showPaletteSource(working);
}

void CSourceWindow::onPaletteClicked()
{
    generateReduced(1);
}

void CSourceWindow::onGrayscaleClicked()
{
    generateReduced(2);
}

void CSourceWindow::onMonoClicked()
{
    UiTools::showInfo(QStringLiteral("Not available now"), UiTools::TitleInfo, this);
}

// The reader is chosen the same way CSourceReader::read chooses it: any declared palette bytes
// select the palette reader.
void CSourceWindow::onReadBackClicked()
{
    const QString text = m_editor->toPlainText();
    CSourceReader::ReadResult result;
    {
        UiTools::BusyCursor busy;
        result = CSourceReader::paletteByteCount(text) != 0
                     ? CSourceReader::drawFromPaletteText(text)
                     : CSourceReader::drawFromTrueColorText(text);
        // A result with a null picture leaves the source image as it was, as ReadResult requires.
        if (result.drawn())
            m_document.setPicture(result.picture);
        // redrawWanted is emitted even when nothing was drawn.
        emit redrawWanted();
    }
    // Nothing is drawn from text without a usable resolution line; say why rather than
    // leaving the user to guess.
    if (!result.message.isEmpty())
        emit statusMessage(result.message);
}

void CSourceWindow::onSaveAsClicked()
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
    // Only a name without a suffix gets ".h": "logo" becomes "logo.h", while "logo.txt" stays as
    // it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".h");
    // The folder is remembered with a trailing separator, and before the write, so it is kept even
    // if writing fails.
    windowSettings->save(SettingsKeys::SaveCSourceFolder,
                         QDir::toNativeSeparators(QFileInfo(name).absolutePath()) +
                             QDir::separator());

    QSaveFile file(name);
    const QByteArray bytes = CSourceGenerator::savedText(m_editor->toPlainText());
    // The checks short-circuit, so commit runs only after every byte was written. Until commit,
    // QSaveFile writes to a temporary file, so a failed save leaves any earlier file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        UiTools::showError(QStringLiteral("Cannot write \"%1\": %2.")
                               .arg(QDir::toNativeSeparators(name), file.errorString()),
                           UiTools::TitleError, this);
    }
}

void CSourceWindow::onCopyAllClicked()
{
    // The clipboard gets the text with every line ended by CR LF.
    QGuiApplication::clipboard()->setText(textWithCrLf());
}

void CSourceWindow::onCopyDataClicked()
{
    const QString data = CSourceGenerator::onlyDataText(m_editor->toPlainText());
    // Without an array in the text there is nothing worth copying; the clipboard keeps its text.
    if (data.isEmpty()) {
        QApplication::beep();
        return;
    }
    QGuiApplication::clipboard()->setText(data);
}

void CSourceWindow::onClearClicked()
{
    m_editor->clear();
}

bool CSourceWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on the editor, and returning true consumes Escape so the editor
    // never receives it. Other events go on to QDialog::eventFilter.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
