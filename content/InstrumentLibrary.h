#pragma once

#include "content/InstrumentCategories.h"

#include <juce_core/juce_core.h>

#include <vector>

class AmbrelProcessor;

// Turns every SFZ instrument found under the known roots into a protected Sampler preset, once:
// presets that exist are never rewritten, and the user's parameters, zones and current preset
// come back as they were.
class InstrumentLibrary
{
public:
    struct PackLicence
    {
        bool distributable = true;
        juce::String sourceUrl;
    };

    // The roots in scan order: the Instruments folder and the built-in folder. The working folder of
    // whatever host loads the plug-in is no root: its instruments could name any file.
    static std::vector<juce::File> defaultRoots();

    InstrumentLibrary (AmbrelProcessor& processor, std::vector<juce::File> roots);

    void build();

    static int scoreSfzFile (const juce::String& path);
    static juce::String cleanInstrumentName (const juce::File& sfzFile);
    // Reads the SFZ and the licence and read-me files of its folder and the folders above it, up to
    // its pack folder (the first folder below the root): never the root or anything above, which
    // hold other packs and the user's own files.
    static PackLicence scanPackLicence (const juce::File& sfzFile, const juce::File& root);
    // What the category keywords are matched against: the file's path below the root it was found
    // under, lower-cased, with a leading separator ("/strings/violin.sfz"). The folders above the root
    // are the user's own and must not decide what a pack is.
    static juce::String keywordPath (const juce::File& sfzFile, const juce::File& root);
    // Candidates from every root, best file of an instrument first.
    static juce::Array<juce::File> collectRankedSfzFiles (const std::vector<juce::File>& roots);

    static constexpr const char* markerFileName = ".pianopresets_v9";

private:
    juce::File rootHolding (const juce::File& sfzFile) const;
    void moveOldLibraryPresets (const juce::File& presetsFolder);
    void writeInstrumentPreset (const juce::File& sfzFile, const juce::File& root, const juce::String& name,
                                const InstrumentCategories::Mix& mix);

    AmbrelProcessor& processor;
    std::vector<juce::File> roots;
};
