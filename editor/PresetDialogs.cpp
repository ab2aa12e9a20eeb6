/*
 * Runs the preset library's dialogs for the editor: save, rename or move to a group, favourite,
 * delete, clear sample presets or drum kits, and the generator's options. The dialogs are
 * asynchronous, and the callbacks written here hold the editor as a safe pointer and do nothing
 * once it is gone. Text dialogs take the editor's look and colours, and they are tracked so the
 * destructor can detach that look. A refused name, or a failed save or rename, reopens the same
 * dialog with the typed text and the reason. Bulk actions try every preset and report the first
 * failure along with a count.
 */
#include "editor/PresetDialogs.h"
#include "editor/PresetMenu.h"
#include "editor/FocusWhenShown.h"
#include "engine/common/EngineTypes.h"
#include "panels/ConfirmationBox.h"
#include "presets/PresetGenerator.h"
#include "presets/PresetManager.h"

namespace
{
    // Joins a group and a title into one preset name; titleOf and applyEditPresetDialog both rely
    // on this text.
    constexpr const char* groupSeparator = " - ";

    constexpr juce::uint32 dialogBackground = 0xff1a1410, dialogText = 0xffd0b880, dialogOutline = 0xffd4a555;
    constexpr juce::uint32 fieldBackground = 0xff120e0a, fieldOutline = 0xff3a2a1a, fieldFocusedOutline = 0xff5a4a2a;

    // The first item, "All", is the default. The chosen item's text becomes the options' type, and
    // replaceQuestion checks that text for a leading "Drum".
    const juce::StringArray typeChoices { "All",   "Lead", "Pad",  "Strings", "Organ", "Bass", "Keys",  "Pluck", "Guitar",
                                          "Piano", "Stab", "Bell", "Arp",     "Brass", "Atmos", "Texture", "Drum" };
    const juce::StringArray genreChoices { "Rock", "Pop",  "Rap",   "Trap",       "Jazz",  "Classical",
                                           "Funk", "House", "Techno", "Electronic", "Latin", "Metal" };

    // The three-choice combos of the generator dialog and the option each one sets.
    struct SliderField
    {
        const char* key;
        const char* label;
        juce::StringArray choices;
        // A pointer to the float member this combo sets, so readGeneratorOptions fills every
        // option in a single loop over the table.
        float GeneratorOptions::*option;
    };

    const SliderField sliderFields[] {
        { "bright", "Brightness:", { "Dark", "Balanced", "Bright" }, &GeneratorOptions::brightness },
        { "detune", "Detune:", { "Tight", "Subtle", "Wide" }, &GeneratorOptions::detune },
        { "width", "Width (unison/stereo):", { "Narrow", "Medium", "Wide" }, &GeneratorOptions::width },
        { "fx", "Space (reverb/delay):", { "Dry", "Balanced", "Lush" }, &GeneratorOptions::space },
        { "move", "Movement (LFO/vibrato):", { "Static", "Subtle", "Lively" }, &GeneratorOptions::movement },
        { "char", "Character (saturation):", { "Clean", "Warm", "Driven" }, &GeneratorOptions::character },
        { "punch", "Punch (attack):", { "Soft", "Medium", "Snappy" }, &GeneratorOptions::punch },
    };

    // The value each combo index stands for; sliderValue clamps the index, so index 1, the
    // default, gives 0.5.
    constexpr float sliderValues[] { 0.15f, 0.5f, 0.85f };

    void addCombo (juce::AlertWindow& window, const juce::String& key, const juce::StringArray& items, int selectedIndex,
                   const juce::String& label)
    {
        window.addComboBox (key, items, label);
        // No notification is sent, so setting the default runs no combo listener.
        window.getComboBoxComponent (key)->setSelectedItemIndex (selectedIndex, juce::dontSendNotification);
    }

    juce::String groupOf (const juce::String& name)
    {
        return PresetMenu::groupOf (name);
    }

    juce::String titleOf (const juce::String& name)
    {
        const auto group = groupOf (name);
        // With no group, the name is its own title. Otherwise the group and the separator are cut
        // from the front: if the group of "Bass - Deep" is "Bass", the title is "Deep".
        return group.isEmpty() ? name : name.substring (group.length() + juce::String (groupSeparator).length());
    }

    std::shared_ptr<juce::AlertWindow> makeWindow (const juce::String& title, const juce::String& message)
    {
        // Shared, so that the modal callback in showTextDialog can own the window and keep it
        // alive until the callback runs.
        return std::make_shared<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    }

    juce::String couldNotSave (const juce::String& name, const juce::Result& failure)
    {
        return "Could not save " + name + ": " + failure.getErrorMessage();
    }

    void addButtons (juce::AlertWindow& window, const juce::String& okText)
    {
        // Result 1 is the confirming button and 0 is Cancel; each completion in this file treats
        // only 1 as acceptance.
        window.addButton (okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    juce::String replaceExistingQuestion (const juce::String& name)
    {
        return "A preset named " + name + " exists. Replace it?";
    }

    // The framework sets the buttons at 95% of the window's height, which in a window of many fields
    // lands them on the last field: the window grows and the buttons go below the fields.
    void placeButtonsBelowFields (juce::AlertWindow& window)
    {
        constexpr int gap = 16;
        int fieldsBottom = 0;
        std::vector<juce::Component*> buttons;
        for (auto* child : window.getChildren())
        {
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                buttons.push_back (child);
            else if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
                fieldsBottom = juce::jmax (fieldsBottom, child->getBottom());
        }
        if (buttons.empty())
            return;

        // The buttons only ever move down. If they already sit at least a gap below the last
        // field, nothing changes.
        const int buttonsTop = juce::jmax (fieldsBottom + gap, buttons.front()->getY());
        if (buttonsTop == buttons.front()->getY())
            return;
        // The window keeps its centre and its width, and its height becomes the buttons' new top
        // plus their height plus a gap: fields ending at 300 give a top of 316 and a height of 316
        // plus the button height plus 16.
        window.setBounds (window.getBounds().withSizeKeepingCentre (window.getWidth(),
                                                                    buttonsTop + buttons.front()->getHeight() + gap));
        for (auto* button : buttons)
            button->setTopLeftPosition (button->getX(), buttonsTop);
    }

    // The window and its fields in the instrument's colours rather than the framework's blue-grey; the
    // look and feel they take from the editor draws the combos and buttons.
    void colourLikeTheEditor (juce::AlertWindow& window)
    {
        window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (dialogBackground));
        window.setColour (juce::AlertWindow::textColourId, juce::Colour (dialogText));
        window.setColour (juce::AlertWindow::outlineColourId, juce::Colour (dialogOutline));
        for (auto* child : window.getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            {
                field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldBackground));
                field->setColour (juce::TextEditor::textColourId, juce::Colour (dialogText));
                field->setColour (juce::TextEditor::outlineColourId, juce::Colour (fieldOutline));
                field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (fieldFocusedOutline));
            }
    }
}

PresetDialogs::~PresetDialogs()
{
    // Windows already deleted read as null and are skipped; any window still open stops using the
    // editor's look and feel.
    for (auto& window : styledWindows)
        if (window != nullptr)
            window->setLookAndFeel (nullptr);
}

PresetDialogs::PresetDialogs (juce::Component& editorToUse, PresetManager& library, std::atomic<bool>& reset, Hooks hooksToUse)
    : editor (&editorToUse), presets (library), resetRequested (reset), hooks (std::move (hooksToUse))
{
}

void PresetDialogs::showTextDialog (std::shared_ptr<juce::AlertWindow> window, const juce::String& typedField,
                                    std::function<void (juce::AlertWindow&, int)> completion)
{
    // The raw pointer is taken before the shared pointer is moved into the callback below.
    auto* shown = window.get();
    if (editor != nullptr)
    {
        shown->setLookAndFeel (&editor->getLookAndFeel());
        colourLikeTheEditor (*shown);
        // Entries for windows that are already gone are dropped before the new one is added.
        styledWindows.erase (std::remove_if (styledWindows.begin(), styledWindows.end(),
                                             [] (const auto& open) { return open == nullptr; }),
                             styledWindows.end());
        styledWindows.emplace_back (shown);
    }
    // Runs after every field has been added, because it measures them.
    placeButtonsBelowFields (*shown);
    shown->enterModalState (true, juce::ModalCallbackFunction::create (
        [owner = editor, window = std::move (window), completion = std::move (completion)] (int result) {
            if (owner != nullptr)
                completion (*window, result);
        }), false);
    // typedField must name a text editor that was added to this window.
    FocusWhenShown::giveTo (*shown->getTextEditor (typedField));
}

void PresetDialogs::confirm (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                             const juce::String& okText, bool associated, std::function<void()> action)
{
    // An unassociated box is opened with no component; in this file only the generator's replace
    // question does that.
    auto box = ConfirmationBox::defaultCancelBox (associated ? editor.getComponent() : nullptr, icon, title, message, okText);
    ConfirmationBox::open (std::move (box), juce::ModalCallbackFunction::create (
        [owner = editor, action = std::move (action)] (int result) {
            // The action runs only for the confirming button, result 1, and only while the editor
            // still exists.
            if (owner != nullptr && result == 1)
                action();
        }));
}

void PresetDialogs::showSavePresetDialog()
{
    // The dialog starts with the current preset's name as its text.
    showSaveDialogWith (presets.currentPresetName.get(), {});
}

void PresetDialogs::showSaveDialogWith (const juce::String& name, const juce::String& problem)
{
    auto window = makeWindow ("Save Preset", "Enter preset name:");
    window->addTextEditor ("name", name, "Preset Name:");
    if (problem.isNotEmpty())
        window->addTextBlock (problem);
    addButtons (*window, "Save");
    showTextDialog (window, "name", [this] (juce::AlertWindow& shown, int result) {
        if (result == 1)
            applySavePresetDialog (shown.getTextEditorContents ("name"));
    });
}

void PresetDialogs::applySavePresetDialog (const juce::String& typedName)
{
    // An empty name closes the dialog with nothing saved.
    if (typedName.isEmpty())
        return;

    // The library refuses a name that breaks the names' rule or would not be a plain file in its
    // folder; the dialog comes back saying why instead of losing the sound quietly.
    if (const auto problem = presets.nameProblem (typedName); problem.isNotEmpty())
    {
        showSaveDialogWith (typedName, problem);
        return;
    }
    // Saving the current preset is the ordinary save; any other preset of that name is the user's too,
    // and so is the current one when the sound is a new one rather than that preset.
    const auto name = typedName.trim();
    const auto current = presets.currentPresetName.getWhole();
    if ((name == current.name && ! current.unsaved) || ! presets.presetFileExists (name))
    {
        showOutcomeOfSave (name, presets.savePreset (name));
        return;
    }
    // The preset is saved over the existing one only if the user confirms.
    askBeforeReplacing (name, [this, name] { showOutcomeOfSave (name, presets.savePresetReplacing (name)); });
}

void PresetDialogs::showOutcomeOfSave (const juce::String& name, const juce::Result& saved)
{
    // A save that failed left the current name and its mark as they were.
    if (saved.failed())
    {
        showSaveDialogWith (name, couldNotSave (name, saved));
        return;
    }
    // Only a successful save tells the hooks; a failure reopens the dialog with the typed name and
    // the error.
    hooks.presetsChanged();
}

void PresetDialogs::tell (const juce::String& title, const juce::String& message)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton ("OK");
    if (editor != nullptr)
        options = options.withAssociatedComponent (editor.getComponent());
    // No callback is given: this box only informs.
    juce::AlertWindow::showAsync (options, nullptr);
}

void PresetDialogs::askBeforeReplacing (const juce::String& name, std::function<void()> replace)
{
    // With the editor gone, the replacement is neither asked about nor done.
    if (editor != nullptr)
        ConfirmationBox::askDefaultCancel (*editor, "Replace Preset", replaceExistingQuestion (name), "Replace",
                                           std::move (replace));
}

void PresetDialogs::toggleFavourite()
{
    // Acts on the name the hooks report as selected; an empty name does nothing.
    const auto name = hooks.selectedName();
    if (name.isEmpty())
        return;
    // Flips the stored mark. A failed write is reported, and the list is refreshed in either case.
    if (const auto marked = presets.setPresetFavourite (name, ! presets.getPresetInfo (name).favourite); marked.failed())
        tell ("Favourite", couldNotSave (name, marked));
    hooks.presetsChanged();
}

void PresetDialogs::confirmDeletePreset()
{
    const auto name = hooks.selectedName();
    if (name.isEmpty())
        return;
    // The name is captured by value, so confirming deletes the preset that was selected when the
    // question was asked.
    confirm (juce::MessageBoxIconType::QuestionIcon, "Delete Preset", "Delete \"" + name + "\"?", "Delete", true,
             [this, name] { deleteAll (juce::StringArray (name), "Delete Preset"); });
}

void PresetDialogs::deleteAll (const juce::StringArray& victims, const juce::String& title)
{
    // Every deletion is tried even after one fails; then both the preset hook and the zone hook
    // are told.
    applyToEach (victims, title, "deleted", [this] (const juce::String& name) { return presets.deletePreset (name); });
    hooks.presetsChanged();
    hooks.zonesChanged();
}

void PresetDialogs::applyToEach (const juce::StringArray& victims, const juce::String& title, const juce::String& done,
                                 const std::function<juce::Result (const juce::String&)>& action)
{
    juce::String firstFailed, reason;
    int failed = 0;
    // failed++ == 0 is true only for the first failure, so the report names the first preset that
    // failed and its reason, while failed counts them all.
    for (const auto& victim : victims)
        if (const auto result = action (victim); result.failed() && failed++ == 0)
        {
            firstFailed = victim;
            reason = result.getErrorMessage();
        }
    if (failed > 0)
        tell (title, failureReport (victims.size(), failed, firstFailed, done, reason));
}

juce::PopupMenu PresetDialogs::buildManageMenu() const
{
    // Counted as the clears choose what they move: downloaded instruments stay.
    const auto samplePresets = unprotectedPresetsOfMode (EngineMode::Sampler).size();
    const auto drumKits = unprotectedPresetsOfMode (EngineMode::Drum).size();

    const auto selected = hooks.selectedName().isNotEmpty();

    juce::PopupMenu menu;
    // Items 1 to 3 are disabled with no selection, and items 4 and 5 are disabled when there is
    // nothing to clear; the ids match the cases in runManageItem.
    menu.addSectionHeader (selected ? "This preset" : "No preset selected");
    menu.addItem (1, "Rename / move to group...", selected);
    menu.addItem (2, "Delete this preset", selected);
    menu.addItem (3, "Delete this whole group...", selected);
    menu.addSeparator();
    menu.addSectionHeader ("Bulk");
    menu.addItem (4, "Clear all sample presets (" + juce::String (samplePresets) + ")", samplePresets > 0);
    menu.addItem (5, "Clear all drum kits (" + juce::String (drumKits) + ")", drumKits > 0);
    return menu;
}

void PresetDialogs::showManageMenu (juce::Component& manageButton)
{
    // The menu is asynchronous. Its callback runs the item only while the editor still exists, and
    // a dismissed menu returns 0, which falls to the default case.
    buildManageMenu().showMenuAsync (juce::PopupMenu::Options()
                                         .withTargetComponent (&manageButton)
                                         .withTargetScreenArea (manageButton.getScreenBounds()),
                                     [this, owner = editor] (int result) {
                                         if (owner != nullptr)
                                             runManageItem (result);
                                     });
}

void PresetDialogs::runManageItem (int result)
{
    switch (result)
    {
        case 1: showEditPresetDialog(); break;
        case 2: confirmDeletePreset(); break;
        case 3: confirmDeleteGroup(); break;
        case 4: confirmClearSamplePresets(); break;
        case 5: confirmClearDrumKitPresets(); break;
        default: break;
    }
}

void PresetDialogs::showEditPresetDialog()
{
    const auto oldName = hooks.selectedName();
    if (oldName.isEmpty())
        return;
    // The dialog opens with the group and the title split out of the selected name.
    showEditDialogWith (oldName, groupOf (oldName), titleOf (oldName), {});
}

void PresetDialogs::showEditDialogWith (const juce::String& oldName, const juce::String& group, const juce::String& title,
                                        const juce::String& problem)
{
    // Each distinct group among the library's names, listed in the message so the user can type
    // one.
    juce::StringArray groups;
    for (const auto& name : presets.getPresetNames())
        if (const auto existing = groupOf (name); existing.isNotEmpty())
            groups.addIfNotAlreadyThere (existing);

    auto window = makeWindow ("Edit Preset",
                              "Rename this preset or move it to a group.\nExisting groups: " + groups.joinIntoString (", "));
    window->addTextEditor ("group", group, "Group:");
    window->addTextEditor ("name", title, "Name:");
    if (problem.isNotEmpty())
        window->addTextBlock (problem);
    addButtons (*window, "Save");
    // The callback keeps the original name, so a dialog reopened after a refused name still
    // renames the same preset.
    showTextDialog (window, "name", [this, oldName] (juce::AlertWindow& shown, int result) {
        if (result == 1)
            applyEditPresetDialog (oldName, shown.getTextEditorContents ("group"), shown.getTextEditorContents ("name"));
    });
}

void PresetDialogs::applyEditPresetDialog (const juce::String& oldName, const juce::String& group, const juce::String& title)
{
    // Both fields are trimmed. An empty group gives an ungrouped name, and an empty title closes
    // the dialog without any change.
    const auto g = group.trim(), t = title.trim();
    if (t.isEmpty())
        return;

    // Names follow one rule for save and rename: the dialog refuses a name the library would, and says why.
    const auto newName = g.isEmpty() ? t : g + groupSeparator + t;
    if (const auto problem = presets.nameProblem (newName); problem.isNotEmpty())
    {
        // The dialog reopens with the fields as they were typed, untrimmed, along with the reason.
        showEditDialogWith (oldName, group, title, problem);
        return;
    }
    // An unchanged name is accepted without writing anything.
    if (newName == oldName)
        return;
    // Captures copies, so the rename can run later from the replace question; a failure reopens
    // the dialog with the error.
    const auto rename = [this, oldName, newName, group, title] {
        if (const auto renamed = presets.renamePreset (oldName, newName); renamed.failed())
        {
            showEditDialogWith (oldName, group, title, "Could not rename " + oldName + ": " + renamed.getErrorMessage());
            return;
        }
        hooks.presetsChanged();
    };
    // isAnotherPreset decides whether a preset other than oldName already holds the new name; only
    // in that case is the user asked.
    if (presets.isAnotherPreset (newName, oldName))
        askBeforeReplacing (newName, rename);
    else
        rename();
}

void PresetDialogs::confirmDeleteGroup()
{
    const auto name = hooks.selectedName();
    if (name.isEmpty())
        return;

    // An ungrouped selection is its own group of one; otherwise every name that begins with the
    // group and the separator is included.
    const auto [group, victims] = groupVictims (presets.getPresetNames(), name);
    if (victims.isEmpty())
        return;

    // The names are copied into the action, so the confirmed deletion removes exactly the names
    // counted in the question.
    confirm (juce::MessageBoxIconType::QuestionIcon, "Delete Group",
             "Delete " + juce::String (victims.size()) + " preset(s) in \"" + group + "\"?", "Delete", true,
             [this, names = victims] { deleteAll (names, "Delete Group"); });
}

void PresetDialogs::confirmClearSamplePresets()
{
    // The names are gathered when the question is asked, so the count shown is the set that will
    // be moved on confirmation.
    const auto victims = unprotectedPresetsOfMode (EngineMode::Sampler);
    if (victims.isEmpty())
        return;

    confirm (juce::MessageBoxIconType::WarningIcon, "Clear Sample Presets",
             clearQuestion (victims.size(), "sample presets", presets.getReplacedFolder(), "Synth presets are kept."),
             "Move All", true, [this, victims] {
                 // moveAllAside already tells the preset hook; the zone hook is told here as well.
                 moveAllAside (victims, "Clear Sample Presets");
                 hooks.zonesChanged();
             });
}

void PresetDialogs::confirmClearDrumKitPresets()
{
    const auto victims = unprotectedPresetsOfMode (EngineMode::Drum);
    if (victims.isEmpty())
        return;

    confirm (juce::MessageBoxIconType::WarningIcon, "Clear Drum Kits",
             clearQuestion (victims.size(), "drum kit presets", presets.getReplacedFolder(),
                            "Synth and sample presets are kept."),
             "Move All", true, [this, victims] {
                 moveAllAside (victims, "Clear Drum Kits");
                 // For drum kits, the kit hook is told instead of the zone hook.
                 hooks.drumKitsChanged();
             });
}

// Compares the stored mode with the enum's integer value, and leaves out protected presets, so
// they are never counted or cleared.
juce::StringArray PresetDialogs::unprotectedPresetsOfMode (EngineMode mode) const
{
    juce::StringArray names;
    for (const auto& name : presets.getPresetNames())
        if (const auto info = presets.getPresetInfo (name); info.mode == (int) mode && ! info.isProtected)
            names.add (name);
    return names;
}

void PresetDialogs::moveAllAside (const juce::StringArray& victims, const juce::String& title)
{
    // A failure report then reads "could not be moved into" followed by the folder's full path.
    applyToEach (victims, title, "moved into " + presets.getReplacedFolder().getFullPathName(),
                 [this] (const juce::String& name) { return presets.movePresetAside (name); });
    hooks.presetsChanged();
}

void PresetDialogs::showGeneratorDialog()
{
    auto window = makeWindow ("Generate Synth Presets",
                              "Create synth presets locally (free, instant). Tweak the options, then Generate.");
    // The count field is free text; readGeneratorOptions parses and clamps it.
    window->addTextEditor ("count", "200", "How many:");
    window->addTextEditor ("vibe", {}, "Vibe (words, e.g. dark metallic):");
    addCombo (*window, "focus", typeChoices, 0, "Type:");
    addCombo (*window, "genre", genreChoices, 0, "Drum genre (Type = Drum):");
    // Every option combo starts on its middle choice, which sliderValue turns into 0.5.
    for (const auto& field : sliderFields)
        addCombo (*window, field.key, field.choices, 1, field.label);
    // Index 1, "Add to existing", sets addToExisting; index 0 asks before replacing.
    addCombo (*window, "mode", { "Replace generated", "Add to existing" }, 0, "When done:");
    addButtons (*window, "Generate");

    showTextDialog (window, "count", [this] (juce::AlertWindow& shown, int result) {
        if (result != 1)
            return;
        // The options are read inside the window's own callback, while the window is still owned
        // by that callback.
        auto options = readGeneratorOptions (shown);
        // The seed is not read from the dialog; each accepted dialog gets a new one.
        options.seed = freshSeed();
        applyGeneratorDialog (options);
    });
}

void PresetDialogs::applyGeneratorDialog (const GeneratorOptions& options)
{
    const auto run = [this, options] {
        // The reset flag is raised before the generator starts, and the old value that exchange
        // returns is unused.
        resetRequested.exchange (true);
        hooks.generate (options);
    };
    // Adding to the existing presets replaces nothing, so the run starts at once; otherwise the
    // user is first told how many presets and kits would be moved.
    if (options.addToExisting)
    {
        run();
        return;
    }

    confirm (juce::MessageBoxIconType::WarningIcon, "Replace presets?",
             replaceQuestion (options.type, presets.countPresetsReplacedBy (options), presets.countOwnKitsReplacedBy (options),
                              presets.getReplacedFolder()),
             "Replace", false, run);
}

PresetDialogs::GroupVictims PresetDialogs::groupVictims (const juce::StringArray& names, const juce::String& selected)
{
    const auto group = groupOf (selected);
    // An ungrouped name makes a group named after the preset itself, holding only that preset.
    if (group.isEmpty())
        return { selected, juce::StringArray (selected) };

    GroupVictims result { group, {} };
    for (const auto& candidate : names)
        if (candidate.startsWith (group + groupSeparator))
            result.victims.add (candidate);
    return result;
}

// For a non-Drum type with count 10 and ownKits 1, the text speaks of 9 synth presets and 1
// generated kit; for a Drum type, all 10 are counted as kits.
juce::String PresetDialogs::replaceQuestion (const juce::String& type, int count, int ownKits, const juce::File& replacedFolder)
{
    // The kit a run of all types made beside its synth presets is no synth preset: it is counted apart.
    const auto what = type.startsWith ("Drum")
                          ? PresetGenerator::countOf (count, "previously generated DRUM kit")
                          : PresetGenerator::countOf (count - ownKits, "previously generated synth preset")
                                + (ownKits > 0 ? " and " + PresetGenerator::countOf (ownKits, "generated kit") : juce::String());
    return "This will move your " + what + " out of the list into\n"
           + replacedFolder.getFullPathName() + "\nand create new ones.\n(Favorites and sample presets are kept.)\n\n"
           "Pick \"Add to existing\" in the generator instead if you want to keep them in the list.";
}

juce::String PresetDialogs::failureReport (int count, int failed, const juce::String& firstFailed, const juce::String& done,
                                           const juce::String& reason)
{
    // One preset gives "Pad could not be deleted: reason"; three presets with two failures give "2
    // of 3 presets could not be deleted: reason".
    if (count == 1)
        return firstFailed + " could not be " + done + ": " + reason;
    return juce::String (failed) + " of " + juce::String (count) + " presets could not be " + done + ": " + reason;
}

juce::String PresetDialogs::clearQuestion (int count, const juce::String& what, const juce::File& replacedFolder,
                                           const juce::String& kept)
{
    return "Move ALL " + juce::String (count) + " " + what + " out of the list into\n" + replacedFolder.getFullPathName()
           + "?\n" + kept;
}

GeneratorOptions PresetDialogs::readGeneratorOptions (juce::AlertWindow& window)
{
    const auto selectedIndex = [&window] (const char* key) {
        // Each key read here must name a combo added in showGeneratorDialog, because the pointer
        // is used without a check.
        return window.getComboBoxComponent (key)->getSelectedItemIndex();
    };

    GeneratorOptions options;
    // The count is clamped, while countCapped records that the typed number was above the maximum.
    options.count = parseCount (window.getTextEditorContents ("count"));
    options.countCapped = asksAboveMaxCount (window.getTextEditorContents ("count"));
    // Type and genre are stored as the chosen item's text, not its index.
    options.type = window.getComboBoxComponent ("focus")->getText();
    options.genre = window.getComboBoxComponent ("genre")->getText();
    options.vibeWords = window.getTextEditorContents ("vibe");
    for (const auto& field : sliderFields)
        options.*field.option = sliderValue (selectedIndex (field.key));
    options.addToExisting = selectedIndex ("mode") == 1;
    return options;
}

int PresetDialogs::leadingCount (const juce::String& text)
{
    // Reads an optional sign and the leading digits, ignoring whatever follows: " +12 presets"
    // gives 12, "-3" gives -3, and "abc" gives 0.
    auto rest = text.trimStart();
    const auto negative = rest.startsWithChar ('-');
    if (negative || rest.startsWithChar ('+'))
        rest = rest.substring (1);
    // Leading zeros are stripped so they do not count toward the length test below.
    const auto digits = rest.initialSectionContainingOnly ("0123456789").trimCharactersAtStart ("0");
    // A run of digits longer than maxCount's own digits is not parsed but taken as maxCount + 1,
    // so a huge number cannot overflow and still reads as above the maximum.
    const auto magnitude = digits.length() > juce::String (maxCount).length() ? maxCount + 1 : digits.getIntValue();
    return negative ? -magnitude : magnitude;
}

int PresetDialogs::parseCount (const juce::String& text)
{
    // Anything below 1, such as 0, a negative number or no digits at all, becomes 1; anything
    // above the maximum becomes maxCount.
    return juce::jlimit (1, maxCount, leadingCount (text));
}

bool PresetDialogs::asksAboveMaxCount (const juce::String& text)
{
    return leadingCount (text) > maxCount;
}

float PresetDialogs::sliderValue (int selectedIndex)
{
    // An index out of range, such as -1 when nothing is selected, takes the nearest end: 0.15 or
    // 0.85.
    return sliderValues[juce::jlimit (0, 2, selectedIndex)];
}

int PresetDialogs::freshSeed()
{
    // The tick count is masked to 31 bits and combined with a system random number by XOR.
    const auto ticks = (juce::uint32) (juce::Time::getHighResolutionTicks() & 0x7fffffff);
    return (int) ticks ^ juce::Random::getSystemRandom().nextInt();
}
