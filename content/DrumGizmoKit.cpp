/*
 * Turns a DrumGizmo kit file into sampler zones. The instruments are walked in order, and each one
 * gets a drum note from its name or else from its file attribute. Each instrument file is read
 * only once per full path, into a LoudestLayer that holds the audio files of its loudest sample.
 * zoneOfLayer then picks the audio file of the instrument's main channel, resolves it inside the
 * confining folder, and keeps it only if it opens. A bitset of taken notes lets the first
 * instrument that yields a zone claim its note, and every other instrument counts as skipped.
 */
#include "content/DrumGizmoKit.h"

#include "content/ContainedFile.h"
#include "content/ContentFiles.h"
#include "content/DrumNameClassifier.h"
#include "content/DrumZone.h"
#include "engine/processor/UntrustedXml.h"
#include "engine/sampler/SampleOpenCheck.h"

#include <bitset>
#include <map>

namespace
{
    // Reads at most maxXmlBytes of text and parses it as untrusted XML; a file that cannot be read
    // gives null, so callers treat it like a file with no elements.
    std::unique_ptr<juce::XmlElement> readXml (const juce::File& file)
    {
        juce::String text;
        if (! ContentFiles::readTextFile (file, DrumGizmoKit::maxXmlBytes, text))
            return {};
        return UntrustedXml::parse (text);
    }

    // Only the first channelmap marked main counts; with none, the result is empty and
    // LoudestLayer::choose falls back to the layer's first audio file.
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
        // Starting below zero lets a sample with power 0, or with no power attribute (read as
        // 0.0), still be chosen; a sample whose power is -1 or lower is never chosen.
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

    struct AudioFileChoice
    {
        juce::String file;
        // Channel number as the kit writes it, counted from 1; it is 1 when the attribute is
        // absent.
        int fileChannel = 1;
    };

    // What a kit takes from one instrument file: the audio files of its loudest velocity layer, the
    // first of all and the first of each channel. Kept per file for one kit, so an instrument file
    // that many instruments name is read once, whatever it holds.
    struct LoudestLayer
    {
        std::optional<AudioFileChoice> first;
        // Audio files with no channel attribute share the empty key.
        std::map<juce::String, AudioFileChoice> firstOfChannel;

        // Gives the audio file of the main channel when the layer has one, else the layer's first,
        // else null for a layer with no audio files.
        const AudioFileChoice* choose (const juce::String& mainChannel) const
        {
            if (mainChannel.isNotEmpty())
                if (const auto found = firstOfChannel.find (mainChannel); found != firstOfChannel.end())
                    return &found->second;
            return first ? &*first : nullptr;
        }
    };

    // Any failure (unreadable file, no samples element, no sample) gives an empty layer, which
    // choose turns into null, so the instrument is skipped.
    LoudestLayer readLoudestLayer (const juce::File& instrumentFile)
    {
        LoudestLayer layer;
        const auto instrument = readXml (instrumentFile);
        const auto* samples = instrument != nullptr ? instrument->getChildByName ("samples") : nullptr;
        const auto* sample = samples != nullptr ? loudestSample (*samples) : nullptr;
        if (sample == nullptr)
            return layer;

        for (auto* audioFile : sample->getChildWithTagNameIterator ("audiofile"))
        {
            const AudioFileChoice choice { audioFile->getStringAttribute ("file"), audioFile->getIntAttribute ("filechannel", 1) };
            if (! layer.first)
                layer.first = choice;
            // emplace leaves an existing key alone, so a channel named twice keeps its first audio
            // file.
            layer.firstOfChannel.emplace (audioFile->getStringAttribute ("channel"), choice);
        }
        return layer;
    }

    // The zone of one instrument file's layer at a note, or nothing when it gives no usable sample.
    std::optional<SampleZone> zoneOfLayer (const LoudestLayer& layer, const juce::File& instrumentFile,
                                           const juce::File& root, const juce::String& mainChannel, int note,
                                           SampleOpenCheck& audioFiles)
    {
        const auto* audioFile = layer.choose (mainChannel);
        if (audioFile == nullptr)
            return {};

        // The audio path is taken relative to the instrument file's folder and must stay under
        // root; a path that does not resolve, or a file the reader cannot open, gives no zone.
        const auto audio = ContainedFile::resolve (root, instrumentFile.getParentDirectory(), audioFile->file);
        if (! audio || ! audioFiles.opens (*audio))
            return {};

        auto zone = makeDrumZone (audio->getFullPathName(), note);
        // Turns the kit's 1-based channel into a 0-based index: filechannel 2 becomes 1, while 1,
        // 0 or a negative value all become 0.
        zone.sourceChannel = audioFile->fileChannel >= 2 ? audioFile->fileChannel - 1 : 0;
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
            // The plain text search skips parsing files that cannot hold a kit; it also matches
            // "<drumkit_info", which the tag check after parsing rejects.
            if (! ContentFiles::readTextFile (file, maxXmlBytes, text) || ! text.contains ("<drumkit"))
                continue;
            if (const auto root = UntrustedXml::parse (text); root != nullptr && root->hasTagName ("drumkit"))
                return file;
        }
        return {};
    }
}

std::vector<SampleZone> parseDrumGizmoKit (const juce::File& kitFile, juce::AudioFormatManager& formats, int& mapped,
                                           int& skipped, const juce::File& confinedTo)
{
    // Both counters start at zero, and each instrument then adds exactly one to mapped or to
    // skipped.
    mapped = skipped = 0;
    std::vector<SampleZone> zones;
    const auto kit = readXml (kitFile);
    const auto* instruments = kit != nullptr ? kit->getChildByName ("instruments") : nullptr;
    if (instruments == nullptr)
        return zones;

    // A default File means no limit was given, so the kit's own folder becomes the limit.
    const auto root = confinedTo == juce::File() ? kitFile.getParentDirectory() : confinedTo;
    std::bitset<128> usedNotes;
    // By full path: an instrument that yields no zone leaves its note free for the next one, and a kit
    // may name the same file, even itself, in every instrument.
    std::map<juce::String, LoudestLayer> layers;
    SampleOpenCheck audioFiles (formats);
    for (auto* instrument : instruments->getChildWithTagNameIterator ("instrument"))
    {
        const auto name = instrument->getStringAttribute ("name");
        const auto fileAttribute = instrument->getStringAttribute ("file");
        // The name wins; the file attribute is tried only when the name maps to no note.
        auto note = drumNoteFromName (name);
        if (note < 0)
            note = drumNoteFromName (fileAttribute);

        // An instrument whose note an earlier one already took is skipped without reading its
        // instrument file.
        if (fileAttribute.isEmpty() || note < 0 || usedNotes[(size_t) note])
        {
            ++skipped;
            continue;
        }

        const auto instrumentFile = ContainedFile::resolve (root, kitFile.getParentDirectory(), fileAttribute);
        std::optional<SampleZone> zone;
        // An instrument that names the kit file itself is never read as an instrument file.
        if (instrumentFile && *instrumentFile != kitFile)
        {
            // try_emplace adds an empty layer only on the first sight of a path, so each file is
            // read once. Later instruments reuse that cached layer, even an empty one.
            auto [layer, isNew] = layers.try_emplace (instrumentFile->getFullPathName());
            if (isNew)
                layer->second = readLoudestLayer (*instrumentFile);
            // The main channel comes from the kit's instrument entry, so two instruments sharing
            // one file may still take different audio files.
            zone = zoneOfLayer (layer->second, *instrumentFile, root, mainChannelOf (*instrument), note, audioFiles);
        }
        if (! zone)
        {
            ++skipped;
            continue;
        }

        zone->name = name;
        zones.push_back (*zone);
        // The note is marked only once a zone exists, so a failed instrument does not block it.
        usedNotes.set ((size_t) note);
        ++mapped;
    }
    return zones;
}
