#include "content/DrumGizmoKit.h"

#include "content/ContainedFile.h"
#include "content/ContentFiles.h"
#include "content/DrumNameClassifier.h"
#include "content/DrumZone.h"
#include "engine/processor/UntrustedXml.h"

#include <bitset>

namespace
{
    std::unique_ptr<juce::XmlElement> readXml (const juce::File& file)
    {
        juce::String text;
        if (! ContentFiles::readTextFile (file, DrumGizmoKit::maxXmlBytes, text))
            return {};
        return UntrustedXml::parse (text);
    }

    juce::String mainChannelOf (const juce::XmlElement& instrument)
    {
        for (auto* map : instrument.getChildWithTagNameIterator ("channelmap"))
            if (map->getBoolAttribute ("main"))
                return map->getStringAttribute ("in");
        return {};
    }

    // The loudest velocity layer; the first of equally loud ones.
    const juce::XmlElement* loudestSample (const juce::XmlElement& samples)
    {
        const juce::XmlElement* loudest = nullptr;
        double loudestPower = -1.0;
        for (auto* sample : samples.getChildWithTagNameIterator ("sample"))
        {
            const auto power = sample->getDoubleAttribute ("power", 0.0);
            if (power > loudestPower)
            {
                loudest = sample;
                loudestPower = power;
            }
        }
        return loudest;
    }

    const juce::XmlElement* audioFileFor (const juce::XmlElement& sample, const juce::String& mainChannel)
    {
        if (mainChannel.isNotEmpty())
            for (auto* audioFile : sample.getChildWithTagNameIterator ("audiofile"))
                if (audioFile->getStringAttribute ("channel") == mainChannel)
                    return audioFile;
        return sample.getChildByName ("audiofile");
    }

    // The zone of one instrument file at a note, or nothing when the file gives no usable sample.
    std::optional<SampleZone> zoneOfInstrument (const juce::File& instrumentFile, const juce::File& root,
                                                const juce::String& mainChannel, int note)
    {
        const auto instrument = readXml (instrumentFile);
        const auto* samples = instrument != nullptr ? instrument->getChildByName ("samples") : nullptr;
        const auto* sample = samples != nullptr ? loudestSample (*samples) : nullptr;
        const auto* audioFile = sample != nullptr ? audioFileFor (*sample, mainChannel) : nullptr;
        if (audioFile == nullptr)
            return {};

        const auto audio = ContainedFile::resolve (root, instrumentFile.getParentDirectory(),
                                                   audioFile->getStringAttribute ("file"));
        if (! audio)
            return {};

        auto zone = makeDrumZone (audio->getFullPathName(), note);
        const auto fileChannel = audioFile->getIntAttribute ("filechannel", 1);
        zone.sourceChannel = fileChannel >= 2 ? fileChannel - 1 : 0;
        return zone;
    }
}

namespace DrumGizmoKit
{
    std::optional<juce::File> find (const juce::File& folder)
    {
        for (const auto& file : ContentFiles::findFiles (folder, "*.xml", true))
        {
            juce::String text;
            if (! ContentFiles::readTextFile (file, maxXmlBytes, text) || ! text.contains ("<drumkit"))
                continue;
            if (const auto root = UntrustedXml::parse (text); root != nullptr && root->hasTagName ("drumkit"))
                return file;
        }
        return {};
    }
}

std::vector<SampleZone> parseDrumGizmoKit (const juce::File& kitFile, int& mapped, int& skipped, const juce::File& confinedTo)
{
    mapped = skipped = 0;
    std::vector<SampleZone> zones;
    const auto kit = readXml (kitFile);
    const auto* instruments = kit != nullptr ? kit->getChildByName ("instruments") : nullptr;
    if (instruments == nullptr)
        return zones;

    const auto root = confinedTo == juce::File() ? kitFile.getParentDirectory() : confinedTo;
    std::bitset<128> usedNotes;
    for (auto* instrument : instruments->getChildWithTagNameIterator ("instrument"))
    {
        const auto name = instrument->getStringAttribute ("name");
        const auto fileAttribute = instrument->getStringAttribute ("file");
        auto note = drumNoteFromName (name);
        if (note < 0)
            note = drumNoteFromName (fileAttribute);

        if (fileAttribute.isEmpty() || note < 0 || usedNotes[(size_t) note])
        {
            ++skipped;
            continue;
        }

        const auto instrumentFile = ContainedFile::resolve (root, kitFile.getParentDirectory(), fileAttribute);
        auto zone = instrumentFile ? zoneOfInstrument (*instrumentFile, root, mainChannelOf (*instrument), note)
                                   : std::nullopt;
        if (! zone)
        {
            ++skipped;
            continue;
        }

        zone->name = name;
        zones.push_back (*zone);
        usedNotes.set ((size_t) note);
        ++mapped;
    }
    return zones;
}
