#pragma once

#include <QWidget>

class ImageControl;
class QLabel;
class QScrollArea;
class MainWindow;
class WindowSettings;

// The floating "SRC IMAGE" window: holds the picture itself (imgSource) and shows it at 1:1
// with its resolution and byte count; dragged by its inside, shown and hidden with Q.
class SourceImageWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SourceImageWindow(MainWindow *form1);
    ~SourceImageWindow() override;

    void setSizeTexts(const QString &resText, const QString &bytesText);

    WindowSettings *windowSettings = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    ImageControl *imgSource = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutContent();
    MainWindow *m_form1 = nullptr;
    QWidget *m_content = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
