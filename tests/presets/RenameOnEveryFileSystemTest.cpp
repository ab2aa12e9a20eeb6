/*
 * Runs the same rename checks on three kinds of file system, with each case in a home of its own.
 * DataHomeOn picks a folder for the home: a TempFolder, or a mkdtemp folder under
 * AMBREL_CASE_BLIND_FOLDER for the case-blind kind. It points XDG_DATA_HOME there, creates the
 * presets folder and, for the kind without exclusive steps, turns those steps off until it is
 * destroyed. The first test checks the list, the current name, the Replaced count and the loaded
 * GAIN after each rename. The second leaves a file under the hidden name and expects a new manager
 * to give it back its name.
 */
#include "platform/ExclusiveRename.h"
#include "presets/PresetManager.h"
#include "presets/PresetTestProcessor.h"
#include "presets/ReplacedPresets.h"
#include "presets/SameFileRename.h"

#include "support/PackFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    // The file systems a presets folder lives on: an ordinary one, one without no-replace renames and
    // hard links (as FUSE exFAT and FAT), and a real one that ignores letter case, when the machine has
    // one mounted and names a folder on it in AMBREL_CASE_BLIND_FOLDER (skipped otherwise).
    enum class FileSystem { ordinary, withoutExclusiveSteps, caseBlind };

    // A data home of its own on the file system, for one case.
    class DataHomeOn
    {
    public:
        // XDG_DATA_HOME names the new folder before the presets folder is created, so the folder
        // is made inside this home.
        explicit DataHomeOn (FileSystem fileSystem)
            : exclusiveSteps (fileSystem == FileSystem::withoutExclusiveSteps)
        {
            if (fileSystem == FileSystem::caseBlind)
            {
                const auto* mount = std::getenv ("AMBREL_CASE_BLIND_FOLDER");
                // With the variable unset, or if mkdtemp fails, folder stays empty, exists()
                // returns false and the test skips.
                if (mount == nullptr)
                    return;
                // mkdtemp overwrites the trailing XXXXXX in this buffer, so pattern then holds the
                // path it created.
                auto pattern = juce::File (mount).getChildFile ("ambrel-rename-XXXXXX").getFullPathName().toStdString();
                if (::mkdtemp (pattern.data()) == nullptr)
                    return;
                folder = juce::File (pattern);
                // This folder is not owned by a TempFolder, so the destructor must remove it.
                ownedOutsideTemp = true;
            }
            else
            {
                temp = std::make_unique<TempFolder> ("ambrel-rename");
                folder = temp->get();
            }
            environment = std::make_unique<testing_support::ScopedEnvironment> ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8());
            PresetManager::getPresetsFolder().createDirectory();
            Platform::setExclusiveStepsUnsupportedForTests (exclusiveSteps);
        }

        ~DataHomeOn()
        {
            // The flag is cleared even when the constructor returned early, so the next case never
            // inherits it.
            Platform::setExclusiveStepsUnsupportedForTests (false);
            if (ownedOutsideTemp)
                testing_support::removeTree (folder);
        }

        // An empty File means no case-blind folder was found.
        bool exists() const { return folder != juce::File(); }

    private:
        bool exclusiveSteps;
        juce::File folder;
        bool ownedOutsideTemp = false;
        std::unique_ptr<TempFolder> temp;
        std::unique_ptr<testing_support::ScopedEnvironment> environment;
    };

    // Sorts with letter case ignored, as the names at the check are sorted, so "Lead" and "PAD"
    // compare in the same order on both sides.
    juce::StringArray sorted (std::vector<const char*> names)
    {
        juce::StringArray result;
        for (const auto* name : names)
            result.add (name);
        result.sort (true);
        return result;
    }

    // Counts only the files directly in the Replaced folder, not those in subfolders.
    int replacedCount()
    {
        return ReplacedPresets::folderIn (PresetManager::getPresetsFolder()).findChildFiles (juce::File::findFiles, false, "*").size();
    }

    class RenameOnEveryFileSystem : public ::testing::TestWithParam<FileSystem>
    {
    };

    // What a rename leaves in the list and in the Replaced folder, and whether the Edit dialog asks
    // before it: only a rename onto another preset replaces anything.
    TEST_P (RenameOnEveryFileSystem, ReplacesOnlyAnotherPreset)
    {
        // before is the list saved first and after is the list expected once the rename is done.
        // For example, "Pad" to "Lead" with both saved asks first, leaves only "Lead" and moves
        // one file aside. A change of letter case alone replaces nothing.
        const struct
        {
            const char* from;
            const char* to;
            std::vector<const char*> before, after;
            bool asks;
            int replaced;
        } cases[] {
            { "Pad", "pad", { "Pad" }, { "pad" }, false, 0 },
            { "Pad", "PAD", { "Lead", "Pad" }, { "Lead", "PAD" }, false, 0 },
            { "Pad", "Keys", { "Pad" }, { "Keys" }, false, 0 },
            { "Pad", "Lead", { "Lead", "Pad" }, { "Lead" }, true, 1 },
        };
        for (const auto& c : cases)
        {
            // A DataHomeOn is built for each case, so every case starts from an empty folder.
            const DataHomeOn home (GetParam());
            if (! home.exists())
            {
                GTEST_SKIP() << "no folder on a file system that ignores letter case (AMBREL_CASE_BLIND_FOLDER)";
            }
            PresetTestProcessor processor;
            PresetManager manager (processor.parameters);
            for (const auto* name : c.before)
            {
                // Only the preset being renamed gets 0.25, so the final load shows which file now
                // holds the name. After "Pad" to "Lead", loading "Lead" gives 0.25, not the 0.75
                // of the old "Lead".
                processor.set ("GAIN", juce::String (name) == c.from ? 0.25f : 0.75f);
                ASSERT_TRUE (manager.savePreset (name)) << name;
            }
            if (GetParam() == FileSystem::caseBlind && juce::String (c.from).equalsIgnoreCase (c.to))
            {
                // If the folder does not find "pad" under "PAD", it is not really case blind, and
                // this case would prove nothing about it.
                ASSERT_TRUE (manager.presetFileExists (c.to)) << "the folder heeds letter case";
            }
            const auto where = juce::String (c.from) + " -> " + c.to;

            // A dialog question is expected only when the target names a preset other than the
            // source.
            EXPECT_EQ (manager.isAnotherPreset (c.to, c.from), c.asks) << where;
            const auto renamed = manager.renamePreset (c.from, c.to);
            ASSERT_TRUE (renamed.wasOk()) << where << ": " << renamed.getErrorMessage();

            auto names = manager.getPresetNames();
            names.sort (true);
            EXPECT_EQ (names, sorted (c.after)) << where;
            EXPECT_EQ (manager.currentPresetName, c.to) << where;
            EXPECT_EQ (replacedCount(), c.replaced) << where;
            ASSERT_TRUE (manager.loadPreset (c.to)) << where;
            EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.25f) << where;
        }
    }

    // A process that died between the steps of a rename through the hidden name: the next start gives the
    // preset the name it was going to.
    TEST_P (RenameOnEveryFileSystem, AStartFinishesARenameCutShort)
    {
        const DataHomeOn home (GetParam());
        if (! home.exists())
        {
            GTEST_SKIP() << "no folder on a file system that ignores letter case (AMBREL_CASE_BLIND_FOLDER)";
        }
        PresetTestProcessor processor;
        {
            PresetManager before (processor.parameters);
            processor.set ("GAIN", 0.25f);
            ASSERT_TRUE (before.savePreset ("pad"));
        }
        const auto folder = PresetManager::getPresetsFolder();
        // Leaves the preset under the hidden name, as a process killed between the two steps of
        // the rename would.
        ASSERT_TRUE (folder.getChildFile ("pad.xml").moveFileTo (folder.getChildFile (SameFileRename::hiddenPrefix + juce::String ("pad.xml"))));

        PresetManager restarted (processor.parameters);
        EXPECT_EQ (restarted.getPresetNames(), juce::StringArray ("pad"));
        ASSERT_TRUE (restarted.loadPreset ("pad"));
        EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.25f);
        // The restart must also leave no file under the hidden prefix.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, SameFileRename::hiddenPrefix + juce::String ("*")).size(), 0);
    }

    INSTANTIATE_TEST_SUITE_P (Presets, RenameOnEveryFileSystem,
                              ::testing::Values (FileSystem::ordinary, FileSystem::withoutExclusiveSteps, FileSystem::caseBlind),
                              [] (const auto& fileSystem)
                              {
                                  switch (fileSystem.param)
                                  {
                                      case FileSystem::ordinary: return std::string ("Ordinary");
                                      case FileSystem::withoutExclusiveSteps: return std::string ("WithoutExclusiveSteps");
                                      case FileSystem::caseBlind: return std::string ("CaseBlind");
                                  }
                                  // Reached only if the value matches none of the three cases.
                                  return std::string();
                              });
}
