#pragma once

#include "tools/CanvasTool.h"
#include "tools/TTool.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class PictureDocument;

// Hands the magnified view's pointer events to the tool that takes them: first the gesture
// rules (a modifier or button that selects another tool for one gesture, first match wins),
// then the current tool. It owns the tools and knows which one is current.
class ToolDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit ToolDispatcher(PictureDocument &document, QObject *parent = nullptr);
    ~ToolDispatcher() override;

    void addTool(TTool kind, std::unique_ptr<CanvasTool> tool);
    // A rule that gives one gesture to another tool (ALT+left for the selection, say). Rules are
    // tried in the order they were added; the first that matches the press takes the gesture.
    void addGestureRule(std::function<bool(const CanvasEvent &)> matches, TTool kind);
    // A rule that gives the gesture to a tool of its own, which is never the current tool (the
    // floating paste, say).
    void addGestureRule(std::function<bool(const CanvasEvent &)> matches,
                        std::unique_ptr<CanvasTool> tool);

    TTool current() const { return m_current; }
    void setCurrent(TTool kind);
    // The current tool; nullptr for t_none or a kind without a tool.
    CanvasTool *currentTool() const;
    CanvasTool *tool(TTool kind) const;

    // Each returns true when a tool used the event. A gesture (press to release) stays with the
    // tool that took its press.
    bool press(const CanvasEvent &event);
    bool move(const CanvasEvent &event);
    bool release(const CanvasEvent &event);

signals:
    // The current tool changed: its cursor and hint are to be shown.
    void currentChanged(TTool kind);

private:
    struct Rule {
        std::function<bool(const CanvasEvent &)> matches;
        TTool kind;
        CanvasTool *tool = nullptr; // a rule's own tool, else the tool of kind
    };
    std::vector<std::unique_ptr<CanvasTool>> m_ruleTools;

    PictureDocument &m_document;
    std::map<TTool, std::unique_ptr<CanvasTool>> m_tools;
    std::vector<Rule> m_rules;
    TTool m_current = t_none;
    CanvasTool *m_gesture = nullptr;
};
