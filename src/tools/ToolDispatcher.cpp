/*
 * Keeps tools by kind and gesture rules in the order they were added. press() picks the tool for a
 * gesture, move() and release() send to it, and release() ends the gesture. Tools for kinds are
 * owned in m_tools, and rules' own tools in m_ruleTools.
 */
#include "tools/ToolDispatcher.h"

#include "picture/PictureDocument.h"

ToolDispatcher::ToolDispatcher(PictureDocument &document, QObject *parent)
    : QObject(parent), m_document(document)
{}

ToolDispatcher::~ToolDispatcher() = default;

void ToolDispatcher::addTool(TTool kind, std::unique_ptr<CanvasTool> tool)
{
    // A second tool for the same kind replaces the first one.
    m_tools[kind] = std::move(tool);
}

void ToolDispatcher::addGestureRule(std::function<bool(const CanvasEvent &)> matches, TTool kind)
{
    // The tool for kind is looked up at each press, so a tool added after the rule is still found.
    m_rules.push_back({std::move(matches), kind, nullptr});
}

void ToolDispatcher::addGestureRule(std::function<bool(const CanvasEvent &)> matches,
                                    std::unique_ptr<CanvasTool> tool)
{
    // The rule keeps a raw pointer while ownership moves to m_ruleTools; moving the unique_ptr
    // leaves the object where it is.
    m_rules.push_back({std::move(matches), t_none, tool.get()});
    m_ruleTools.push_back(std::move(tool));
}

void ToolDispatcher::setCurrent(TTool kind)
{
    // No signal is emitted when the kind is unchanged.
    if (kind == m_current)
        return;
    m_current = kind;
    emit currentChanged(kind);
}

CanvasTool *ToolDispatcher::tool(TTool kind) const
{
    const auto it = m_tools.find(kind);
    return it == m_tools.end() ? nullptr : it->second.get();
}

CanvasTool *ToolDispatcher::currentTool() const
{
    return tool(m_current);
}

bool ToolDispatcher::press(const CanvasEvent &event)
{
    m_gesture = nullptr;
    for (const Rule &rule : m_rules) {
        if (rule.matches(event)) {
            // A rule whose kind has no tool yields nullptr, and the press then falls back to the
            // current tool.
            m_gesture = rule.tool ? rule.tool : tool(rule.kind);
            break;
        }
    }
    if (!m_gesture)
        m_gesture = currentTool();
    // m_gesture stays set even when the tool declines the press, so later moves still go to that
    // tool until release.
    return m_gesture && m_gesture->press(m_document, event);
}

bool ToolDispatcher::move(const CanvasEvent &event)
{
    // Without a gesture the pointer only hovers: the current tool may still show something.
    CanvasTool *target = m_gesture ? m_gesture : currentTool();
    return target && target->move(m_document, event);
}

bool ToolDispatcher::release(const CanvasEvent &event)
{
    CanvasTool *target = m_gesture;
    // The gesture is cleared before the tool is called, so the next move is back to hovering.
    m_gesture = nullptr;
    return target && target->release(m_document, event);
}
