#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ApiKeyDialog.h"
#include "editor/PrimaryClickButton.h"
#include "editor/SoundChangeStamp.h"
#include "presets/AIPresetGenerator.h"

#include <functional>

// The AI strip at the bottom right of the editor: the prompt, the "AI Generate" button and the
// status line under them. It opens the key dialog when the user asks for a request without a stored
// key; a request that ends for want of a key, or with the key refused, says so and offers the
// "Change key..." button: an outcome arrives while the user may be typing elsewhere, and a dialog
// opening then would take those keys for the key. The controls
// are children of the owner (the editor), which may move the status line elsewhere. The strip lives
// exactly as long as its owner, so the owner's safe pointer also tells whether the strip is still
// there when a dialog closes. The generator outlives editors: the strip follows its requests, those
// an editor closed before started included, for as long as the strip exists; a strip made after an
// outcome landed shows it while it stands, and the description is the generator's, kept between editors.
class AIStrip : private AIPresetGenerator::Listener
{
public:
    static constexpr juce::uint32 successColour = 0xff88bb66;
    static constexpr juce::uint32 failureColour = 0xffbb6644;

    // soundChanges counts the instrument's sound changes: an outcome goes once the sound changed after it.
    AIStrip (juce::Component& owner, AIPresetGenerator& generator, SoundChangeStamp::Count soundChanges);
    ~AIStrip() override;

    // The bounds of the bottom row, shared by every mode.
    void layOut();

    // The button's click and the prompt's Return key: starts a request unless the prompt is blank
    // or one is open; asks for a key first when none is stored.
    void triggerAIGenerate();

    // The outcome of a request: the button back, the message in the status line, the key button
    // on a missing or refused key.
    void handleAIResult (bool success, const juce::String& message);

    // The key dialog; its outcome shows in the status line while the strip exists.
    void showApiKeyDialog();

    // The Sampler page's zone summary, in the line's own colour; an outcome shown less than
    // outcomeHoldMs before nowMs (the millisecond counter) stays instead, so it can be read.
    void showSummary (const juce::String& summary, juce::uint32 nowMs);
    // A failure of an action beside the strip, shown as an outcome.
    void showFailure (const juce::String& text);
    // An action beside the strip succeeded: the outcome shown before no longer stands.
    void clearOutcome();
    // Leaving the Sampler page takes its summary away; an outcome stays.
    void clearSummary();
    // The sound changed: an outcome shown before no longer tells of it.
    void clearOutlivedOutcome();
    static constexpr juce::uint32 outcomeHoldMs = 5000;

    // After a success, once the parameters are applied: the mode may have changed.
    std::function<void()> onPresetGenerated;

    juce::TextEditor promptEditor;
    PrimaryClickButton aiGenerateButton;
    juce::Label statusLabel;
    juce::HyperlinkButton changeKeyButton;

private:
    void aiRequestStarted() override;
    void aiRequestEnded (bool success, const juce::String& message) override { handleAIResult (success, message); }
    void showWaiting();
    void showKeySaving (const ApiKeyDialog::Outcome& outcome);
    void showStandingOutcome();
    void showOutcomeColoured (bool success, const juce::String& message);
    // Another text replaces the request's outcome, which then stands no more.
    void showOutcome (const juce::String& text);
    void showLine (const juce::String& text);
    // Whatever else the line says, the key button goes with the outcome that offered it.
    void setLineText (const juce::String& text);

    juce::Component& owner;
    AIPresetGenerator& generator;
    SoundChangeStamp outcomeStamp;
    juce::uint32 outcomeShownAtMs = 0;
    bool outcomeShown = false;
    bool summaryShown = false;

    JUCE_DECLARE_NON_COPYABLE (AIStrip)
};
