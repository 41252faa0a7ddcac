#pragma once

#include "tools/TextRender.h"

#include <QColor>
#include <QDialog>
#include <QImage>

class ImageControl;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class WindowSettings;

// The "Add TEXT" window: renders one line of text in a chosen font, size, style and colour into
// a small bitmap, shows it and, on OK, puts it on the clipboard for placing on the picture.
class AddTextWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AddTextWindow(QWidget *parent = nullptr);
    ~AddTextWindow() override;

    // What the controls ask for; the font is the combo box's text, so a typed name counts.
    TextStyle textStyle() const;
    QString text() const;
    // Whether placing the text keeps the picture's pixels between the glyphs.
    bool transparentText() const;
    QColor fontColor() const { return m_fontColor; }

    // The last rendering, as the preview shows it and OK put it on the clipboard.
    QImage renderedText() const;
    // Renders the current text over background (the picture under where it is dropped); with
    // Transparent on, background's pixels stay where no glyph falls. The result also becomes
    // the preview and renderedText().
    QImage renderTextOver(const QImage &background);

    // Pixels per inch the sizes in points are converted with: the window's screen's.
    qreal fontResolution() const;

    void done(int result) override;

    WindowSettings *windowSettings = nullptr;

public slots:
    // Renders the current settings into the preview.
    void renderPreview();
    // Selects all of the text field and gives it the focus, so typing replaces the old text.
    void selectText();
    void onOkClicked();
    void onCancelClicked();
    void onFontColorClicked();

signals:
    // A text for the editor's status panel, which returns to its normal text by itself.
    void statusMessage(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFontList();
    void loadSettings();
    void saveSettings();
    void paintFontColorSwatch();
    // Esc and ENTER, seen before the control with the focus gets them.
    bool handleWindowKey(QKeyEvent *event);

    QColor m_fontColor = Qt::black;
    QLabel *m_textLabel = nullptr;
    QLineEdit *m_textField = nullptr;
    QLabel *m_attributesLabel = nullptr;
    QLabel *m_fontLabel = nullptr;
    QComboBox *m_fontBox = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QSpinBox *m_sizeBox = nullptr;
    QCheckBox *m_boldBox = nullptr;
    QCheckBox *m_italicBox = nullptr;
    QCheckBox *m_antialiasBox = nullptr;
    QCheckBox *m_transparentBox = nullptr;
    QLabel *m_fontColorLabel = nullptr;
    QFrame *m_fontColorSwatch = nullptr;
    QLabel *m_previewLabel = nullptr;
    QScrollArea *m_previewScroll = nullptr;
    ImageControl *m_preview = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QLabel *m_decoration = nullptr;
};
