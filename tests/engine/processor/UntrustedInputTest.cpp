// Inputs from the world that once hung the host for ever, aborted it at every start or took minutes,
// each handed to its real entry point in a process of its own, under an address-space limit and a
// deadline: each ends promptly with its error and changes nothing.
#include "content/ContentFiles.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/FactoryMarker.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    // Far above what each input takes now, far below what it took before.
    constexpr int deadlineMs = 60000;

    juce::MemoryBlock bytesOf (const juce::String& base64)
    {
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding (base64);
        return bytes;
    }

    void writeSample (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        writeWav (file, makeRamp (32), 44100.0, 16);
    }

    void makeLink (const juce::File& link, const juce::File& target)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    }

    // What the helper program printed, or why it gave nothing.
    juce::String readInChildProcess (const juce::File& dataHome, const char* kind, const juce::String& argument)
    {
        juce::ChildProcess child;
        const juce::StringArray command { AMBREL_READ_UNTRUSTED_INPUT, dataHome.getFullPathName(), kind, argument };
        if (! child.start (command, juce::ChildProcess::wantStdOut))
            return "<did not start>";
        if (! child.waitForProcessToFinish (deadlineMs))
        {
            child.kill();
            return "<hung>";
        }
        const auto output = child.readAllProcessOutput().trim();
        if (child.getExitCode() != 0)
            return "<ended with " + juce::String (child.getExitCode()) + ">";
        return output;
    }

    class UntrustedInputTest : public ::testing::Test
    {
    protected:
        UntrustedInputTest() { markFactorySetInstalled (home.get()); }

        juce::File instruments() const { return home.child ("Ambrel/Instruments"); }
        juce::File presets() const { return home.child ("Ambrel/Presets"); }

        TempFolder home { "ambrel-untrusted" };
    };
}

TEST_F (UntrustedInputTest, EveryHostileInputEndsPromptlyAndChangesNothing)
{
    const auto input = home.child ("input");
    const auto kitFolder = home.child ("kit");
    kitFolder.createDirectory();
    const auto pack = instruments().getChildFile ("Pack");
    writeSample (pack.getChildFile ("a.wav"));
    writeSample (pack.getChildFile ("Samples/b.wav"));

    const auto hangingState = bytesOf ("VkMyIRIAAAA8UGFyYW1ldGVycz48Pz8+ZgA=");
    const char brokenState[] = { 'V', 'C', '2', '!', 3, 0, 0, 0, '<', 'a', (char) 0xe3 };
    // Built as streams: appending to a string one piece at a time copies it every time.
    juce::MemoryOutputStream globals, definitions, missing;
    globals << "<global>";
    for (int i = 0; i < 20000; ++i)
        globals << " g" << i << "=1";
    globals << "\n";
    for (int i = 0; i < 20000; ++i)
        globals << "<region> sample=a.wav\n";
    for (int i = 0; i < 400; ++i)
        definitions << "#define $D" << i << " " << i % 100 << "\n";
    for (int i = 0; definitions.getDataSize() < (1 << 20); ++i)
        definitions << "<region> sample=a.wav key=$D" << i % 400 << "\n";
    for (int i = 0; i < 20000; ++i)
        missing << "<region> sample=Samples\\MISSING_" << i << ".WAV\n";
    // A state of a real parameter over and over, eight times larger than any state may be.
    juce::MemoryOutputStream hugeState;
    hugeState.writeInt ((int) 0x21324356);
    hugeState.writeInt (0);
    hugeState << "<?xml version=\"1.0\"?><Parameters veskCurrentPreset=\"Huge\">";
    while (hugeState.getDataSize() < (64u << 20))
        hugeState << "<PARAM id=\"GAIN\" value=\"0.2\"/>";
    hugeState << "</Parameters>";
    const auto hugeStateText = juce::ByteOrder::swapIfBigEndian ((juce::uint32) hugeState.getDataSize() - 8);
    hugeState.writeByte (0);
    auto hugeStateBytes = hugeState.getMemoryBlock();
    hugeStateBytes.copyFrom (&hugeStateText, 4, 4);

    struct Case
    {
        const char* what;
        const char* kind;
        std::function<juce::String()> prepare; // writes the input, returns the helper's argument
        const char* outcome;
    };
    const auto writeBytes = [&] (const void* data, size_t size)
    {
        input.replaceWithData (data, size);
        return input.getFullPathName();
    };
    const auto writeSfz = [&] (const juce::String& text)
    {
        pack.getChildFile ("instrument.sfz").replaceWithText (text);
        return juce::String ("-");
    };
    // Beside two real presets (one a link to a preset kept elsewhere), files named like presets that
    // are none: opening the FIFO waits for a writer for ever, reading the link never ends.
    const auto writeOddPresets = [&]
    {
        const juce::String preset ("<?xml version=\"1.0\"?><Parameters><PARAM id=\"GAIN\" value=\"0.5\"/></Parameters>");
        presets().getChildFile ("Real Pad.xml").replaceWithText (preset);
        home.child ("elsewhere.xml").replaceWithText (preset);
        makeLink (presets().getChildFile ("Linked Pad.xml"), home.child ("elsewhere.xml"));
        ::mkfifo (presets().getChildFile ("Shared Lead.xml").getFullPathName().toRawUTF8(), 0600);
        makeLink (presets().getChildFile ("Zero Pad.xml"), juce::File ("/dev/zero"));
        presets().getChildFile ("Folder Pad.xml").createDirectory();
    };
    const auto oddPreset = [&] (const char* name)
    {
        return [&writeOddPresets, name] { writeOddPresets(); return juce::String (name); };
    };
    const Case cases[] = {
        { "state holding a processing instruction", "state",
          [&] { return writeBytes (hangingState.getData(), hangingState.getSize()); }, "unchanged" },
        { "state of broken UTF-8", "state", [&] { return writeBytes (brokenState, sizeof (brokenState)); }, "unchanged" },
        { "state of 64 MB", "state", [&] { return writeBytes (hugeStateBytes.getData(), hugeStateBytes.getSize()); }, "unchanged" },
        { "preset holding a processing instruction", "preset",
          [&] { presets().getChildFile ("Shared.xml").replaceWithText ("<Parameters><?" "?>f"); return juce::String ("Shared"); },
          "unchanged" },
        { "preset that is a FIFO", "preset", oddPreset ("Shared Lead"), "unchanged" },
        { "preset that is a link to an endless device", "preset", oddPreset ("Zero Pad"), "unchanged" },
        { "preset that is a folder", "preset", oddPreset ("Folder Pad"), "unchanged" },
        { "presets folder holding a FIFO, an endless device and a folder named like presets", "list",
          [&] { writeOddPresets(); return juce::String ("-"); }, "Linked Pad, Real Pad" },
        { "kit holding a processing instruction", "kit",
          [&] { kitFolder.getChildFile ("kit.xml").replaceWithText ("<drumkit><instruments><?" "?>f"); return kitFolder.getFullPathName(); },
          "unchanged" },
        { "kit folder with nothing to play", "kit", [&] { kitFolder.getChildFile ("kit.xml").deleteFile(); return kitFolder.getFullPathName(); },
          "unchanged" },
        { "AI reply of broken UTF-8", "reply", [&] { const char e3 = (char) 0xe3; return writeBytes (&e3, 1); },
          "Unexpected API response format" },
        { "AI reply of broken UTF-8 inside a string, found by fuzzing", "reply",
          [&] { const char body[] = "{\"cont\xff\xff\xff\xff\xff\xff\xff\xff\xff{\""; return writeBytes (body, sizeof (body) - 1); },
          "Unexpected API response format" },
        // Each SFZ is read by the library build at construction.
        { "SFZ of 20,000 global opcodes over 20,000 regions", "construct", [&] { return writeSfz (globals.toString()); }, "wrote presets" },
        { "SFZ of more regions than any instrument", "construct",
          [&] { return writeSfz (juce::String::repeatedString ("<region> sample=a.wav\n", 150000)); }, "wrote none" },
        { "SFZ with one long definition", "construct",
          [&] { const auto name = "$" + juce::String::repeatedString ("L", 3 << 19);
                return writeSfz ("#define " + name + "x v\n<region> " + name + " sample=a.wav"); }, "wrote presets" },
        { "SFZ of 1 MB with 400 definitions", "construct", [&] { return writeSfz (definitions.toString()); }, "wrote presets" },
        { "SFZ of 20,000 missing samples in other letter case", "construct",
          [&] { for (int i = 0; i < 5000; ++i) pack.getChildFile ("Samples/present_" + juce::String (i) + ".wav").create();
                return writeSfz (missing.toString()); }, "wrote none" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto argument = c.prepare();
        const auto before = juce::Time::getMillisecondCounter();
        auto outcome = readInChildProcess (home.get(), c.kind, argument);
        if (juce::String (c.kind) == "construct")
            outcome = outcome == "0 presets" ? "wrote none" : outcome.endsWith (" presets") ? "wrote presets" : outcome;
        EXPECT_EQ (outcome, c.outcome) << "after " << juce::Time::getMillisecondCounter() - before << " ms";

        for (const auto& preset : presets().findChildFiles (juce::File::findFilesAndDirectories, false, "*.xml"))
            preset.deleteFile();
    }
}
