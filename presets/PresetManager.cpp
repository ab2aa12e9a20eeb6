/*
 * Manages the presets folder for the editor and the processor: saving the live parameter tree or a
 * given state as preset files, loading, renaming, deleting and moving presets aside into the
 * Replaced folder, and driving generator runs. Saves go through writeNamed, which carries the
 * favourite mark to the new file, or through a staged rename that never replaces, and each change
 * clears or refills the per-name info cache that getPresetInfo serves to the list and to the
 * generator's replace checks. currentPresetName follows saves, loads, renames and removals.
 * presetXml stamps the pending flags into every root it builds, so saveProtectedPreset and
 * generateNext set them around their saves and put them back after. Construction creates the
 * folder, completes interrupted renames and runs the gate migration, in that order.
 */
#include "presets/PresetManager.h"
#include "engine/common/EngineTypes.h"
#include "engine/processor/HarmonicsXml.h"
#include "engine/processor/ZoneXml.h"
#include "platform/AppDataFolder.h"
#include "platform/ExclusiveRename.h"
#include "platform/FileKind.h"
#include "platform/RegularFileRead.h"
#include "platform/WholeFileWrite.h"
#include "presets/ParameterStateSanitiser.h"
#include "presets/PresetFile.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetFolderRename.h"
#include "presets/PresetGenerator.h"
#include "presets/PresetMetadata.h"
#include "presets/PresetMigrations.h"
#include "presets/PresetNames.h"
#include "presets/ReplacedPresets.h"
#include "presets/SameFileRename.h"

#include <utility>

namespace
{
    // The gain the generator starts from, left unchanged when nothing can measure.
    constexpr float unmeasuredGain = 0.5f;
    // A rename whose target other processes keep taking gives up after this many tries.
    constexpr int renameAttempts = 100;

    // True only when the file reads back as a regular file (links followed) within the preset size
    // limit and matches bytes exactly; any read failure counts as different.
    bool holdsBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock held;
        return Platform::readRegularFile (file, PresetFile::maxFileBytes, Platform::LinkRule::followedToRegularFile, held)
                   == Platform::FileReadOutcome::read
            && held == bytes;
    }

    // Something has the name: a file, a link (even one that dangles), anything else.
    bool nameIsHeld (const juce::File& file) { return Platform::identityOf (file).has_value(); }

    void removeExtras (juce::XmlElement& root)
    {
        // The extras are not parameters: the processor's hooks write and read them.
        root.deleteAllChildElementsWithTagName (ZoneXml::tagName);
        root.deleteAllChildElementsWithTagName (HarmonicsXml::tagName);
    }
}

// The folder exists before interrupted renames are completed under the startup lock deadline, and
// only then does the migration read the presets.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (&tree), folder (getPresetsFolder()), folderLockDeadline (PresetFolderLock::startupDeadline())
{
    ensurePresetsFolder();
    SameFileRename::finishInterrupted (folder.getFolder(), folderLockDeadline);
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

// Empty means usable; the second check catches names PresetNames accepts but fileFor cannot place
// inside the folder.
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
    // A generated save keeps zone lists only outside synth mode; in synth mode presetXml empties
    // them.
    return writePreset (name, ZoneList::keptOutsideSynthMode);
}

juce::Result PresetManager::writePreset (const juce::String& name, ZoneList zoneList)
{
    const auto root = presetXml (zoneList);
    if (root == nullptr)
        return juce::Result::fail ("the state could not be read");
    // Goes straight over any preset of that name, with no copy kept in Replaced.
    return writeNamed (name, *root, Favourite::asTheNameHasIt, OldFile::replaced);
}

juce::Result PresetManager::writeNamed (const juce::String& untrimmedName, const juce::XmlElement& root, Favourite favourite,
                                        OldFile oldFile, Written written)
{
    if (const auto problem = nameProblem (untrimmedName); problem.isNotEmpty())
        return juce::Result::fail (problem);
    const auto name = untrimmedName.trim();
    const auto file = folder.fileFor (name);

    // The favourite mark belongs to the name the user marked, not to one saved version of its sound.
    juce::XmlElement saved (root);
    // The existing preset's mark is read through getPresetInfo, so re-saving a favourite keeps it
    // even when the caller passes asTheNameHasIt.
    if (favourite == Favourite::marked || getPresetInfo (name).favourite)
        saved.setAttribute (PresetMetadata::favourite, 1);

    const auto result = oldFile == OldFile::kept ? writeKeepingOld (*file, saved) : PresetFile::write (saved, *file);
    // A save that failed made no preset of the sound: a name shown for it would let the next save
    // go over that preset unasked.
    if (result.wasOk() && written == Written::becomesCurrent)
        currentPresetName = name;
    // Erased even on failure, so the next getPresetInfo reads what the file holds now.
    infoCache.erase (name);
    return result;
}

juce::Result PresetManager::writeKeepingOld (const juce::File& file, const juce::XmlElement& root)
{
    if (Platform::isWriteProtected (file))
        return juce::Result::fail ("the file is read-only");
    // A preset that holds these bytes already is left as it is: nothing to keep, nothing to write.
    const auto bytes = PresetFile::bytesOf (root);
    // Example: re-saving an unchanged patch returns ok without staging anything or adding a copy
    // to Replaced.
    if (holdsBytes (file, bytes))
        return juce::Result::ok();

    // New bytes on disk first, then the old ones kept, then the name: a kill between any two steps
    // leaves the old preset or the new one under the name.
    Platform::StagedFile staged (file, bytes.getData(), bytes.getSize());
    if (staged.getResult().failed())
        return staged.getResult();
    // Failing here returns before replaceTarget, so the old preset stays under the name.
    if (const auto kept = ReplacedPresets::keepCopy (file); kept.failed())
        return juce::Result::fail ("the preset of that name could not be kept in " + getReplacedFolder().getFullPathName() + ": "
                                   + kept.getErrorMessage());
    return staged.replaceTarget();
}

juce::Result PresetManager::savePresetReplacing (const juce::String& name)
{
    const auto file = folder.fileFor (name.trim());
    // A name with no file yet, or one fileFor rejects, takes the plain save, which reports any
    // name problem.
    if (! file || ! file->existsAsFile())
        return savePreset (name);

    // The mark is taken from the old preset before it is copied aside.
    const auto favourite = getPresetInfo (name.trim()).favourite ? Favourite::marked : Favourite::asTheNameHasIt;
    const auto root = presetXml (ZoneList::kept);
    if (root == nullptr)
        return juce::Result::fail ("the state could not be read");
    return writeNamed (name, *root, favourite, OldFile::kept);
}

juce::Result PresetManager::writeMadePreset (const juce::String& baseName, const juce::XmlElement& root,
                                             ReplaceablePresets& replaceable)
{
    const auto bytes = PresetFile::bytesOf (root);
    std::unique_ptr<Platform::StagedFile> staged;
    // Each name that is held and not claimable moves on to the next counter; the bytes are built
    // once for all of them.
    for (int counter = 1; counter <= ReplacedPresets::maxCounter; ++counter)
    {
        const auto name = PresetNames::numbered (baseName, counter);
        const auto file = folder.fileFor (name);
        if (! file)
            return juce::Result::fail (nameProblem (name));
        if (nameIsHeld (*file))
        {
            // A held name is written over only when replaceable claims it, with the old preset
            // kept in Replaced.
            if (! replaceable.claim (*file))
                continue;
            const auto written = writeNamed (name, root, Favourite::asTheNameHasIt, OldFile::kept);
            // Another process moved the preset away meanwhile: the name is free to take.
            if (written.failed() && ! nameIsHeld (*file))
            {
                // Undoes the loop's increment so the same counter is tried again, now as a free
                // name.
                --counter;
                continue;
            }
            return written;
        }

        // The new file is written once and then offered each free name in turn: one that another
        // process took in between is passed over, never replaced.
        if (staged == nullptr)
            staged = std::make_unique<Platform::StagedFile> (*file, bytes.getData(), bytes.getSize());
        // takeName moves the staged file in with the folder's no-replace rename; nameTaken means
        // another process got the name first.
        const auto taken = staged->takeName (*file, PresetFolderRename::in (folder.getFolder()));
        if (taken.nameTaken)
            continue;
        if (taken.wasOk())
        {
            // Only a successful take sets the current name and caches facts built from the root in
            // memory.
            currentPresetName = name;
            // What a list shown after a long run asks of every new preset is known here: reading the
            // files back would hold the message thread once for all of them.
            infoCache.insert_or_assign (name, PresetInfo::fromXml (root));
        }
        return taken.result;
    }
    // Every counter up to maxCounter was held and not claimable.
    return juce::Result::fail ("no free name for " + baseName);
}

std::unique_ptr<juce::XmlElement> PresetManager::rootWithExtras (const juce::ValueTree& parameterState,
                                                                 const std::function<void (juce::XmlElement&)>& writeExtras)
{
    // A null here is reported by each caller as an unreadable state.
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

    // The zone elements stay in the file but lose their children.
    if (zoneList == ZoneList::keptOutsideSynthMode && isSynthMode())
        for (auto* zones : root->getChildWithTagNameIterator (ZoneXml::tagName))
            zones->deleteAllChildElements();
    // Stamps the pending flags: generated during a generator step, protected with its
    // distributable flag and source during saveProtectedPreset.
    PresetMetadata::stamp (*root, pendingGenerated, pendingProtected, pendingDistributable, pendingSource);
    return root;
}

bool PresetManager::isSynthMode() const
{
    const auto* mode = parameterTree->getRawParameterValue ("MODE");
    // A tree without a MODE parameter counts as synth.
    return mode == nullptr || juce::roundToInt (mode->load()) == (int) EngineMode::Synth;
}

juce::Result PresetManager::saveProtectedPreset (const juce::String& name, bool distributable, const juce::String& source)
{
    // Set for this one save, then put back to not protected, distributable and no source whatever
    // the result.
    pendingProtected = true;
    pendingDistributable = distributable;
    pendingSource = source;
    const auto saved = savePreset (name);
    pendingProtected = false;
    pendingDistributable = true;
    pendingSource = {};
    return saved;
}

std::unique_ptr<juce::XmlElement> PresetManager::savedPresetXml (const juce::ValueTree& parameterState,
                                                                 const std::function<void (juce::XmlElement&)>& writeExtras)
{
    auto root = rootWithExtras (parameterState, writeExtras);
    if (root != nullptr)
        PresetMetadata::stamp (*root, false, false, true, {});
    return root;
}

void PresetManager::rememberInfo (const std::map<juce::String, PresetInfo>& written)
{
    // Fills the cache from facts the caller already has, replacing older entries, so the list need
    // not read those files.
    for (const auto& [name, info] : written)
        infoCache.insert_or_assign (name, info);
}

juce::Result PresetManager::writeProtectedPresetApart (const juce::String& name, const juce::ValueTree& parameterState,
                                                       const std::function<void (juce::XmlElement&)>& writeExtras,
                                                       bool distributable, const juce::String& source, OldFile oldFile)
{
    const auto root = rootWithExtras (parameterState, writeExtras);
    if (root == nullptr)
        return juce::Result::fail ("the state could not be read");
    PresetMetadata::stamp (*root, false, true, distributable, source);
    // Built from the given state rather than the live tree, and keepsCurrent leaves the shown
    // preset name as it is.
    return writeNamed (name, *root, Favourite::asTheNameHasIt, oldFile, Written::keepsCurrent);
}

bool PresetManager::loadPreset (const juce::String& name)
{
    const auto file = folder.fileFor (name);
    if (! file)
        return false;

    const auto root = PresetFile::read (*file);
    if (root == nullptr)
        return false;

    // The extras hook gets the file as read, with the zone and harmonics elements that the tree
    // state must not carry.
    const juce::XmlElement untouched (*root);
    removeExtras (*root);
    ParameterStateSanitiser::sanitise (*root, *parameterTree);
    const auto state = juce::ValueTree::fromXml (*root);
    if (! state.isValid())
        return false;

    parameterTree->replaceState (state);
    // The name is set before onReadExtras runs, so the hook sees the new preset as current.
    currentPresetName = name;
    if (onReadExtras)
        onReadExtras (&untouched);
    return true;
}

PresetInfo PresetManager::getPresetInfo (const juce::String& name)
{
    // A cached answer wins even if the file changed; writers erase or replace the entry to keep it
    // current.
    if (const auto cached = infoCache.find (name); cached != infoCache.end())
        return cached->second;

    const auto file = folder.fileFor (name);
    // A name outside the folder gets default facts and is not cached.
    if (! file)
        return {};

    PresetInfo info;
    if (const auto root = PresetFile::read (*file))
        info = PresetInfo::fromXml (*root);
    // An unreadable file is cached as default facts as well, so it is not read again until its
    // entry is erased.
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
    // When no preset shares the current mode, the whole list comes back rather than an empty one.
    return sameMode.isEmpty() ? allNames : sameMode;
}

int PresetManager::loadNeighbour (int direction)
{
    const auto target = PresetNames::neighbour (getPresetNamesForCurrentMode(), currentPresetName.get(), direction);
    // -1 when there is no neighbour; the load's own result is not checked, and the index returned
    // is in the full list, not the filtered one.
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

    // Rewritten in place with PresetFile::write: a change of mark sends no copy to Replaced.
    const auto written = PresetFile::write (*root, *file);
    infoCache.erase (name);
    return written;
}

juce::Result PresetManager::deletePreset (const juce::String& name)
{
    const auto file = folder.fileFor (name);
    if (! file)
        return juce::Result::fail ("no such preset");

    // A name with nothing under it counts as deleted, and forgetPreset still runs for it.
    if (nameIsHeld (*file))
        if (const auto removed = Platform::removeFile (*file); removed.failed())
            return removed;
    forgetPreset (name);
    return juce::Result::ok();
}

juce::Result PresetManager::movePresetAside (const juce::String& name)
{
    const auto file = folder.fileFor (name);
    // Unlike deletePreset, only a regular file can be moved aside.
    if (! file || ! file->existsAsFile())
        return juce::Result::fail ("no such preset");
    if (const auto moved = ReplacedPresets::moveAside (*file); moved.failed())
        return moved;

    forgetPreset (name);
    return juce::Result::ok();
}

void PresetManager::forgetPreset (const juce::String& name)
{
    infoCache.erase (name);
    // The sound stays, and no preset holds it any more.
    if (name == currentPresetName)
    {
        // The current name falls back to the init name and is marked unsaved, since the live sound
        // stays.
        currentPresetName.rename (initPresetName);
        currentPresetName.markUnsaved();
    }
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
    // Compared after trimming, so renaming "Pad" to " Pad " is refused as unchanged.
    if (target == oldName)
        return juce::Result::fail ("the name is unchanged");

    const auto source = folder.fileFor (oldName);
    const auto destination = folder.fileFor (target);
    if (! source || ! source->existsAsFile())
        return juce::Result::fail ("no such preset");

    // Names that Platform reports as one file go through SameFileRename; otherwise the destination
    // is another preset and is moved aside first.
    const auto renamed = Platform::namesOneFile (*source, *destination) ? SameFileRename::rename (folder.getFolder(), *source, *destination)
                                                            : renameOntoOther (*source, *destination, target);
    if (renamed.failed())
        return renamed;

    // Both entries go: the old name is gone and the target now holds another preset's facts.
    infoCache.erase (oldName);
    infoCache.erase (target);
    if (currentPresetName == oldName)
        currentPresetName.rename (target);
    return juce::Result::ok();
}

juce::Result PresetManager::renameOntoOther (const juce::File& source, const juce::File& destination, const juce::String& target)
{
    // Renaming onto another preset replaces it, which is kept in the Replaced folder. The rename itself
    // never replaces: a preset another process saved under the name in between moves aside as well.
    for (int attempt = 1;; ++attempt)
    {
        if (nameIsHeld (destination))
        {
            // One that another process moved away in between is as good as moved; one that another put
            // there since is tried again.
            if (const auto moved = ReplacedPresets::moveAside (destination); moved.failed() && nameIsHeld (destination))
            {
                // Up to 100 tries while other processes keep putting a file back at the name.
                if (attempt < renameAttempts)
                    continue;
                return juce::Result::fail ("the preset named " + target + " could not be moved into "
                                           + getReplacedFolder().getFullPathName() + ": " + moved.getErrorMessage());
            }
            // If the displaced preset was current, the name falls back to the init preset before
            // the rename below.
            forgetPreset (target);
        }
        const auto renamed = PresetFolderRename::withoutReplacing (folder.getFolder(), source, destination);
        // A name taken in between loops back to move that file aside too; the last attempt returns
        // whatever it got.
        if (renamed.wasOk() || ! renamed.nameTaken || attempt == renameAttempts)
            return renamed.result;
    }
}

float PresetManager::measureGain()
{
    // Without a measuring hook the gain stays at the generator's starting value.
    return onMeasureGain ? onMeasureGain() : unmeasuredGain;
}

bool PresetManager::presetFileExists (const juce::String& name) const
{
    const auto file = folder.fileFor (name);
    return file && file->existsAsFile();
}

bool PresetManager::isAnotherPreset (const juce::String& name, const juce::String& other) const
{
    const auto file = folder.fileFor (name.trim()), otherFile = folder.fileFor (other);
    // True only when name's file exists and is not the same file as other's; a rejected other name
    // never counts as the same.
    return file && file->existsAsFile() && ! (otherFile && Platform::namesOneFile (*file, *otherFile));
}

// Makes, saves and clears away leftovers for a whole run on the calling thread, with no deadlines.
bool PresetManager::generatePresets (const GeneratorOptions& options)
{
    const auto run = startGenerating (options);
    while (generateNext (*run))
        ;
    return run->hasWrittenAll();
}

std::unique_ptr<PresetGenerator> PresetManager::startGenerating (const GeneratorOptions& options)
{
    // The files the run may write over are fixed now, before it makes anything.
    return startRun (options, ReplaceablePresets (presetFilesReplacedBy (options)));
}

std::unique_ptr<PresetGenerator> PresetManager::startRun (const GeneratorOptions& options, ReplaceablePresets replaceable)
{
    return std::make_unique<PresetGenerator> (*this, *parameterTree, options, std::move (replaceable));
}

bool PresetManager::generateNext (PresetGenerator& run, PresetGenerator::Deadline endBy)
{
    // True only for this call, so saves outside a generator step are not stamped generated.
    const juce::ScopedValueSetter<bool> markGenerated (pendingGenerated, true);
    if (run.step (endBy))
        return true;
    // After the last save, finishRun moves leftovers aside in slices; this returns true while it
    // has more to do.
    return ! finishRun (run, endBy);
}

bool PresetManager::finishRun (PresetGenerator& run, PresetGenerator::Deadline endBy)
{
    // A run that could not write every preset leaves every one it did not write over in the list.
    if (run.getPresetsNotWritten() != 0)
        return true;
    while (const auto file = run.nextLeftover())
    {
        // A failed move counts only if the file is still there; one that vanished meanwhile is as
        // good as moved.
        if (const auto moved = ReplacedPresets::moveAside (*file); moved.failed() && nameIsHeld (*file))
            run.noteNotMovedAside (moved.getErrorMessage());
        // Dropped whether or not the move succeeded.
        infoCache.erase (PresetFolder::nameOf (*file));
        if (endBy && std::chrono::steady_clock::now() >= *endBy)
            return false;
    }
    return true;
}

int PresetManager::countPresetsReplacedBy (const GeneratorOptions& options)
{
    return presetFilesReplacedBy (options).size();
}

int PresetManager::countOwnKitsReplacedBy (const GeneratorOptions& options)
{
    return ownKitFilesReplacedBy (options).size();
}

juce::Array<juce::File> PresetManager::presetFilesReplacedBy (const GeneratorOptions& options)
{
    // A run that adds to the existing presets replaces nothing.
    if (options.addToExisting)
        return {};
    // Synth runs replace generated non-kit presets, drum runs generated kits; an all-types run
    // also replaces its own earlier kit.
    auto replaced = generatedPresetFiles (PresetGenerator::isDrumRun (options));
    replaced.addArray (ownKitFilesReplacedBy (options));
    return replaced;
}

juce::Array<juce::File> PresetManager::ownKitFilesReplacedBy (const GeneratorOptions& options)
{
    // A run of all types makes the kit too, and replaces the one it made before.
    juce::Array<juce::File> kits;
    if (options.addToExisting || ! PresetGenerator::makesOwnKit (options))
        return kits;
    // Among generated kits, only those named as the own kit or one of its counter forms count;
    // kits of drum runs stay.
    for (const auto& kit : generatedPresetFiles (true))
        if (PresetGenerator::isOwnKitName (PresetFolder::nameOf (kit)))
            kits.add (kit);
    return kits;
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
        // Only presets whose mode is not synth are read; a write failure makes the whole pass
        // return false while the rest are still tried.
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
                // Erased for every changed preset, whether its write worked or not.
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
        PresetMigrations::deleteOldFactoryMarkers (folder.getFolder());

        // The set is made on the live tree. Like the instrument library, the install gives the sound and
        // the current preset's name back afterwards: a first start plays and shows what it would have
        // without it. (The harmonics, which every generated patch empties, are empty at construction.)
        const auto sound = parameterTree->copyState();
        const auto current = currentPresetName.getWhole();
        // The factory set may replace every synth preset that is not a favourite, generated or
        // not, and runs with no deadline, holding this thread until done.
        const auto run = startRun (PresetMigrations::factoryOptions(), ReplaceablePresets (unfavouredSynthPresetFiles()));
        while (generateNext (*run))
            ;
        parameterTree->replaceState (sound);
        currentPresetName.restore (current);
        // Kept for the editor to fetch once through takeFactoryInstallProblem.
        factoryInstallProblem = run->describeProblems();
        return run->hasWrittenAll();
    });
}

juce::String PresetManager::takeFactoryInstallProblem()
{
    // Returns the text and leaves the member empty, so each problem is handed out once.
    return std::exchange (factoryInstallProblem, {});
}

juce::Array<juce::File> PresetManager::unfavouredSynthPresetFiles()
{
    juce::Array<juce::File> unfavoured;
    for (const auto& file : presetFiles())
    {
        // Read through the info cache, so only uncached names cost a file read.
        const auto info = getPresetInfo (PresetFolder::nameOf (file));
        if (info.mode == (int) EngineMode::Synth && ! info.favourite)
            unfavoured.add (file);
    }
    return unfavoured;
}

void PresetManager::removeGeneratedPresets (bool drumKits)
{
    for (const auto& file : generatedPresetFiles (drumKits))
    {
        infoCache.erase (PresetFolder::nameOf (file));
        // Each move's result is ignored; the cache entry is dropped first either way.
        ReplacedPresets::moveAside (file);
    }
}

juce::Array<juce::File> PresetManager::generatedPresetFiles (bool drumKits)
{
    // From the facts the list already holds: the question before a replacing run and the run's start
    // each ask, and reading every preset file again held the message thread half a second per thousand.
    juce::Array<juce::File> generated;
    for (const auto& file : presetFiles())
    {
        const auto name = PresetFolder::nameOf (file);
        const auto info = getPresetInfo (name);
        // Only presets whose mode reads as synth qualify; the "Drums - " prefix, not the mode,
        // splits kits from other presets, and favourites are never included.
        if (info.mode == (int) EngineMode::Synth && name.startsWith ("Drums - ") == drumKits && info.generated && ! info.favourite)
            generated.add (file);
    }
    return generated;
}
