#include "presets/PresetManager.h"
#include "engine/common/EngineTypes.h"
#include "engine/processor/HarmonicsXml.h"
#include "engine/processor/ZoneXml.h"
#include "platform/AppDataFolder.h"
#include "platform/WholeFileWrite.h"
#include "presets/ParameterStateSanitiser.h"
#include "presets/PresetFile.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetGenerator.h"
#include "presets/PresetMetadata.h"
#include "presets/PresetMigrations.h"
#include "presets/PresetNames.h"
#include "presets/ReplacedPresets.h"

namespace
{
    // The gain the generator starts from, left unchanged when nothing can measure.
    constexpr float unmeasuredGain = 0.5f;

    void removeExtras (juce::XmlElement& root)
    {
        // The extras are not parameters: the processor's hooks write and read them.
        root.deleteAllChildElementsWithTagName (ZoneXml::tagName);
        root.deleteAllChildElementsWithTagName (HarmonicsXml::tagName);
    }
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (&tree), folder (getPresetsFolder()), folderLockDeadline (PresetFolderLock::startupDeadline())
{
    ensurePresetsFolder();
    runGateFixMigration();
}

juce::File PresetManager::getPresetsFolder()
{
    return Platform::productDataFolder().getChildFile ("Presets");
}

void PresetManager::ensurePresetsFolder()
{
    if (! folder.getFolder().exists())
        folder.getFolder().createDirectory();
}

juce::String PresetManager::nameProblem (const juce::String& name) const
{
    if (const auto problem = PresetNames::problemWith (name); problem.isNotEmpty())
        return problem;
    if (! folder.fileFor (name.trim()))
        return "\"" + name + "\" cannot be a preset name: it must not contain / or lead out of the presets folder.";
    return {};
}

juce::Result PresetManager::savePreset (const juce::String& name)
{
    return writePreset (name, ZoneList::kept);
}

juce::Result PresetManager::saveMadePreset (const juce::String& name)
{
    return writePreset (name, ZoneList::keptOutsideSynthMode);
}

juce::Result PresetManager::writePreset (const juce::String& name, ZoneList zoneList)
{
    const auto root = presetXml (zoneList);
    if (root == nullptr)
        return juce::Result::fail ("the state could not be read");
    return writePresetXml (name, *root);
}

juce::Result PresetManager::writePresetXml (const juce::String& name, const juce::XmlElement& root)
{
    return writeNamed (name, root, Favourite::asTheNameHasIt);
}

juce::Result PresetManager::writeNamed (const juce::String& untrimmedName, const juce::XmlElement& root, Favourite favourite,
                                       Written written)
{
    if (const auto problem = nameProblem (untrimmedName); problem.isNotEmpty())
        return juce::Result::fail (problem);
    const auto name = untrimmedName.trim();
    const auto file = folder.fileFor (name);

    // The favourite mark belongs to the name the user marked, not to one saved version of its sound.
    juce::XmlElement saved (root);
    if (favourite == Favourite::marked || getPresetInfo (name).favourite)
        saved.setAttribute (PresetMetadata::favourite, 1);

    const auto result = PresetFile::write (saved, *file);
    if (written == Written::becomesCurrent)
        currentPresetName = name;
    infoCache.erase (name);
    return result;
}

juce::Result PresetManager::savePresetReplacing (const juce::String& name)
{
    const auto file = folder.fileFor (name.trim());
    if (! file || ! file->existsAsFile())
        return savePreset (name);
    if (Platform::isWriteProtected (*file))
        return juce::Result::fail ("the file is read-only");

    const auto favourite = getPresetInfo (name.trim()).favourite ? Favourite::marked : Favourite::asTheNameHasIt;
    const auto replaced = ReplacedPresets::movedAside (*file);
    if (! replaced)
        return juce::Result::fail ("the preset of that name could not be moved into " + getReplacedFolder().getFullPathName());
    infoCache.erase (name.trim());

    const auto root = presetXml (ZoneList::kept);
    const auto written = root != nullptr ? writeNamed (name, *root, favourite) : juce::Result::fail ("the state could not be read");
    if (written.failed())
        Platform::moveFile (*replaced, *file);
    return written;
}

std::unique_ptr<juce::XmlElement> PresetManager::rootWithExtras (const juce::ValueTree& parameterState,
                                                                 const std::function<void (juce::XmlElement&)>& writeExtras)
{
    auto root = parameterState.createXml();
    if (root == nullptr)
        return nullptr;

    // A restored host state or a loaded preset may carry extras of its own; the file holds those
    // current at the save.
    removeExtras (*root);
    if (writeExtras)
        writeExtras (*root);
    return root;
}

std::unique_ptr<juce::XmlElement> PresetManager::presetXml (ZoneList zoneList) const
{
    auto root = rootWithExtras (parameterTree->copyState(), onWriteExtras);
    if (root == nullptr)
        return nullptr;

    if (zoneList == ZoneList::keptOutsideSynthMode && isSynthMode())
        for (auto* zones : root->getChildWithTagNameIterator (ZoneXml::tagName))
            zones->deleteAllChildElements();
    PresetMetadata::stamp (*root, pendingGenerated, pendingProtected, pendingDistributable, pendingSource);
    return root;
}

bool PresetManager::isSynthMode() const
{
    const auto* mode = parameterTree->getRawParameterValue ("MODE");
    return mode == nullptr || juce::roundToInt (mode->load()) == (int) EngineMode::Synth;
}

juce::Result PresetManager::saveProtectedPreset (const juce::String& name, bool distributable, const juce::String& source)
{
    pendingProtected = true;
    pendingDistributable = distributable;
    pendingSource = source;
    const auto saved = savePreset (name);
    pendingProtected = false;
    pendingDistributable = true;
    pendingSource = {};
    return saved;
}

juce::Result PresetManager::writeProtectedPresetApart (const juce::String& name, const juce::ValueTree& parameterState,
                                                       const std::function<void (juce::XmlElement&)>& writeExtras,
                                                       bool distributable, const juce::String& source)
{
    const auto root = rootWithExtras (parameterState, writeExtras);
    if (root == nullptr)
        return juce::Result::fail ("the state could not be read");
    PresetMetadata::stamp (*root, false, true, distributable, source);
    return writeNamed (name, *root, Favourite::asTheNameHasIt, Written::keepsCurrent);
}

void PresetManager::loadPreset (const juce::String& name)
{
    const auto file = folder.fileFor (name);
    if (! file)
        return;

    const auto root = PresetFile::read (*file);
    if (root == nullptr)
        return;

    const juce::XmlElement untouched (*root);
    removeExtras (*root);
    ParameterStateSanitiser::sanitise (*root, *parameterTree);
    const auto state = juce::ValueTree::fromXml (*root);
    if (! state.isValid())
        return;

    parameterTree->replaceState (state);
    currentPresetName = name;
    if (onReadExtras)
        onReadExtras (&untouched);
}

PresetInfo PresetManager::getPresetInfo (const juce::String& name)
{
    if (const auto cached = infoCache.find (name); cached != infoCache.end())
        return cached->second;

    const auto file = folder.fileFor (name);
    if (! file)
        return {};

    PresetInfo info;
    if (const auto root = PresetFile::read (*file))
        info = PresetInfo::fromXml (*root);
    infoCache.emplace (name, info);
    return info;
}

juce::StringArray PresetManager::getPresetNames() const
{
    return folder.names();
}

juce::StringArray PresetManager::getPresetNamesForCurrentMode()
{
    return namesOfCurrentMode (getPresetNames());
}

juce::StringArray PresetManager::namesOfCurrentMode (const juce::StringArray& allNames)
{
    const auto mode = getPresetMode (currentPresetName);
    juce::StringArray sameMode;
    for (const auto& name : allNames)
        if (getPresetMode (name) == mode)
            sameMode.add (name);
    return sameMode.isEmpty() ? allNames : sameMode;
}

int PresetManager::loadNeighbour (int direction)
{
    const auto target = PresetNames::neighbour (getPresetNamesForCurrentMode(), currentPresetName.get(), direction);
    if (target.isEmpty())
        return -1;

    loadPreset (target);
    return getPresetNames().indexOf (target);
}

juce::Result PresetManager::setPresetFavourite (const juce::String& name, bool favourite)
{
    const auto file = folder.fileFor (name);
    if (! file)
        return juce::Result::fail ("no such preset");

    const auto root = PresetFile::read (*file);
    if (root == nullptr)
        return juce::Result::fail ("the preset file could not be read");

    if (favourite)
        root->setAttribute (PresetMetadata::favourite, 1);
    else
        root->removeAttribute (PresetMetadata::favourite);

    const auto written = PresetFile::write (*root, *file);
    infoCache.erase (name);
    return written;
}

void PresetManager::deletePreset (const juce::String& name)
{
    const auto file = folder.fileFor (name);
    if (! file)
        return;

    if (file->existsAsFile())
        file->deleteFile();
    forgetPreset (name);
}

bool PresetManager::movePresetAside (const juce::String& name)
{
    const auto file = folder.fileFor (name);
    if (! file || ! file->existsAsFile() || ! ReplacedPresets::moveAside (*file))
        return false;

    forgetPreset (name);
    return true;
}

void PresetManager::forgetPreset (const juce::String& name)
{
    infoCache.erase (name);
    if (name == currentPresetName)
        currentPresetName.rename (initPresetName);
}

juce::File PresetManager::getReplacedFolder() const
{
    return ReplacedPresets::folderIn (folder.getFolder());
}

juce::Result PresetManager::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    if (const auto problem = nameProblem (newName); problem.isNotEmpty())
        return juce::Result::fail (problem);
    const auto target = newName.trim();
    if (target == oldName)
        return juce::Result::fail ("the name is unchanged");

    const auto source = folder.fileFor (oldName);
    const auto destination = folder.fileFor (target);
    if (! source || ! source->existsAsFile())
        return juce::Result::fail ("no such preset");

    // Renaming onto another preset replaces it, which is kept in the Replaced folder.
    if (destination->existsAsFile() && *destination != *source && ! movePresetAside (target))
        return juce::Result::fail ("the preset named " + target + " could not be moved into " + getReplacedFolder().getFullPathName());
    if (const auto moved = Platform::moveFile (*source, *destination); moved.failed())
        return moved;

    infoCache.erase (oldName);
    infoCache.erase (target);
    if (currentPresetName == oldName)
        currentPresetName.rename (target);
    return juce::Result::ok();
}

float PresetManager::measureGain()
{
    return onMeasureGain ? onMeasureGain() : unmeasuredGain;
}

bool PresetManager::presetFileExists (const juce::String& name) const
{
    const auto file = folder.fileFor (name);
    return file && file->existsAsFile();
}

bool PresetManager::generatePresets (const GeneratorOptions& options)
{
    const auto run = startGenerating (options);
    while (generateNext (*run))
        ;
    return run->getPresetsNotWritten() == 0;
}

std::unique_ptr<PresetGenerator> PresetManager::startGenerating (const GeneratorOptions& options)
{
    if (! options.addToExisting)
        removeGeneratedPresets (PresetGenerator::isDrumRun (options));
    infoCache.clear();
    return std::make_unique<PresetGenerator> (*this, *parameterTree, options);
}

bool PresetManager::generateNext (PresetGenerator& run)
{
    const juce::ScopedValueSetter<bool> markGenerated (pendingGenerated, true);
    return run.step();
}

juce::Array<juce::File> PresetManager::presetFiles() const
{
    return folder.files();
}

void PresetManager::runGateFixMigration()
{
    PresetMigrations::runOnce (folder.getFolder(), PresetMigrations::gateFixMarker, PresetMigrations::gateFixMarkerText,
                               folderLockDeadline, [this]
    {
        auto allWritten = true;
        for (const auto& file : presetFiles())
        {
            const auto name = PresetFolder::nameOf (file);
            if (getPresetMode (name) == (int) EngineMode::Synth)
                continue;

            const auto root = PresetFile::read (file);
            if (root != nullptr && PresetMigrations::switchGateOff (*root))
            {
                if (const auto written = PresetFile::write (*root, file); written.failed())
                {
                    juce::Logger::writeToLog ("Gate migration: could not write " + file.getFullPathName() + ": "
                                              + written.getErrorMessage());
                    allWritten = false;
                }
                infoCache.erase (name);
            }
        }
        return allWritten;
    });
}

void PresetManager::installFactoryPresets()
{
    PresetMigrations::runOnce (folder.getFolder(), PresetMigrations::factoryMarker, PresetMigrations::factoryMarkerText,
                               folderLockDeadline, [this]
    {
        removeUnfavouredSynthPresets();
        PresetMigrations::deleteOldFactoryMarkers (folder.getFolder());

        // The set is made on the live tree. Like the instrument library, the install gives the sound and
        // the current preset's name back afterwards: a first start plays and shows what it would have
        // without it. (The harmonics, which every generated patch empties, are empty at construction.)
        const auto sound = parameterTree->copyState();
        const auto current = currentPresetName.getWhole();
        const auto allWritten = generatePresets (PresetMigrations::factoryOptions());
        parameterTree->replaceState (sound);
        currentPresetName.restore (current);
        return allWritten;
    });
}

void PresetManager::removeUnfavouredSynthPresets()
{
    for (const auto& file : presetFiles())
    {
        const auto info = getPresetInfo (PresetFolder::nameOf (file));
        if (info.mode == (int) EngineMode::Synth && ! info.favourite)
            ReplacedPresets::moveAside (file);
    }
    infoCache.clear();
}

void PresetManager::removeGeneratedPresets (bool drumKits)
{
    for (const auto& file : generatedPresetFiles (drumKits))
    {
        infoCache.erase (PresetFolder::nameOf (file));
        ReplacedPresets::moveAside (file);
    }
}

int PresetManager::countGeneratedPresets (bool drumKits)
{
    return generatedPresetFiles (drumKits).size();
}

juce::Array<juce::File> PresetManager::generatedPresetFiles (bool drumKits)
{
    juce::Array<juce::File> generated;
    for (const auto& file : presetFiles())
    {
        const auto root = PresetFile::read (file);
        if (root == nullptr)
            continue;

        const auto name = PresetFolder::nameOf (file);
        if (getPresetMode (name) != (int) EngineMode::Synth || name.startsWith ("Drums - ") != drumKits)
            continue;
        if (root->getIntAttribute (PresetMetadata::generated) != 1 || root->getIntAttribute (PresetMetadata::favourite) == 1)
            continue;

        generated.add (file);
    }
    return generated;
}
