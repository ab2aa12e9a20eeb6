#include "content/RootNoteDetector.h"
#include "engine/sampler/SampleFileReader.h"

#include <cmath>
#include <regex>
#include <vector>

namespace
{
    constexpr int minimumSamples = 2048;
    constexpr int maxWindow = 8192;
    constexpr double skippedSeconds = 0.03;
    constexpr double highestHz = 2000.0, lowestHz = 50.0;
    constexpr double minimumEnergy = 1.0e-9;
    constexpr double minimumCorrelation = 0.3;
    constexpr double analysedSeconds = 4.0;

    constexpr int semitonesOfLetters[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G

    bool isAsciiLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    int noteOf (const std::smatch& match)
    {
        const auto letter = (char) std::toupper ((unsigned char) match.str (1)[0]);
        auto semitone = semitonesOfLetters[letter - 'A'];
        const auto accidental = match.str (2);
        if (accidental == "#" || accidental == "s" || accidental == "S")
            ++semitone;
        else if (accidental == "b" || accidental == "B")
            --semitone;
        return semitone + (std::stoi (match.str (3)) + 1) * 12;
    }

    // The last valid note of the pass; the strict pass skips notes glued to a preceding letter
    // ("Pad1" is not D1 there).
    int lastNoteOfPass (const std::string& name, bool strict)
    {
        static const std::regex noteName ("([A-Ga-g])([#sSbB]?)(-?[0-9]{1,2})");
        int result = -1;
        for (std::sregex_iterator it (name.begin(), name.end(), noteName), end; it != end; ++it)
        {
            const auto start = (size_t) it->position (0);
            if (strict && start > 0 && isAsciiLetter (name[start - 1]))
                continue;
            if (const auto note = noteOf (*it); note >= 0 && note <= 127)
                result = note;
        }
        return result;
    }

    int trailingNumber (const std::string& name)
    {
        static const std::regex numberAtEnd ("[_\\-.]([0-9]{1,3})$");
        std::smatch match;
        if (! std::regex_search (name, match, numberAtEnd))
            return -1;
        const auto number = std::stoi (match.str (1));
        return number <= 127 ? number : -1;
    }

    // The stretch of a sound of this many samples that the estimate looks at: past the attack when that
    // leaves enough of it.
    juce::Range<int> windowOf (int numSamples, double sampleRate)
    {
        auto skip = juce::jmin ((int) (sampleRate * skippedSeconds), numSamples / 4);
        auto length = juce::jmin (numSamples - skip, maxWindow);
        if (length < minimumSamples)
        {
            skip = 0;
            length = juce::jmin (numSamples, maxWindow);
        }
        return { skip, skip + length };
    }

    // One signal from the window: every channel summed, the mean taken away.
    std::vector<double> analysisWindow (const juce::AudioBuffer<float>& audio, juce::Range<int> span)
    {
        const auto length = span.getLength();
        std::vector<double> window ((size_t) length, 0.0);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto* samples = audio.getReadPointer (channel, span.getStart());
            for (int i = 0; i < length; ++i)
                window[(size_t) i] += samples[i];
        }
        double mean = 0.0;
        for (const auto x : window)
            mean += x;
        mean /= length;
        for (auto& x : window)
            x -= mean;
        return window;
    }

    double correlation (const std::vector<double>& x, int lag)
    {
        double sum = 0.0;
        const auto count = (int) x.size() - lag;
        for (int k = 0; k < count; ++k)
            sum += x[(size_t) k] * x[(size_t) k + (size_t) lag];
        return sum;
    }

    // The pitch of the window of the audio that span marks; the caller has checked the audio is long enough.
    int estimateWithin (const juce::AudioBuffer<float>& audio, double sampleRate, juce::Range<int> span)
    {
        const auto x = analysisWindow (audio, span);
        const auto length = (int) x.size();
        const auto minLag = juce::jmax (1, (int) (sampleRate / highestHz));
        const auto maxLag = juce::jmin ((int) (sampleRate / lowestHz), length - 2);
        if (minLag >= maxLag)
            return -1;

        const auto energy = correlation (x, 0);
        if (energy < minimumEnergy)
            return -1;

        // Raw sums from one lag below the range to one above it, for the refinement at its edges.
        std::vector<double> sums ((size_t) (maxLag + 2), 0.0);
        for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
            sums[(size_t) lag] = correlation (x, lag);
        const auto r = [&] (int lag) { return sums[(size_t) lag] / energy; };

        // A correlation that is already falling as the range begins is the slope down from lag 0 (a
        // decaying or bass-heavy sound), not a period: the search starts where that slope ends.
        auto start = minLag;
        if (r (minLag) <= r (minLag - 1))
            while (start < maxLag && r (start + 1) <= r (start))
                ++start;

        int best = -1;
        double bestValue = 0.0;
        for (int lag = start; lag <= maxLag; ++lag)
            if (r (lag) > bestValue)
            {
                best = lag;
                bestValue = r (lag);
            }
        if (best < 0 || bestValue < minimumCorrelation)
            return -1;

        const auto below = sums[(size_t) best - 1], at = sums[(size_t) best], above = sums[(size_t) best + 1];
        const auto curvature = below - 2.0 * at + above;
        const auto offset = curvature != 0.0 ? juce::jlimit (-1.0, 1.0, (below - above) * 0.5 / curvature) : 0.0;

        const auto frequency = sampleRate / (best + offset);
        const auto note = (int) std::round (12.0 * std::log2 (frequency / 440.0) + 69.0);
        return note >= 0 && note <= 127 ? note : -1;
    }
}

namespace RootNoteDetector
{
    int noteFromFileName (const juce::String& nameWithoutExtension)
    {
        const auto name = nameWithoutExtension.toStdString();
        for (const auto strict : { true, false })
            if (const auto note = lastNoteOfPass (name, strict); note >= 0)
                return note;
        return trailingNumber (name);
    }

    int estimateRootNote (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        if (audio.getNumSamples() < minimumSamples || sampleRate <= 0.0 || audio.getNumChannels() == 0)
            return -1;
        return estimateWithin (audio, sampleRate, windowOf (audio.getNumSamples(), sampleRate));
    }

    int detectRootNote (juce::AudioFormatManager& formats, const juce::File& file)
    {
        // A file that no reader opens would be a silent key, whatever its name says.
        SampleFileReader sample (formats, file);
        auto* reader = sample.get();
        if (reader == nullptr)
            return -1;

        const auto fromName = noteFromFileName (file.getFileNameWithoutExtension());
        if (fromName >= 0)
            return fromName;

        // Of the first four seconds only the window the estimate looks at is read.
        const auto numSamples = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (reader->sampleRate * analysedSeconds));
        if (numSamples < minimumSamples)
            return -1;
        const auto span = windowOf (numSamples, reader->sampleRate);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, span.getEnd());
        if (! reader->read (&audio, 0, span.getEnd(), 0, true, true))
            return -1;
        return estimateWithin (audio, reader->sampleRate, span);
    }
}
