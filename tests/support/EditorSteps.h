#pragma once

#include "app/MainWindow.h"
#include "picture/ColorRef.h"

#include <QImage>

// Shows a blank picture of the given size and colour, as the New picture command leaves it:
// no file name, nothing to save, the way back in the history kept.
inline void showBlankPicture(MainWindow *window, int width, int height, ColorRef colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Colors::toRgb(colour));
    PictureDocument &document = window->document();
    document.setPicture(picture);
    document.setFileName(QString());
    document.markUnmodified();
    window->refreshView();
}
