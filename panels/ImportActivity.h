#pragma once

#include "content/ContentImports.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// A panel's side of the imports that run on the worker: it starts them, keeps its import buttons
// disabled while any import runs (whichever panel started it), and counts what its own import has read
// on its status line. The outcome reaches the panel only while the panel is there.
class ImportActivity
{
public:
    ImportActivity (ContentImports& imports, std::vector<juce::Button*> importButtons);

    // Starts the import, named on the status line by what; show tells the panel what it made. Returns what
    // the status line says now: that another import runs, or how far this one has come.
    template <typename Import, typename Panel, typename Show>
    std::optional<juce::String> start (Panel& panel, std::unique_ptr<Import> import, const juce::String& what, Show show)
    {
        const juce::Component::SafePointer<Panel> safe (&panel);
        // The activity is the panel's: alive while the panel is.
        const auto started = imports.start<Import> (std::move (import), [this, safe, show = std::move (show)] (Import& ended) {
            if (auto* shownOn = safe.getComponent())
            {
                title.clear();
                shownText.clear();
                show (*shownOn, ended);
            }
        });
        if (! started)
            return juce::String (busyText);
        title = what;
        return follow();
    }

    // At each tick of the panel: its status line's text while its import runs, when that changed.
    std::optional<juce::String> follow();

    static constexpr const char* busyText = "Another import is under way";

private:
    juce::String progressText (const ContentImport& running) const;

    ContentImports& imports;
    std::vector<juce::Button*> buttons;
    bool buttonsDisabled = false;
    juce::String title, shownText;
};
