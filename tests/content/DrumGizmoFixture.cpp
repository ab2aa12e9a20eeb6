/*
 * Builds DrumGizmo kit fixtures as XML. writeKit lists each instrument in the kit file and writes
 * that instrument's own file, which lists its samples by power along with their audio files.
 * setIfGiven leaves out any attribute given as an empty string, so tests can describe missing
 * data. Instrument files are written before the kit file, so an instrument that names the kit file
 * itself is overwritten by the kit.
 */
#include "content/DrumGizmoFixture.h"

namespace drumgizmo_fixture
{
    namespace
    {
        void setIfGiven (juce::XmlElement& element, const char* attribute, const juce::String& value)
        {
            if (value.isNotEmpty())
                element.setAttribute (attribute, value);
        }

        void writeInstrumentFile (const juce::File& file, const Instrument& instrument)
        {
            juce::XmlElement root ("instrument");
            root.setAttribute ("version", "2.0");
            setIfGiven (root, "name", instrument.name);
            auto* samples = root.createNewChildElement ("samples");
            for (const auto& sample : instrument.samples)
            {
                auto* element = samples->createNewChildElement ("sample");
                setIfGiven (*element, "power", sample.power);
                for (const auto& audio : sample.audioFiles)
                {
                    auto* audioFile = element->createNewChildElement ("audiofile");
                    setIfGiven (*audioFile, "channel", audio.channel);
                    setIfGiven (*audioFile, "file", audio.file);
                    setIfGiven (*audioFile, "filechannel", audio.fileChannel);
                }
            }
            file.getParentDirectory().createDirectory();
            root.writeTo (file);
        }
    }

    void writeKit (const juce::File& kitFile, const std::vector<Instrument>& instruments)
    {
        juce::XmlElement root ("drumkit");
        root.setAttribute ("name", "Fixture");
        auto* list = root.createNewChildElement ("instruments");
        for (const auto& instrument : instruments)
        {
            auto* element = list->createNewChildElement ("instrument");
            setIfGiven (*element, "name", instrument.name);
            setIfGiven (*element, "file", instrument.file);
            // A main channel adds two channel maps, an OH one and one marked main, so the main map
            // is never the only map.
            if (instrument.mainChannel.isNotEmpty())
            {
                auto* other = element->createNewChildElement ("channelmap");
                other->setAttribute ("in", "OH");
                other->setAttribute ("out", "OH");
                auto* main = element->createNewChildElement ("channelmap");
                main->setAttribute ("in", instrument.mainChannel);
                main->setAttribute ("out", "Main");
                main->setAttribute ("main", "true");
            }

            const auto file = kitFile.getParentDirectory().getChildFile (instrument.file);
            // Only a relative path to a file not yet present is written. An existing file is kept,
            // so a test can plant its own instrument file, and several instruments naming one file
            // all share the first one's samples.
            if (instrument.file.isNotEmpty() && ! juce::File::isAbsolutePath (instrument.file) && ! file.exists())
                writeInstrumentFile (file, instrument);
        }
        kitFile.getParentDirectory().createDirectory();
        root.writeTo (kitFile);
    }

    Instrument simpleInstrument (const juce::String& name, const juce::String& folder)
    {
        // Power "1", one audio file on channel Main and no file channel; the tests resolve its
        // audio path against the instrument file's folder.
        return { name, folder + "/" + name + ".xml", {}, { { "1", { { "Main", "samples/" + name + ".wav", "" } } } } };
    }

    void copyRockKitSample (const juce::String& name, const juce::File& destination)
    {
        destination.getParentDirectory().createDirectory();
        juce::File ("/usr/share/hydrogen/data/drumkits/GMRockKit").getChildFile (name).copyFileTo (destination);
    }
}
