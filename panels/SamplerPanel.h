#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/SoundChangeStamp.h"
#include "panels/ImportActivity.h"
#include "engine/sampler/SampleZone.h"

#include <atomic>

class AmbrelProcessor;

// The Sampler page's zone editor: the processor's zones in a list, the selected zone's root, key and
// velocity ranges, the velocity layers of the note last played, and the sample imports.
//
// Zone edits made while a slider is being dragged reach the processor when the drag ends: every
// change of the zone list reloads the samples, which a drag would otherwise do on every step.
class SamplerPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::MidiKeyboardState::Listener,
                     public juce::Timer
{
public:
    static constexpr int notePickupMs = 33;

    explicit SamplerPanel (AmbrelProcessor& processor);
    ~SamplerPanel() override;

    std::function<void()> onPresetsChanged;
    std::function<void()> onGetSounds;

    // Shows the processor's current zones again.
    void refreshZoneList();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // May run on the audio thread: it only records the note, and the timer acts on it.
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    // Acts on the last note played since the previous tick, and hands over an edit whose drag ended
    // without telling the slider's listeners.
    void timerCallback() override;

    int getSelectedZone() const noexcept { return selectedZone; }
    int getCurrentNote() const noexcept { return currentNote; }
    juce::Rectangle<int> getVelocityArea() const noexcept { return velocityArea; }
    juce::String getMessage() const { return messageLabel.getText(); }
    // The sound changed: a message that told of it before goes.
    void clearOutlivedMessage();
    juce::String getRowText (int row) const;

private:
    void configIntSlider (juce::Slider& slider, juce::Label& label, const juce::String& caption, int minimum,
                          int maximum, bool showNoteNames);
    void applyZoneEdit();
    void commitZoneEdit();
    void showSelectedZone();
    void setZoneEditorEnabled (bool enabled);
    void showPlayedNote (int note);
    int zoneCount() const;
    // The zone as the panel shows it: an edit not yet handed to the processor wins.
    SampleZone shownZone (int index) const;

    void importFolder();
    // Runs the import on the worker; show tells what it made once it ended, while the panel is there.
    template <typename Import, typename Show>
    void startImport (std::unique_ptr<Import> import, const juce::String& what, Show show);
    void importLibrary();
    void loadSample();
    void loadSfz();
    juce::String sfzLoadMessage (const juce::File& file, int regions) const;
    // A message tells of the sound as it is when shown.
    void showMessage (const juce::String& text);
    void clearAll();
    void removeSelectedZone();

    AmbrelProcessor& processor;
    juce::TextButton importFolderButton { "Import Folder" };
    juce::TextButton importLibraryButton { "Import Library" };
    juce::TextButton loadSampleButton { "Load Sample" };
    juce::TextButton loadSfzButton { "Load SFZ" };
    juce::TextButton getSoundsButton { "Get Sounds" };
    juce::TextButton clearAllButton { "Clear All" };
    juce::Label messageLabel;
    SoundChangeStamp messageStamp;
    juce::ListBox zoneList;
    juce::Label detailLabel;
    juce::Slider rootSlider, loKeySlider, hiKeySlider, loVelSlider, hiVelSlider;
    juce::Label rootLabel, loKeyLabel, hiKeyLabel, loVelLabel, hiVelLabel;
    juce::TextButton removeButton { "Remove" };
    std::unique_ptr<juce::FileChooser> chooser;
    ImportActivity importActivity;
    int selectedZone = -1;
    int currentNote = 60;
    juce::Rectangle<int> velocityArea;

    // Written by note-ons on any thread, taken by the timer on the message thread; -1 for none.
    std::atomic<int> playedNote { -1 };

    bool zoneDragActive = false;
    bool hasPendingEdit = false;
    int pendingEditIndex = -1;
    SampleZone pendingEdit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerPanel)
};
