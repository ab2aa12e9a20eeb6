#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The one way the editor and its panels ask the user for a file or folder. The chooser replaces the
// one the caller held before and runs asynchronously; the callback gets the chosen file, or a
// default juce::File when the user cancels.
//
// Tests install an answerer: while one exists, no dialog opens and the answerer's file is handed to
// the callback at once, so every chooser action can be driven without a window manager.
class FileChooserLauncher
{
public:
    using ResultCallback = std::function<void (const juce::File&)>;

    static void launch (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title,
                        const juce::String& filePatterns, int flags, ResultCallback onResult);

    // Answers every chooser launched during its life with the file its function returns (which sees
    // the chooser's title and flags); a default juce::File stands for "cancelled".
    class ScopedAnswer
    {
    public:
        using Answerer = std::function<juce::File (const juce::String& title, int flags)>;

        explicit ScopedAnswer (Answerer answerer);
        ~ScopedAnswer();

        ScopedAnswer (const ScopedAnswer&) = delete;
        ScopedAnswer& operator= (const ScopedAnswer&) = delete;

    private:
        Answerer previous;
    };

    static constexpr int openFolder = juce::FileBrowserComponent::openMode
                                      | juce::FileBrowserComponent::canSelectDirectories;
    static constexpr int openFile = juce::FileBrowserComponent::openMode
                                    | juce::FileBrowserComponent::canSelectFiles;
};
