#pragma once

#include "tools/CanvasTool.h"

class ToolDispatcher;

// A tool that so far only shows its cursor and hint over the view; its gestures are not taken
// (the drawing tools are built on the same interface).
class CursorOnlyTool : public CanvasTool
{
public:
    CursorOnlyTool(QString cursorFile, QString hint)
        : m_cursorFile(std::move(cursorFile)), m_hint(std::move(hint))
    {}
    QString cursorFile() const override { return m_cursorFile; }
    QString hint() const override { return m_hint; }
    bool press(PictureDocument &, const CanvasEvent &) override { return false; }
    bool move(PictureDocument &, const CanvasEvent &) override { return false; }
    bool release(PictureDocument &, const CanvasEvent &) override { return false; }

    // One for each pointer tool, with its cursor file and hint.
    static void addPointerTools(ToolDispatcher &dispatcher);

private:
    QString m_cursorFile;
    QString m_hint;
};
