/*
 * Reports, for one panel, the state of the import running on the worker. The panel polls follow()
 * on each tick; it flips the panel's import buttons only when the busy state changes, and returns
 * status text only when that text differs from what was last shown.
 */
#include "panels/ImportActivity.h"

ImportActivity::ImportActivity (ContentImports& importsToFollow, std::vector<juce::Button*> importButtons)
    : imports (importsToFollow), buttons (std::move (importButtons))
{
}

std::optional<juce::String> ImportActivity::follow()
{
    const auto* running = imports.getRunning();
    if (const auto busy = running != nullptr; busy != buttonsDisabled)
    {
        buttonsDisabled = busy;
        for (auto* button : buttons)
            button->setEnabled (! busy);
    }

    // An empty title means the running import is another panel's, so this panel shows no progress
    // for it.
    if (running == nullptr || title.isEmpty())
    {
        title.clear();
        shownText.clear();
        return {};
    }
    auto text = progressText (*running);
    if (text == shownText)
        return {};
    shownText = text;
    return text;
}

juce::String ImportActivity::progressText (const ContentImport& running) const
{
    const auto total = running.getFilesTotal();
    auto text = "Importing " + title + juce::String::fromUTF8 ("\xe2\x80\xa6");
    if (total > 0)
        text << " " << running.getFilesDone() << " of " << total;
    return text;
}
