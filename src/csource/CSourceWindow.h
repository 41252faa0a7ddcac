#pragma once

#include <QDialog>
#include <QImage>

class CSourceEditor;
class PictureDocument;
class QPushButton;
class WindowSettings;

// The "C Source" window: the picture as a PROGMEM C array, regenerated in a colour mode, copied,
// saved as a header, edited, and read back into the picture.
class CSourceWindow : public QDialog
{
    Q_OBJECT
public:
    CSourceWindow(PictureDocument &document, QWidget *parent = nullptr);
    ~CSourceWindow() override;

    WindowSettings *windowSettings = nullptr;
    // The text editor ("Memo1").
    CSourceEditor *editor() const { return m_editor; }

    // The picture's true-colour source (the picture is converted to 24 bits), shown in front.
    void showTrueColourSource();
    // The palette source of a picture reduced to at most 256 colours, shown in front.
    void showPaletteSource(QImage reduced);

    // The editor's whole text as copied and saved: every line followed by CR LF.
    QString textWithCrLf() const;

private slots:
    void onTrueColorClicked();
    void onPaletteClicked();
    void onGrayscaleClicked();
    void onMonoClicked();
    void onReadBackClicked();
    void onSaveAsClicked();
    void onCopyAllClicked();
    void onCopyDataClicked();
    void onClearClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The picture changed (converted or read back): the view and display follow.
    void redrawWanted();
    // The picture reduced with mode (1 8-bit, 2 gray) is to be previewed on the view.
    void previewWanted(int mode);
    void statusMessage(const QString &text);

private:
    void generateReduced(int mode);
    void showInFront();
    PictureDocument &m_document;
    QPushButton *m_trueColorButton = nullptr;
    QPushButton *m_paletteButton = nullptr;
    QPushButton *m_grayscaleButton = nullptr;
    QPushButton *m_monoButton = nullptr;
    QPushButton *m_readBackButton = nullptr;
    QPushButton *m_saveAsButton = nullptr;
    QPushButton *m_copyAllButton = nullptr;
    QPushButton *m_copyDataButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    CSourceEditor *m_editor = nullptr;
};
