/*
 * Turns a sampler's zone list into one SAMPLER_ZONES element of ZONE children and back. writeZone
 * always writes the file path, the root note and the key and velocity ranges, and writes the other
 * fields only when they differ from what readZone falls back to. readZones rebuilds each zone from
 * its attributes over a default SampleZone and then limits its fields. largestZoneList picks which
 * of several lists a caller reads.
 */
#include "engine/processor/ZoneXml.h"
#include "engine/sampler/SampleZoneLimits.h"
#include "platform/AppDataFolder.h"

namespace ZoneXml
{
    namespace
    {
        void writeZone (juce::XmlElement& element, const SampleZone& zone)
        {
            element.setAttribute ("filePath", zone.filePath);
            element.setAttribute ("rootNote", zone.rootNote);
            element.setAttribute ("loKey", zone.loKey);
            element.setAttribute ("hiKey", zone.hiKey);
            element.setAttribute ("loVel", zone.loVel);
            element.setAttribute ("hiVel", zone.hiVel);
            // Normalize is written only when off and release only when on, because readZone reads
            // a missing normalize as 1 and a missing release as 0.
            if (! zone.normalize)
                element.setAttribute ("normalize", 0);
            if (zone.release)
                element.setAttribute ("release", 1);
            if (zone.gain != 1.0f)
                element.setAttribute ("gain", zone.gain);
            // Attributes that belong together are written as a group, but readZone reads each one
            // by itself, so any missing one keeps the default SampleZone's value.
            if (zone.seqLen != 1)
            {
                element.setAttribute ("seqLen", zone.seqLen);
                element.setAttribute ("seqPos", zone.seqPos);
            }
            if (zone.loopMode != 0)
            {
                element.setAttribute ("loopMode", zone.loopMode);
                element.setAttribute ("loopStart", zone.loopStart);
                element.setAttribute ("loopEnd", zone.loopEnd);
            }
            if (zone.pan != 0.0f)
                element.setAttribute ("pan", zone.pan);
            if (zone.tune != 0)
                element.setAttribute ("tune", zone.tune);
            if (zone.offset != 0)
                element.setAttribute ("offset", zone.offset);
            // All four crossfade bounds are written once any of them is non-zero. For example,
            // only xfinHi 20 still writes xfinLo, xfoutLo and xfoutHi as 0.
            if (zone.xfinLo != 0 || zone.xfinHi != 0 || zone.xfoutLo != 0 || zone.xfoutHi != 0)
            {
                element.setAttribute ("xfinLo", zone.xfinLo);
                element.setAttribute ("xfinHi", zone.xfinHi);
                element.setAttribute ("xfoutLo", zone.xfoutLo);
                element.setAttribute ("xfoutHi", zone.xfoutHi);
            }
            if (zone.sourceChannel >= 0)
                element.setAttribute ("sourceChannel", zone.sourceChannel);
        }

        SampleZone readZone (const juce::XmlElement& element)
        {
            SampleZone zone;
            // The path goes through foundAgainInDataFolder first, and the name is derived from
            // that result rather than read from the element.
            zone.filePath = Platform::foundAgainInDataFolder (element.getStringAttribute ("filePath"));
            zone.name = zoneNameFromPath (zone.filePath);
            zone.rootNote = element.getIntAttribute ("rootNote", zone.rootNote);
            zone.loKey = element.getIntAttribute ("loKey", zone.loKey);
            zone.hiKey = element.getIntAttribute ("hiKey", zone.hiKey);
            zone.loVel = element.getIntAttribute ("loVel", zone.loVel);
            zone.hiVel = element.getIntAttribute ("hiVel", zone.hiVel);
            zone.normalize = element.getIntAttribute ("normalize", 1) != 0;
            zone.release = element.getIntAttribute ("release", 0) != 0;
            zone.gain = (float) element.getDoubleAttribute ("gain", zone.gain);
            zone.seqLen = element.getIntAttribute ("seqLen", zone.seqLen);
            zone.seqPos = element.getIntAttribute ("seqPos", zone.seqPos);
            zone.loopMode = element.getIntAttribute ("loopMode", zone.loopMode);
            zone.loopStart = element.getIntAttribute ("loopStart", zone.loopStart);
            zone.loopEnd = element.getIntAttribute ("loopEnd", zone.loopEnd);
            zone.pan = (float) element.getDoubleAttribute ("pan", zone.pan);
            zone.tune = element.getIntAttribute ("tune", zone.tune);
            zone.offset = element.getIntAttribute ("offset", zone.offset);
            zone.xfinLo = element.getIntAttribute ("xfinLo", zone.xfinLo);
            zone.xfinHi = element.getIntAttribute ("xfinHi", zone.xfinHi);
            zone.xfoutLo = element.getIntAttribute ("xfoutLo", zone.xfoutLo);
            zone.xfoutHi = element.getIntAttribute ("xfoutHi", zone.xfoutHi);
            zone.sourceChannel = element.getIntAttribute ("sourceChannel", zone.sourceChannel);
            // Values come straight from the text and are clamped only here, so each returned zone
            // has passed limitZoneFields.
            return limitZoneFields (zone);
        }
    }

    void writeZones (juce::XmlElement& parent, const std::vector<SampleZone>& zones)
    {
        // The list element is added even when zones is empty, which gives an empty SAMPLER_ZONES.
        auto* list = parent.createNewChildElement (tagName);
        for (const auto& zone : zones)
            writeZone (*list->createNewChildElement ("ZONE"), zone);
    }

    std::vector<SampleZone> readZones (const juce::XmlElement* samplerZones)
    {
        std::vector<SampleZone> zones;
        if (samplerZones == nullptr)
            return zones;

        // Children with another tag are skipped and do not count towards maxZones.
        for (const auto* element : samplerZones->getChildWithTagNameIterator ("ZONE"))
        {
            // From the 4097th ZONE child on, zones are dropped rather than refused, so the first
            // 4096 are kept.
            if ((int) zones.size() >= maxZones)
                break;
            zones.push_back (readZone (*element));
        }
        return zones;
    }

    const juce::XmlElement* largestZoneList (const juce::XmlElement& root)
    {
        const juce::XmlElement* largest = nullptr;
        // This counts every child element, not only ZONE ones. The strict comparison keeps the
        // first list on a tie, and a root with no list gives null.
        for (const auto* list : root.getChildWithTagNameIterator (tagName))
            if (largest == nullptr || list->getNumChildElements() > largest->getNumChildElements())
                largest = list;
        return largest;
    }
}
