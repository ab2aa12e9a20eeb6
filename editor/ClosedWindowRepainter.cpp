#include "editor/ClosedWindowRepainter.h"

#include <algorithm>

namespace
{
    constexpr int checkIntervalMs = 50;
}

ClosedWindowRepainter::ClosedWindowRepainter (juce::Component& editorToRepaint) : editor (editorToRepaint)
{
    startTimer (checkIntervalMs);
}

ClosedWindowRepainter::~ClosedWindowRepainter()
{
    stopTimer();
}

std::vector<ClosedWindowRepainter::ShownWindow> ClosedWindowRepainter::windowsOverEditor() const
{
    std::vector<ShownWindow> windows;
    auto& desktop = juce::Desktop::getInstance();
    auto* editorWindow = editor.getTopLevelComponent();
    // Visible rather than showing: whether a window is minimised is a round trip to the window system,
    // and every editor a host opens would ask it of every window twenty times a second.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != editorWindow && window->isVisible())
            windows.push_back ({ window, window->getScreenBounds() });
    return windows;
}

void ClosedWindowRepainter::timerCallback()
{
    auto now = windowsOverEditor();
    for (const auto& before : shown)
    {
        const auto stillThere = std::any_of (now.begin(), now.end(), [&before] (const ShownWindow& window) {
            return window.window == before.window && window.screenBounds == before.screenBounds;
        });
        if (! stillThere && editor.isShowing())
            editor.repaint (editor.getLocalArea (nullptr, before.screenBounds));
    }
    shown = std::move (now);
}
