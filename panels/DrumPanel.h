#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/SoundChangeStamp.h"
#include "panels/ImportActivity.h"

#include <array>
#include <atomic>

class AmbrelProcessor;

// One General MIDI drum sound with a pad of its own.
struct DrumPadInfo
{
    int note;
    const char* name;
    const char* svgFile;
};

// The Drum page: twenty pads over the processor's zone list, one per drum note. A click auditions a
// pad, its level bar or the wheel sets its level, a right click empties it, and every note played
// from anywhere flashes its pad. Pad contents live in the processor, so every repaint shows the
// current kit.
class DrumPanel : public juce::Component, public juce::MidiKeyboardState::Listener, public juce::Timer
{
public:
    static constexpr int numPads = 20;
    static constexpr int padsPerRow = 5;
    static constexpr int flashTickMs = 33;

    explicit DrumPanel (AmbrelProcessor& processor);
    ~DrumPanel() override;

    std::function<void()> onPresetsChanged;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // May run on the audio thread: it only marks the pad, and the timer shows the flash.
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    // Picks up the pads hit since the last tick and fades the flashes.
    void timerCallback() override;

    static const std::array<DrumPadInfo, numPads>& getPads();
    static juce::String drumPadName (int note);
    static int padIndexOfNote (int note);

    juce::Rectangle<int> padBounds (int pad) const;
    juce::Rectangle<float> levelBarBounds (int pad) const;
    int padIndexAt (juce::Point<int> position) const;
    float getPadFlash (int pad) const { return padFlash[(size_t) pad]; }
    int getSelectedPad() const noexcept { return selectedPad; }
    juce::String getStatus() const { return statusLabel.getText(); }
    // The sound changed: a status that told of it before goes.
    void clearOutlivedStatus();

private:
    void setPadLevelFromX (int pad, int x);
    bool padIsLoaded (int pad) const;
    void emptyPad (int note);
    // Removes the zones at these indices (ascending), from the last one down so the others keep theirs.
    void removeZones (const std::vector<int>& indices);
    void setStatus (const juce::String& text);

    void importKit();
    // Runs the import on the worker; show tells what it made once it ended, while the panel is there.
    template <typename Import, typename Show>
    void startImport (std::unique_ptr<Import> import, const juce::String& what, Show show);
    void importLibrary();
    void loadSample();
    void clearKit();

    void paintPad (juce::Graphics& g, int pad);

    AmbrelProcessor& processor;

    juce::TextButton importKitButton { "Import Kit" };
    juce::TextButton importLibraryButton { "Import Library" };
    juce::TextButton loadSampleButton { "Load Sample" };
    juce::TextButton clearButton { "Clear" };
    juce::Label statusLabel;
    SoundChangeStamp statusStamp;
    std::unique_ptr<juce::FileChooser> chooser;
    ImportActivity importActivity;
    std::array<std::unique_ptr<juce::Drawable>, numPads> padIcons;
    std::array<float, numPads> padFlash {};
    // Set by note-ons on any thread, cleared by the timer on the message thread.
    std::array<std::atomic<bool>, numPads> padHit {};
    int selectedPad = 0;
    int auditionNote = -1;
    int dragPad = -1;
    juce::Rectangle<int> gridArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumPanel)
};
