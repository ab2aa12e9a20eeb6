/*
 * Runs the AI strip's prompt, button and status line, and keeps the line's two kinds of text
 * apart: outcomes (of a request, the key dialog, or an action beside the strip) and the Sampler
 * page's zone summary. Every outcome goes through showLine, which records its time and the current
 * sound-change count. showSummary gives way to an outcome younger than outcomeHoldMs, and
 * clearOutlivedOutcome drops one once the sound has changed after it. showOutcome, clearOutcome
 * and showSummary tell the generator to forget its outcome, so a strip made later will not show it
 * again. Request start and end arrive as generator listener callbacks.
 */
#include "editor/AIStrip.h"

#include "presets/AIReplyParser.h"
#include "presets/ApiKeyFile.h"

namespace
{
    constexpr const char* generateCaption = "AI Generate";
    constexpr const char* generatingCaption = "Generating...";
    constexpr const char* keySaved = "API key saved";
    constexpr const char* keyNotSaved = "API key not saved: ";
    constexpr const char* keyRefused = "The API key was refused";
    constexpr const char* keyMissing = "No API key is stored";

    constexpr juce::uint32 hintColour = 0xff665544;
    constexpr juce::uint32 promptBackgroundColour = 0xff1a1410;
    constexpr juce::uint32 promptTextColour = 0xffd0b880;
    constexpr juce::uint32 promptOutlineColour = 0xff3a2a1a;
    constexpr juce::uint32 promptFocusedOutlineColour = 0xff5a4a2a;
    constexpr juce::uint32 buttonColour = 0xff3a2510;
    constexpr juce::uint32 statusColour = 0xff998866;
    constexpr float promptFontHeight = 13.0f;
    constexpr float statusFontHeight = 11.0f;

    const juce::Rectangle<int> promptBounds { 972, 832, 180, 28 };
    const juce::Rectangle<int> buttonBounds { 1158, 832, 90, 28 };
    const juce::Rectangle<int> statusBounds { 972, 862, 288, 14 };
    // Under "AI Generate", right of the short texts that offer it.
    const juce::Rectangle<int> changeKeyBounds { 1158, 862, 90, 14 };

    // What the status line says of an outcome, and whether the user is to be offered the key dialog.
    struct OutcomeLine
    {
        juce::String text;
        bool offersKey;
    };

    // Two exact messages map to fixed texts that offer the key button; any other message is shown
    // as it is, without the button.
    OutcomeLine outcomeLine (const juce::String& message)
    {
        if (message == AIReplyParser::invalidApiKey)
            return { keyRefused, true };
        if (message == AIPresetGenerator::noKey)
            return { keyMissing, true };
        return { message, false };
    }
}

AIStrip::AIStrip (juce::Component& ownerComponent, AIPresetGenerator& generatorToUse, SoundChangeStamp::Count soundChanges)
    : owner (ownerComponent), generator (generatorToUse), outcomeStamp (std::move (soundChanges))
{
    promptEditor.setMultiLine (false);
    promptEditor.setReturnKeyStartsNewLine (false);
    promptEditor.setTextToShowWhenEmpty ("Describe a sound... e.g. \"warm analog pad with slow attack\"",
                                         juce::Colour (hintColour));
    promptEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (promptBackgroundColour));
    promptEditor.setColour (juce::TextEditor::textColourId, juce::Colour (promptTextColour));
    promptEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (promptOutlineColour));
    promptEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (promptFocusedOutlineColour));
    promptEditor.setFont (juce::Font (promptFontHeight));
    promptEditor.onReturnKey = [this] { triggerAIGenerate(); };
    // The prompt starts from the generator's draft, and every edit is written back there, so the
    // text outlives this strip and its editor. setText with false sends no change notification, so
    // the draft is not written back to itself.
    promptEditor.setText (generator.draftDescription, false);
    promptEditor.onTextChange = [this] { generator.draftDescription = promptEditor.getText(); };

    aiGenerateButton.setButtonText (generateCaption);
    aiGenerateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
    aiGenerateButton.onClick = [this] { triggerAIGenerate(); };

    statusLabel.setFont (juce::Font (statusFontHeight));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (statusColour));

    // A link in the status line's own size: it reads as part of the outcome it belongs to.
    changeKeyButton.setButtonText (juce::CharPointer_UTF8 ("Change key\xe2\x80\xa6"));
    changeKeyButton.setFont (juce::Font (statusFontHeight), false, juce::Justification::centredRight);
    changeKeyButton.setColour (juce::HyperlinkButton::textColourId, juce::Colour (promptTextColour));
    changeKeyButton.onClick = [this] { showApiKeyDialog(); };

    owner.addAndMakeVisible (promptEditor);
    owner.addAndMakeVisible (aiGenerateButton);
    owner.addAndMakeVisible (statusLabel);
    // Added hidden: only an outcome that offers the key shows it.
    owner.addChildComponent (changeKeyButton);

    // The strip becomes a listener first and only then decides what to show. A request still
    // running shows the waiting button; otherwise an outcome the generator still holds is shown.
    generator.addListener (*this);
    if (generator.isBusy())
        showWaiting();
    else
        showStandingOutcome();
}

AIStrip::~AIStrip()
{
    generator.removeListener (*this);
}

void AIStrip::layOut()
{
    promptEditor.setBounds (promptBounds);
    aiGenerateButton.setBounds (buttonBounds);
    statusLabel.setBounds (statusBounds);
    changeKeyButton.setBounds (changeKeyBounds);
}

void AIStrip::triggerAIGenerate()
{
    const auto prompt = promptEditor.getText().trim();
    // A blank prompt, or a click while a request runs, does nothing.
    if (prompt.isEmpty() || generator.isBusy())
        return;

    // Without a stored key the dialog opens instead of a request; the prompt stays as typed, so
    // the next click can send it.
    if (ApiKeyFile::loadApiKey().isEmpty())
    {
        showApiKeyDialog();
        return;
    }

    // Whichever strip exists when the request starts and ends shows it, as a listener of the generator.
    generator.generate (prompt, nullptr);
}

void AIStrip::aiRequestStarted()
{
    showWaiting();
    // The previous line is cleared with the request's start; setLineText also hides the key
    // button.
    setLineText ({});
}

void AIStrip::showWaiting()
{
    aiGenerateButton.setButtonText (generatingCaption);
    aiGenerateButton.setEnabled (false);
}

void AIStrip::handleAIResult (bool success, const juce::String& message)
{
    aiGenerateButton.setButtonText (generateCaption);
    aiGenerateButton.setEnabled (true);

    // The outcome is shown without being forgotten: it stays with the generator, so a strip made
    // after this one can still show it.
    showOutcomeColoured (success, message);

    if (success && onPresetGenerated != nullptr)
        onPresetGenerated();
}

void AIStrip::showApiKeyDialog()
{
    // The dialog may outlive the strip. The callback uses this only after the owner's safe pointer
    // is checked, and the owner lives exactly as long as the strip.
    ApiKeyDialog::show ([safeOwner = juce::Component::SafePointer<juce::Component> (&owner), this] (const ApiKeyDialog::Outcome& outcome) {
        if (safeOwner != nullptr)
            showKeySaving (outcome);
    });
}

void AIStrip::showKeySaving (const ApiKeyDialog::Outcome& outcome)
{
    // An outcome with no value leaves the line as it is.
    if (! outcome.has_value())
        return;
    if (outcome->wasOk())
        showOutcome (keySaved);
    else
        showFailure (keyNotSaved + outcome->getErrorMessage());
}

void AIStrip::showStandingOutcome()
{
    const auto& standing = generator.getStandingOutcome();
    if (! standing.has_value())
        return;
    // A preset loaded, or the host's state restored, while no editor was open is the next action.
    if (standing->soundChanges != outcomeStamp.now())
    {
        // The outcome is from before a sound change, so it is dropped for good rather than shown.
        generator.forgetOutcome();
        return;
    }
    showOutcomeColoured (standing->outcome.success, standing->outcome.message);
}

void AIStrip::showFailure (const juce::String& text)
{
    // The failure colour is set before the text. showOutcome then forgets the generator's own
    // outcome, which this text replaces.
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (failureColour));
    showOutcome (text);
}

void AIStrip::clearOutcome()
{
    // With no outcome shown this does nothing, so a summary stays and the generator's outcome is
    // left alone.
    if (! outcomeShown)
        return;
    generator.forgetOutcome();
    outcomeShown = false;
    setLineText ({});
}

void AIStrip::clearOutlivedOutcome()
{
    // The stamp taken when the outcome was shown reports whether the sound has changed since.
    if (outcomeStamp.outlived())
        clearOutcome();
}

void AIStrip::showOutcomeColoured (bool success, const juce::String& message)
{
    const auto line = outcomeLine (message);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (success ? successColour : failureColour));
    showLine (line.text);
    // Set after showLine, because setLineText hides the key button first.
    changeKeyButton.setVisible (line.offersKey);
}

void AIStrip::showOutcome (const juce::String& text)
{
    generator.forgetOutcome();
    showLine (text);
}

void AIStrip::showLine (const juce::String& text)
{
    setLineText (text);
    // Records the sound-change count and the time for clearOutlivedOutcome and showSummary, and
    // marks the line as an outcome rather than a summary.
    outcomeStamp.take();
    outcomeShownAtMs = juce::Time::getMillisecondCounter();
    outcomeShown = true;
    summaryShown = false;
}

void AIStrip::setLineText (const juce::String& text)
{
    changeKeyButton.setVisible (false);
    statusLabel.setText (text, juce::dontSendNotification);
}

void AIStrip::showSummary (const juce::String& summary, juce::uint32 nowMs)
{
    // Unsigned subtraction stays right across a wrap of the millisecond counter. With the outcome
    // shown at 1000 and now at 3000, 2000 < 5000, so the outcome stays and the summary waits for a
    // later tick.
    if (outcomeShown && nowMs - outcomeShownAtMs < outcomeHoldMs)
        return;
    if (outcomeShown)
        generator.forgetOutcome();
    outcomeShown = false;
    summaryShown = true;
    // A summary is always drawn in the neutral status colour, whatever colour the outcome before
    // it had.
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (statusColour));
    setLineText (summary);
}

void AIStrip::clearSummary()
{
    if (! summaryShown)
        return;
    summaryShown = false;
    setLineText ({});
}
