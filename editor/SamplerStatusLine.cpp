/*
 * Builds the Sampler status text from the zone list and the host sample rate. With no zones it
 * stops after the count, giving "0 zones loaded".
 */
#include "editor/SamplerStatusLine.h"
#include "editor/MidiNoteName.h"

juce::String SamplerStatusLine::describe (const std::vector<SampleZone>& zones, double sampleRate)
{
    const auto count = (int) zones.size();
    juce::String text;
    text << count << (count == 1 ? " zone" : " zones") << " loaded";
    if (zones.empty())
        return text;

    // Seeded from the first zone, so the minimum and maximum start from a real key rather than a
    // made-up bound.
    int lowest = zones.front().loKey, highest = zones.front().hiKey;
    for (const auto& zone : zones)
    {
        lowest = juce::jmin (lowest, zone.loKey);
        highest = juce::jmax (highest, zone.hiKey);
    }
    text << "  |  Range: " << midiNoteName (lowest) << " - " << midiNoteName (highest)
         << "  |  Sample rate: " << (int) sampleRate << " Hz";
    return text;
}
