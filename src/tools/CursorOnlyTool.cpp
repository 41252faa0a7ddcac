/*
 * Registers six placeholder tools with the dispatcher, one for each pointer tool kind in a static
 * table, each built from that kind's cursor file and hint; the tools accept no gestures.
 */
#include "tools/CursorOnlyTool.h"

#include "tools/ToolDispatcher.h"

#include <memory>

void CursorOnlyTool::addPointerTools(ToolDispatcher &dispatcher)
{
    struct Look {
        TTool kind;
        const char *cursorFile;
        const char *hint;
    };
    static const Look looks[] = {
        {t_pen, "PEN1_ok.cur", "LMB=Draw  Pen  color"},
        {t_bucket, "bucket.cur", "Bucket"},
        {t_text, "text1.cur", "Add TEXT"},
        {t_select, "select.cur", "SELECTION Tool"},
        {t_gradient, "gradient.cur", "Gradient Tool"},
        {t_line, "CrossNew.cur", "Draw Line"},
    };
    for (const Look &look : looks)
        dispatcher.addTool(look.kind,
                           std::make_unique<CursorOnlyTool>(QLatin1String(look.cursorFile),
                                                            QLatin1String(look.hint)));
}
