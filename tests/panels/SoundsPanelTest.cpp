/*
 * Tests the sound catalogue and SoundsPanel, which downloads archives, installs them as packs and
 * turns their instruments into presets. A LocalHttpServer serves archives that bsdtar builds from
 * staged folders, and catalogues handed to the panel point its rows at that server; RefusingPort
 * supplies an address that refuses connections. Tests follow the row buttons and the Add URL
 * button, whose texts end at Installed or Retry, and the status labels, pumping the message loop
 * meanwhile. Downloads belong to the processor's pack imports, so panels can be destroyed and
 * reopened while one runs.
 */
#include "panels/SoundsPanel.h"
#include "content/DrumGizmoFixture.h"
#include "content/PackDownload.h"
#include "engine/processor/AmbrelProcessor.h"
#include "platform/ChildProcessRunner.h"
#include "support/LocalHttpServer.h"
#include "panels/PanelTestSupport.h"
#include "support/MessagePump.h"
#include "support/OfflineRender.h"
#include "support/SampleFixtures.h"
#include "support/Snapshot.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Times out on wall-clock time, 30 s by default. The unsigned millisecond difference stays
    // correct even when the counter wraps around.
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMs = 30000)
    {
        const auto started = juce::Time::getMillisecondCounter();
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() - started > (juce::uint32) timeoutMs)
                return false;
            pumpMessagesFor (10);
        }
        return true;
    }

    TEST (SoundsCatalog, HoldsTheEntriesInTheirOrderWithDerivedLicences)
    {
        // The catalogue has 102 entries, four of them drum kits. An entry has a folder exactly
        // when it downloads directly, and any address it has is https.
        const auto& catalog = getCatalog();
        ASSERT_EQ (catalog.size(), 102u);
        int drumKits = 0;
        for (const auto& item : catalog)
        {
            drumKits += item.drumKit ? 1 : 0;
            EXPECT_EQ (item.folder.isNotEmpty(), item.directDownload) << item.name;
            EXPECT_TRUE (item.url.isEmpty() || item.url.startsWith ("https://")) << item.name;
        }
        EXPECT_EQ (drumKits, 4);
        EXPECT_EQ (catalog.front().folder, "Salamander");
        EXPECT_TRUE (catalog.front().openLicence);
        // Entry 4's licence must not count as open; the licence is printed on failure.
        EXPECT_FALSE (catalog[4].openLicence) << catalog[4].licence;
        EXPECT_EQ (catalog.back().name, "Cinematic Textures");
    }

    // Every archive the catalogue downloads is the pack folder and archive type it was planned with.
    TEST (SoundsCatalog, DirectEntriesNameTheirPlannedFolderAndArchiveType)
    {
        struct Planned
        {
            const char* folder;
            const char* archiveType;
        };
        // Rickenbacker4001 (.zip) is missing: its publisher offers only a repository page, which the
        // entry opens instead.
        const Planned planned[] = {
            { "Salamander", ".tar.xz" }, { "UprightKW", ".7z" }, { "PianoFB", ".7z" }, { "TolvaneEP", ".zip" },
            { "jRhodes", ".zip" }, { "SonatinaSSO", ".zip" }, { "NylonGuitar", ".7z" }, { "SteelGuitar", ".tar.xz" },
            { "ElectricGuitar", ".7z" }, { "FingerBassYR", ".7z" }, { "PickedBassYR", ".7z" }, { "Growlybass", ".zip" },
            { "Recorder", ".7z" }, { "Clarinet", ".tar.xz" }, { "TenorSax", ".tar.xz" }, { "ButtonAccordion", ".7z" },
            { "DRSKitMinimal", ".tar.gz" }, { "SkarnelKit", ".zip" }, { "Torvbrack", ".zip" },
        };

        // The direct-download entries, in catalogue order, must match planned one for one by
        // folder. Where an entry has an address, it must be https and end in the planned archive
        // extension.
        std::vector<const CatalogItem*> direct;
        for (const auto& item : getCatalog())
            if (item.directDownload)
                direct.push_back (&item);
        ASSERT_EQ (direct.size(), std::size (planned));
        for (size_t i = 0; i < direct.size(); ++i)
        {
            const auto& item = *direct[i];
            EXPECT_EQ (item.folder, planned[i].folder);
            if (item.url.isNotEmpty())
            {
                EXPECT_TRUE (item.url.startsWith ("https://")) << item.name;
                EXPECT_TRUE (item.url.endsWith (planned[i].archiveType)) << item.name << ": " << item.url;
            }
        }

        // The entry left out of planned is found by name and must open a page instead of
        // downloading.
        const auto rickenbacker = std::find_if (getCatalog().begin(), getCatalog().end(),
                                                [] (const CatalogItem& item) { return item.name.startsWith ("Rickenbacker"); });
        ASSERT_NE (rickenbacker, getCatalog().end());
        EXPECT_FALSE (rickenbacker->directDownload);
        EXPECT_TRUE (rickenbacker->url.startsWith ("https://github.com/"));
    }

    class SoundsPanelTest : public ::testing::Test
    {
    protected:
        AmbrelProcessor processor;

        // The bytes of an archive (its type from the name) holding one SFZ instrument with its sample.
        static std::string sfzArchive (const juce::String& archiveName, const juce::String& sfzName)
        {
            // Stages a folder holding a 0.2 s C4 sine (8820 samples at 44100 Hz) and an SFZ that
            // maps it to key 60, then returns that folder archived as bytes.
            TempFolder staging ("ambrel-pack");
            const auto pack = staging.child ("pack");
            pack.createDirectory();
            testing_support::writeWav (pack.getChildFile ("c4.wav"), testing_support::makeSine (261.63, 44100.0, 8820), 44100.0);
            pack.getChildFile (sfzName).replaceWithText ("<region> sample=c4.wav key=60\n");
            return archiveOf (pack, staging.child (archiveName));
        }

        // The folder's content packed into the archive (its type from the name), as bytes.
        static std::string archiveOf (const juce::File& folder, const juce::File& archive)
        {
            // bsdtar -a picks the compression from the archive's extension, and -C with "." stores
            // paths relative to the folder. The run is bounded at 60000 ms.
            Platform::ChildProcessRunner::run ({ "/usr/bin/bsdtar", "-a", "-cf", archive.getFullPathName(), "-C",
                                                 folder.getFullPathName(), "." }, 60000);
            juce::MemoryBlock bytes;
            archive.loadFileAsData (bytes);
            // The bytes are copied as-is into a std::string, which can hold zero bytes, to serve
            // as the server's reply body.
            return std::string ((const char*) bytes.getData(), bytes.getSize());
        }

        // Pastes the address and presses "Add URL"; true once the download has ended either way.
        static bool pasteAndAdd (SoundsPanel& panel, const juce::String& address)
        {
            panel.getUrlEditor().setText (address);
            // Pending messages run first, so the panel reacts to the new text before the click; an
            // edited address resets the button to Add URL.
            pumpPendingMessages();
            panel.getAddUrlButton().triggerClick();
            return waitForEnd (panel.getAddUrlButton());
        }

        // Runs the message loop until the download the button started has ended either way.
        static bool waitForEnd (const juce::Button& button)
        {
            // Installed and Retry are the only end states waited for; the result is that of
            // pumpMessagesUntil.
            return pumpMessagesUntil ([&]
            {
                const auto text = button.getButtonText();
                return text == "Installed" || text == "Retry";
            });
        }
    };

    TEST_F (SoundsPanelTest, RowsShowCategoriesLicencesAndStates)
    {
        // The pack folder gets an instrument file and the installedMarker file, and the panel
        // built next shows row 0 as Installed and disabled.
        AmbrelProcessor::getInstrumentsFolder().getChildFile ("Salamander/Grand/piano.sfz").create();
        AmbrelProcessor::getInstrumentsFolder().getChildFile ("Salamander/" + PackDownload::installedMarker).create();
        SoundsPanel panel (processor);
        panel.setBounds (0, 0, 1280, 900);

        ASSERT_EQ (panel.getNumRows(), 102);
        // Only the first row of a category carries the category name in capitals; each row then
        // gives the name, licence and approximate size.
        EXPECT_EQ (panel.getRowName (0), "PIANOS   Grand Piano (Salamander)    [CC-BY 3.0, ~1300 MB]");
        EXPECT_EQ (panel.getRowName (1), "Upright Piano (KW)    [CC0, ~72 MB]");
        EXPECT_EQ (panel.getRowButton (0).getButtonText(), "Installed");
        EXPECT_FALSE (panel.getRowButton (0).isEnabled());
        EXPECT_EQ (panel.getRowButton (1).getButtonText(), "Download");

        const auto& catalog = getCatalog();
        for (int row = 0; row < panel.getNumRows(); ++row)
        {
            const auto& item = catalog[(size_t) row];
            if (item.name.startsWith ("Crocell"))
            {
                EXPECT_TRUE (panel.getRowName (row).endsWith ("~0 MB]"));
                // The expected text is given as UTF-8 bytes read through CharPointer_UTF8, so
                // juce::String decodes them the way the panel's text is stored.
                EXPECT_EQ (panel.getRowButton (row).getButtonText(), juce::String (juce::CharPointer_UTF8 ("Open \xe2\x86\x97")));
            }
            // Only Salamander is installed here: every other row's button works exactly when it has an address.
            if (row > 0)
            {
                EXPECT_EQ (panel.getRowButton (row).isEnabled(), item.url.isNotEmpty()) << item.name;
            }
            if (item.url.isEmpty())
            {
                EXPECT_EQ (panel.getRowState (row).getText(), "no address") << item.name;
                // A row without an address reads "no address" in a colour other than 0xff7a9a6a.
                EXPECT_NE (panel.getRowState (row).findColour (juce::Label::textColourId), juce::Colour (0xff7a9a6a)) << item.name;
            }
            else
            {
                EXPECT_EQ (panel.getRowState (row).getText(), "") << item.name;
            }
        }

        // The drum rows: three kits without an address, then web pages.
        int drumsRow = 0;
        while (drumsRow < panel.getNumRows() && ! panel.getRowName (drumsRow).contains ("DRSKit"))
            ++drumsRow;
        ASSERT_LT (drumsRow, panel.getNumRows());
        auto& drskit = panel.getRowButton (drumsRow);
        // Scrolls the row list so that the drum rows sit near the top of the snapshot.
        drskit.findParentComponentOfClass<juce::Viewport>()->setViewPosition (0, drskit.getY() - 100);
        EXPECT_TRUE (testing_support::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()),
                                                    "sounds-panel-drums.png").existsAsFile());
    }

    TEST_F (SoundsPanelTest, PastedAddressesNameTheirPackFolder)
    {
        // The folder is the last path element before any query, with its archive extension
        // removed, including double ones such as .tar.xz. An address without a file name falls
        // back to Custom.
        EXPECT_EQ (SoundsPanel::folderFromAddress ("https://host/files/Piano-2.7z?dl=1"), "Piano-2");
        EXPECT_EQ (SoundsPanel::folderFromAddress ("https://host/x.tar.xz"), "x");
        EXPECT_EQ (SoundsPanel::folderFromAddress ("https://host/"), "Custom");

        SoundsPanel panel (processor);
        // File names that come down to dots are refused with "bad URL", and an ftp address gets
        // its own message.
        for (const auto* address : { "https://host/..zip", "https://host/a.zip#/..", "https://host/...zip" })
        {
            panel.getUrlEditor().setText (address);
            panel.getAddUrlButton().triggerClick();
            pumpMessagesFor (20);
            EXPECT_EQ (panel.getStatusLabel().getText(), "bad URL") << address;
        }
        panel.getUrlEditor().setText ("ftp://host/a.zip");
        panel.getAddUrlButton().triggerClick();
        pumpMessagesFor (20);
        EXPECT_EQ (panel.getStatusLabel().getText(), "Only http:// and https:// addresses can be downloaded.");
    }

    TEST_F (SoundsPanelTest, AFinishedSfzDownloadBecomesPresetsAndIsReported)
    {
        LocalHttpServer server;
        server.setReply ({ 200, sfzArchive ("MyRhodes.zip", "Rhodes.sfz") });

        SoundsPanel panel (processor);
        int installed = 0;
        panel.onInstalled = [&] { ++installed; };
        panel.getUrlEditor().setText (server.baseUrl() + "/MyRhodes.zip");
        panel.getAddUrlButton().triggerClick();
        // Waits until onInstalled fires or the button shows Retry, so a failed download ends the
        // wait instead of running to the timeout.
        ASSERT_TRUE (pumpUntil ([&] { return installed > 0 || panel.getAddUrlButton().getButtonText() == "Retry"; }));

        // Rhodes.sfz becomes the preset "Pianos - Rhodes", and both the status label and the
        // presets folder show it.
        EXPECT_EQ (panel.getStatusLabel().getText(), "installed: made the preset Pianos - Rhodes");
        EXPECT_EQ (panel.getAddUrlButton().getButtonText(), "Installed");
        EXPECT_FALSE (panel.getAddUrlButton().isEnabled());
        EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("Pianos - Rhodes.xml").existsAsFile());
    }

    TEST_F (SoundsPanelTest, TwoPastedAddressesInARowBothInstall)
    {
        LocalHttpServer server;
        SoundsPanel panel (processor);
        int installed = 0;
        panel.onInstalled = [&] { ++installed; };

        server.setReply ({ 200, sfzArchive ("Clarinet.zip", "Clarinet.sfz") });
        ASSERT_TRUE (pasteAndAdd (panel, server.baseUrl() + "/Clarinet.zip"));
        EXPECT_EQ (panel.getAddUrlButton().getButtonText(), "Installed");
        EXPECT_FALSE (panel.getAddUrlButton().isEnabled());

        // A new address: the button offers to add it.
        panel.getUrlEditor().setText (server.baseUrl() + "/Oboe.7z");
        pumpPendingMessages();
        // Editing the address after an install turns the button back into an enabled Add URL.
        EXPECT_EQ (panel.getAddUrlButton().getButtonText(), "Add URL");
        EXPECT_TRUE (panel.getAddUrlButton().isEnabled());

        server.setReply ({ 200, sfzArchive ("Oboe.7z", "Oboe.sfz") });
        ASSERT_TRUE (pasteAndAdd (panel, server.baseUrl() + "/Oboe.7z"));
        EXPECT_EQ (panel.getAddUrlButton().getButtonText(), "Installed");
        EXPECT_EQ (installed, 2);
        EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("Woodwinds - Clarinet.xml").existsAsFile());
        EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("Woodwinds - Oboe.xml").existsAsFile());
    }

    TEST_F (SoundsPanelTest, FailedDownloadsShowTheirReason)
    {
        LocalHttpServer server;
        const RefusingPort closedPort;
        // A one-row catalogue whose address points at the server; its fields follow CatalogItem's
        // aggregate order.
        const std::vector<CatalogItem> catalog {
            { "Pianos", "Gone Piano", server.baseUrl() + "/GonePiano.7z", "GonePiano", "CC0", true, 5, true, false }
        };
        SoundsPanel panel (processor, catalog);

        struct Case
        {
            LocalHttpServer::Reply reply;
            juce::String address;
            juce::String shown;
        };
        // Three failures: a 404 reply, a body of "<" bytes that bsdtar cannot read, and a port
        // that refuses connections. Each must show its reason and leave Retry enabled.
        const Case cases[] = {
            { { 404, "gone" }, server.baseUrl() + "/Missing.zip", "Download failed. (server said 404)" },
            { { 200, std::string (8192, '<') }, server.baseUrl() + "/Page.zip", "Download failed. (not an archive bsdtar can read)" },
            { {}, closedPort.baseUrl() + "/Closed.zip", "Download failed. (could not connect)" },
        };
        for (const auto& c : cases)
        {
            server.setReply (c.reply);
            ASSERT_TRUE (pasteAndAdd (panel, c.address)) << c.address;
            EXPECT_EQ (panel.getStatusLabel().getText(), c.shown) << c.address;
            EXPECT_EQ (panel.getAddUrlButton().getButtonText(), "Retry") << c.address;
            EXPECT_TRUE (panel.getAddUrlButton().isEnabled()) << c.address;
        }

        server.setReply ({ 404, "gone" });
        // A catalogue row fails the same way and shows the reason in its own state label.
        panel.getRowButton (0).triggerClick();
        ASSERT_TRUE (waitForEnd (panel.getRowButton (0)));
        EXPECT_EQ (panel.getRowState (0).getText(), "Download failed. (server said 404)");
        EXPECT_EQ (panel.getRowButton (0).getButtonText(), "Retry");

        panel.setBounds (0, 0, 1280, 900);
        EXPECT_TRUE (testing_support::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()),
                                                    "sounds-panel-failed.png").existsAsFile());
    }

    TEST_F (SoundsPanelTest, ADrumKitShowsInstalledAfterItsImportAndWhenThePanelOpensAgain)
    {
        TempFolder staging ("ambrel-kit");
        const auto kit = staging.child ("kit/Rock");
        for (const auto* name : { "Kick-Hard", "Snare-Hard" })
            drumgizmo_fixture::copyRockKitSample (juce::String (name) + ".wav",
                                                  kit.getChildFile ("pieces/samples/" + juce::String (name) + ".wav"));
        // A kit of three instruments where Gong has no sample files, so only two of the three
        // become pads.
        drumgizmo_fixture::writeKit (kit.getChildFile ("Rock.xml"), { drumgizmo_fixture::simpleInstrument ("Kick-Hard", "pieces"),
                                                                      drumgizmo_fixture::simpleInstrument ("Snare-Hard", "pieces"),
                                                                      { "Gong", "pieces/gong.xml", {}, {} } });
        LocalHttpServer server;
        server.setReply ({ 200, archiveOf (staging.child ("kit"), staging.child ("RockKit.tar.gz")) });
        // Two rows with the same address and kit but different folders, so the second install
        // finds the preset that the first one made.
        const std::vector<CatalogItem> catalog {
            { "Drums", "Rock Kit", server.baseUrl() + "/RockKit.tar.gz", "RockKit", "CC0", true, 1, true, true },
            { "Drums", "Rock Kit", server.baseUrl() + "/RockKit.tar.gz", "RockKitAgain", "CC0", true, 1, true, true },
        };

        {
            SoundsPanel panel (processor, catalog);
            EXPECT_EQ (panel.getRowButton (0).getButtonText(), "Download");
            panel.getRowButton (0).triggerClick();
            ASSERT_TRUE (waitForEnd (panel.getRowButton (0)));
            EXPECT_EQ (panel.getRowState (0).getText(), "installed");
            EXPECT_EQ (panel.getRowButton (0).getButtonText(), "Installed");
            EXPECT_EQ (panel.getStatusLabel().getText(), "Rock Kit: 2 of 3 instruments became pads");
        }
        EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("Drums - Rock Kit.xml").existsAsFile());

        SoundsPanel reopened (processor, catalog);
        // The reopened panel reads the installed state from disk. The server saw a single request,
        // so opening the panel again downloads nothing.
        EXPECT_EQ (reopened.getRowButton (0).getButtonText(), "Installed");
        EXPECT_FALSE (reopened.getRowButton (0).isEnabled());
        EXPECT_EQ (server.requests().size(), 1u);

        // The same kit from another pack: its preset is there already, and the row says so.
        reopened.getRowButton (1).triggerClick();
        ASSERT_TRUE (waitForEnd (reopened.getRowButton (1)));
        EXPECT_EQ (reopened.getRowButton (1).getButtonText(), "Installed");
        EXPECT_EQ (reopened.getRowState (1).getText(), "no new preset");
        EXPECT_EQ (reopened.getStatusLabel().getText(), "Rock Kit: no new preset, its kit already has the preset Drums - Rock Kit");
    }

    // A pack whose download went well says which presets it made, or why it made none: here the two
    // electric-bass packs of the catalogue, whose instruments the rules give one preset name, then
    // pasted archives whose instrument is one more electric bass, is new, has its presets already or
    // cannot be read.
    TEST_F (SoundsPanelTest, APackSaysWhichPresetsItMadeOrWhyItMadeNone)
    {
        LocalHttpServer server;
        std::vector<CatalogItem> basses;
        // Both bass entries are copied, with their addresses rewritten to the server as the folder
        // name plus .7z.
        for (const auto* name : { "Finger Bass (FreePats)", "Picked Bass (FreePats)" })
        {
            const auto entry = std::find_if (getCatalog().begin(), getCatalog().end(),
                                             [name] (const CatalogItem& item) { return item.name == name; });
            ASSERT_NE (entry, getCatalog().end());
            basses.push_back (*entry);
            basses.back().url = server.baseUrl() + "/" + entry->folder + ".7z";
        }
        SoundsPanel panel (processor, basses);
        panel.setBounds (0, 0, 1280, 900);
        for (int row = 0; row < 2; ++row)
        {
            server.setReply ({ 200, sfzArchive (basses[(size_t) row].folder + ".7z", basses[(size_t) row].folder + ".sfz") });
            panel.getRowButton (row).triggerClick();
            ASSERT_TRUE (waitForEnd (panel.getRowButton (row)));
        }
        EXPECT_EQ (panel.getRowState (0).getText(), "installed");
        EXPECT_EQ (panel.getRowState (1).getText(), "installed");
        EXPECT_EQ (panel.getRowButton (1).getButtonText(), "Installed");
        // The status label holds only the most recent install, here the second row's.
        EXPECT_EQ (panel.getStatusLabel().getText(), "Picked Bass (FreePats): made the preset Basses - Picked Bass YR");
        EXPECT_TRUE (testing_support::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()),
                                                    "sounds-panel-presets-made.png").existsAsFile());

        TempFolder staging ("ambrel-pack");
        const auto missingSample = staging.child ("missing");
        missingSample.createDirectory();
        testing_support::writeWav (missingSample.getChildFile ("c4.wav"), testing_support::makeSine (261.63, 44100.0, 4410), 44100.0);
        missingSample.getChildFile ("Oboe.sfz").replaceWithText ("<region> sample=gone.wav key=60\n");

        struct Case
        {
            std::string archive;
            juce::String address, shown;
        };
        // The cases run in order against one panel and share the presets folder. The second Grand
        // install gets names qualified by its SFZ name because the plain ones already exist, and
        // the Oboe archive's SFZ names a sample that is absent.
        const Case cases[] = {
            { sfzArchive ("Bass.zip", "FingerBass.sfz"), server.baseUrl() + "/Bass.zip",
              "installed: made the preset Basses - Finger Bass" },
            { sfzArchive ("Grand.zip", "salamander.sfz"), server.baseUrl() + "/Grand.zip",
              "installed: made the presets Pianos - Grand Concert, Pianos - Grand Intimate and Pianos - Grand Pop" },
            // The same pack again from another address, in a folder of its own: each preset is its own.
            { sfzArchive ("Grand.zip", "salamander.sfz"), server.baseUrl() + "/Grand.zip?again",
              "installed: made the presets Pianos - salamander (Grand Concert), Pianos - salamander (Grand Intimate) "
              "and Pianos - salamander (Grand Pop)" },
            { archiveOf (missingSample, staging.child ("Oboe.zip")), server.baseUrl() + "/Oboe.zip",
              "installed: no new preset, its SFZ instrument gave no sound (Sample files not found next to the .sfz)" },
        };
        for (const auto& c : cases)
        {
            server.setReply ({ 200, c.archive });
            ASSERT_TRUE (pasteAndAdd (panel, c.address)) << c.address;
            EXPECT_EQ (panel.getAddUrlButton().getButtonText(), "Installed") << c.address;
            EXPECT_EQ (panel.getStatusLabel().getText(), c.shown) << c.address;
        }

        // The pack from its first address again (into its own folder): its instruments have their presets.
        SoundsPanel again (processor, {});
        server.setReply ({ 200, sfzArchive ("Grand.zip", "salamander.sfz") });
        ASSERT_TRUE (pasteAndAdd (again, server.baseUrl() + "/Grand.zip"));
        EXPECT_EQ (again.getStatusLabel().getText(), "installed: no new preset, its instruments already have the presets "
                                                     "Pianos - Grand Concert, Pianos - Grand Intimate and Pianos - Grand Pop");
    }

    // A FreePats pack laid out as its publisher packs it (a folder named after the archive, the
    // instrument at its top, FLAC samples below it, a read-me), served under its catalogue file name:
    // its catalogue row installs it and the preset it becomes plays at the pitch of its keys.
    TEST_F (SoundsPanelTest, AFreePatsPackFromTheCatalogueInstallsAndPlays)
    {
        const auto& catalog = getCatalog();
        const auto entry = std::find_if (catalog.begin(), catalog.end(),
                                         [] (const CatalogItem& item) { return item.name == "Finger Bass (FreePats)"; });
        ASSERT_NE (entry, catalog.end());
        const auto fileName = entry->url.fromLastOccurrenceOf ("/", false, false);
        ASSERT_EQ (fileName, "FingerBassYR-SFZ+FLAC-20190930.7z");

        TempFolder staging ("ambrel-freepats");
        // top is pack/ plus the archive's name without .7z, the folder that the archive unpacks
        // into.
        const auto top = staging.child ("pack").getChildFile (fileName.upToLastOccurrenceOf (".7z", false, false));
        const auto sample = top.getChildFile ("samples/A2.flac");
        sample.getParentDirectory().createDirectory();
        {
            juce::FlacAudioFormat flac;
            auto stream = sample.createOutputStream();
            ASSERT_NE (stream, nullptr);
            // A mono 24-bit FLAC writer at 44100 Hz. The writer takes over the stream, hence the
            // release once it exists; the writer goes at the block's end, before the file is
            // archived.
            std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), 44100.0, 1, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            stream.release();
            // Two seconds of a 110 Hz tone, 88200 samples, matching the region's root key 45.
            const auto tone = testing_support::makeSine (110.0, 44100.0, 88200, 0.5f);
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }
        top.getChildFile ("FingerBassYR.sfz").replaceWithText ("<region> sample=samples/A2.flac lokey=28 hikey=67 pitch_keycenter=45\n");
        // The read-me's address becomes the preset's source, which is checked below.
        top.getChildFile ("readme.txt").replaceWithText ("Finger bass, licence CC0.\nhttps://freepats.zenvoid.org/ElectricGuitar/clean-electric-bass.html\n");

        LocalHttpServer server;
        server.setReply ({ 200, archiveOf (staging.child ("pack"), staging.child (fileName)) });
        auto local = *entry;
        local.url = server.baseUrl() + "/" + fileName;
        SoundsPanel panel (processor, { local });
        panel.getRowButton (0).triggerClick();
        ASSERT_TRUE (waitForEnd (panel.getRowButton (0)));
        ASSERT_EQ (panel.getRowState (0).getText(), "installed");
        // The request target shows that the catalogue's file name was used unchanged.
        EXPECT_EQ (server.requests().at (0).target, "/" + fileName.toStdString());

        const juce::String preset ("Basses - Electric Bass");
        ASSERT_TRUE (PresetManager::getPresetsFolder().getChildFile (preset + ".xml").existsAsFile());
        EXPECT_TRUE (processor.presetManager.isPresetDistributable (preset));
        EXPECT_EQ (processor.presetManager.getPresetInfo (preset).source,
                   "https://freepats.zenvoid.org/ElectricGuitar/clean-electric-bass.html");

        processor.presetManager.loadPreset (preset);
        ASSERT_TRUE (panel_testing::waitForSamples (processor));
        processor.prepareToPlay (44100.0, 480);
        // Note 57 lies an octave above root 45, so the 110 Hz sample must sound at 220 Hz. The
        // test renders 24000 samples in 480-sample blocks and measures peak and frequency over
        // samples 4800 to 9600, allowing 0.5 %.
        const auto played = testing_support::renderOffline (processor, 2, 24000, 480, [] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f), 0);
        });
        EXPECT_GT (testing_support::peakOf (played.audio, 4800, 9600), 0.01f);
        EXPECT_NEAR (testing_support::measureFrequency (played.audio, 0, 4800, 9600, 44100.0), 220.0, 220.0 * 0.005);
    }

    // The outcome of a download belongs to the processor: closing the editor while it runs loses nothing.
    // A panel opened meanwhile shows it under way and then how it went; once it is over, a panel shows
    // the pack installed, and its presets are there.
    TEST_F (SoundsPanelTest, ADownloadOutlivesThePanelThatStartedIt)
    {
        TempFolder staging ("ambrel-kit");
        const auto kit = staging.child ("kit/Rock");
        for (const auto* name : { "Kick-Hard", "Snare-Hard" })
            drumgizmo_fixture::copyRockKitSample (juce::String (name) + ".wav",
                                                  kit.getChildFile ("pieces/samples/" + juce::String (name) + ".wav"));
        drumgizmo_fixture::writeKit (kit.getChildFile ("Rock.xml"), { drumgizmo_fixture::simpleInstrument ("Kick-Hard", "pieces"),
                                                                      drumgizmo_fixture::simpleInstrument ("Snare-Hard", "pieces") });
        LocalHttpServer kitServer, sfzServer;
        // Both replies are held until release() is called, so the downloads stay under way while
        // panels come and go.
        kitServer.setReply ({ 200, archiveOf (staging.child ("kit"), staging.child ("RockKit.tar.gz")), {}, 0, false, true });
        sfzServer.setReply ({ 200, sfzArchive ("Clarinet.7z", "Clarinet.sfz"), {}, 0, false, true });
        const std::vector<CatalogItem> catalog {
            { "Drums", "Rock Kit", kitServer.baseUrl() + "/RockKit.tar.gz", "RockKit", "CC0", true, 1, true, true },
            { "Woodwinds", "Clarinet", sfzServer.baseUrl() + "/Clarinet.7z", "Clarinet", "CC0", true, 1, true, false },
        };
        const auto presets = PresetManager::getPresetsFolder();

        {
            SoundsPanel panel (processor, catalog);
            panel.getRowButton (0).triggerClick();
            panel.getRowButton (1).triggerClick();
            pumpPendingMessages();
            // The panel is destroyed at the end of this block while both downloads are still
            // running.
            ASSERT_EQ (panel.getRowState (1).getText(), "downloading...");
        }
        {
            SoundsPanel reopened (processor, catalog);
            // The reopened panel shows the running download as a disabled "..." button.
            EXPECT_EQ (reopened.getRowButton (0).getButtonText(), "...");
            EXPECT_FALSE (reopened.getRowButton (0).isEnabled());
            EXPECT_EQ (reopened.getRowState (0).getText(), "downloading...");
            kitServer.release();
            ASSERT_TRUE (waitForEnd (reopened.getRowButton (0)));
            EXPECT_EQ (reopened.getRowState (0).getText(), "installed");
            EXPECT_EQ (reopened.getStatusLabel().getText(), "Rock Kit: 2 of 2 instruments became pads");
        }
        EXPECT_TRUE (presets.getChildFile ("Drums - Rock Kit.xml").existsAsFile());

        // Finished with no panel at all.
        sfzServer.release();
        // With no panel alive, the Clarinet import still writes its preset; the wait also requires
        // isBusy to turn false, so the import has fully ended.
        ASSERT_TRUE (pumpUntil ([&] { return presets.getChildFile ("Woodwinds - Clarinet.xml").existsAsFile()
                                             && ! processor.getPackImports().isBusy ("Clarinet"); }));
        SoundsPanel later (processor, catalog);
        for (int row = 0; row < 2; ++row)
        {
            EXPECT_EQ (later.getRowButton (row).getButtonText(), "Installed") << row;
            EXPECT_FALSE (later.getRowButton (row).isEnabled()) << row;
        }
        // Each server saw one request, so reopening a panel never restarted a download.
        EXPECT_EQ (kitServer.requests().size(), 1u);
        EXPECT_EQ (sfzServer.requests().size(), 1u);
    }

    TEST_F (SoundsPanelTest, APanelClosedDuringADownloadIgnoresItsCompletion)
    {
        LocalHttpServer server;
        // The panel is destroyed right after the click, while the download is still under way. 1.5
        // s of pumping lets the download end, and the onInstalled callback, which captured
        // installed, must not run.
        server.setReply ({ 200, std::string (4096, 'x'), {}, 300 });
        int installed = 0;
        {
            SoundsPanel panel (processor);
            panel.onInstalled = [&] { ++installed; };
            panel.getUrlEditor().setText (server.baseUrl() + "/slow.zip");
            panel.getAddUrlButton().triggerClick();
        }
        pumpMessagesFor (1500);
        EXPECT_EQ (installed, 0);
    }
}
