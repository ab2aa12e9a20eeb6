/*
 * Opens file choosers for callers or, while a ScopedAnswer lives, answers them at once through the
 * installed answerer. ScopedAnswers nest, each putting back the answerer it replaced when it is
 * destroyed.
 */
#include "editor/FileChooserLauncher.h"

namespace
{
    // Touched on the message thread only, like the choosers themselves.
    FileChooserLauncher::ScopedAnswer::Answerer& installedAnswerer()
    {
        static FileChooserLauncher::ScopedAnswer::Answerer answerer;
        return answerer;
    }
}

void FileChooserLauncher::launch (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title,
                                  const juce::String& filePatterns, int flags, ResultCallback onResult)
{
    // Made even when an answerer replies, so the holder always ends up with a fresh chooser in
    // place of the previous one.
    holder = std::make_unique<juce::FileChooser> (title, juce::File(), filePatterns);

    if (const auto& answerer = installedAnswerer())
    {
        onResult (answerer (title, flags));
        return;
    }

    holder->launchAsync (flags, [callback = std::move (onResult)] (const juce::FileChooser& chooser) {
        callback (chooser.getResult());
    });
}

FileChooserLauncher::ScopedAnswer::ScopedAnswer (Answerer answerer)
    : previous (std::exchange (installedAnswerer(), std::move (answerer)))
{
}

FileChooserLauncher::ScopedAnswer::~ScopedAnswer()
{
    installedAnswerer() = std::move (previous);
}
