#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/common/EngineTypes.h"
#include "presets/GeneratorOptions.h"

#include <atomic>
#include <functional>
#include <vector>

class PresetManager;

// The preset bar's dialogs: save, favourite, delete, the Manage menu with rename, group delete and
// bulk clearing, and the generator's options. Each dialog lives until its completion has run; a
// completion that arrives after the editor closed does nothing.
class PresetDialogs
{
public:
    // What the dialogs need from the editor around them.
    struct Hooks
    {
        std::function<juce::String()> selectedName;
        std::function<void()> presetsChanged;
        std::function<void()> zonesChanged;
        std::function<void()> drumKitsChanged;
        // Runs a generator run; the editor shows its progress.
        std::function<void (const GeneratorOptions&)> generate;
    };

    PresetDialogs (juce::Component& editor, PresetManager& presets, std::atomic<bool>& resetRequested, Hooks hooks);
    ~PresetDialogs();

    void showSavePresetDialog();
    void toggleFavourite();
    void confirmDeletePreset();
    void showManageMenu (juce::Component& manageButton);
    void showEditPresetDialog();
    void confirmDeleteGroup();
    void confirmClearSamplePresets();
    void confirmClearDrumKitPresets();
    void showGeneratorDialog();

    // The Manage menu for the library as it stands, and the action of one of its results.
    juce::PopupMenu buildManageMenu() const;
    void runManageItem (int result);

    // The generator's options as the dialog's fields give them; the seed is left to the caller.
    static GeneratorOptions readGeneratorOptions (juce::AlertWindow& window);
    static int parseCount (const juce::String& text);
    // Whether the text asks for more than parseCount gives.
    static bool asksAboveMaxCount (const juce::String& text);
    static float sliderValue (int selectedIndex);
    // The leading integer, read without overflowing: a number too long for an int is maxCount + 1
    // (its negative when negative) rather than whatever it would wrap to.
    static int leadingCount (const juce::String& text);
    // The questions before presets leave the list: how many, and the folder they are moved to.
    static juce::String replaceQuestion (const juce::String& type, int count, int ownKits, const juce::File& replacedFolder);
    static juce::String clearQuestion (int count, const juce::String& what, const juce::File& replacedFolder,
                                       const juce::String& kept);
    // What a delete or clear of count presets says when failed of them could not be deleted or moved
    // (done: "deleted", "moved into ..."), naming the first one's reason.
    static juce::String failureReport (int count, int failed, const juce::String& firstFailed, const juce::String& done,
                                       const juce::String& reason);

    // A message with one OK button over the editor.
    void tell (const juce::String& title, const juce::String& message);

    // The group that "Delete this whole group" names for a preset, and the presets it deletes.
    struct GroupVictims
    {
        juce::String group;
        juce::StringArray victims;
    };
    static GroupVictims groupVictims (const juce::StringArray& names, const juce::String& selected);

    // Mixes the high-resolution clock into a random number, so that two runs differ.
    static int freshSeed();

    static constexpr int maxCount = 1000;

private:
    using Completion = std::function<void (int)>;

    void applySavePresetDialog (const juce::String& typedName);
    // Back to the save dialog with the reason when the save failed; the current preset as it was before.
    void showOutcomeOfSave (const juce::String& name, const juce::Result& saved);
    // Asks before an action puts another preset of that name into the Replaced folder.
    void askBeforeReplacing (const juce::String& name, std::function<void()> replace);
    void showSaveDialogWith (const juce::String& name, const juce::String& problem);
    void showEditDialogWith (const juce::String& oldName, const juce::String& group, const juce::String& title,
                             const juce::String& problem);
    void applyEditPresetDialog (const juce::String& oldName, const juce::String& group, const juce::String& title);
    void applyGeneratorDialog (const GeneratorOptions& options);
    void deleteAll (const juce::StringArray& victims, const juce::String& title);
    void moveAllAside (const juce::StringArray& victims, const juce::String& title);
    // Runs the action on every preset and tells, under the title, how many failed and why.
    void applyToEach (const juce::StringArray& victims, const juce::String& title, const juce::String& done,
                      const std::function<juce::Result (const juce::String&)>& action);
    juce::StringArray unprotectedPresetsOfMode (EngineMode mode) const;

    // Shows a text dialog modally with the keys going to the typed field, its text selected; the
    // completion gets the window and runs only while the editor exists.
    void showTextDialog (std::shared_ptr<juce::AlertWindow> window, const juce::String& typedField,
                         std::function<void (juce::AlertWindow&, int)> completion);
    // An OK/Cancel box whose first button, clicked, runs the action while the editor exists; Return keeps.
    void confirm (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                  const juce::String& okText, bool associated, std::function<void()> action);

    juce::Component::SafePointer<juce::Component> editor;
    // Open dialogs drawn in the editor's look: they give it back before the editor, which owns it, goes.
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> styledWindows;
    PresetManager& presets;
    std::atomic<bool>& resetRequested;
    Hooks hooks;
};
