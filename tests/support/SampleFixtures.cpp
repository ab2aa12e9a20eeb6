#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <unistd.h>

namespace testing_support
{
    juce::AudioBuffer<float> makeRamp (int numSamples)
    {
        juce::AudioBuffer<float> audio (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (0, i, (float) i / (float) numSamples);
        return audio;
    }

    namespace
    {
        void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                         double sampleRate, int bitsPerSample, const juce::StringPairArray& metadata = {})
        {
            file.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                file.createOutputStream().release(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample,
                metadata, 0));
            jassert (writer != nullptr);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                   const juce::StringPairArray& metadata)
    {
        juce::WavAudioFormat wav;
        writeAudio (wav, file, audio, sampleRate, bitsPerSample, metadata);
    }

    void writeAiff (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                    const juce::StringPairArray& metadata)
    {
        juce::AiffAudioFormat aiff;
        writeAudio (aiff, file, audio, sampleRate, bitsPerSample, metadata);
    }

    void writeFlac (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
    {
        juce::FlacAudioFormat flac;
        writeAudio (flac, file, audio, sampleRate, bitsPerSample);
    }

    juce::StringPairArray loopAndCueMetadata()
    {
        juce::StringPairArray metadata;
        for (const auto& [key, value] : { std::pair<const char*, const char*> { "NumSampleLoops", "1" },
                                          { "Loop0Start", "100" }, { "Loop0End", "900" }, { "MidiUnityNote", "60" },
                                          { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "10" },
                                          { "Cue1Identifier", "2" }, { "Cue1Offset", "500" }, { "NumCueLabels", "1" },
                                          { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "attack" },
                                          { "NumCueNotes", "1" }, { "CueNote0Identifier", "2" }, { "CueNote0Text", "body" },
                                          { "NumCueRegions", "1" }, { "CueRegion0Identifier", "1" },
                                          { "CueRegion0SampleLength", "400" }, { "CueRegion0Text", "loop" },
                                          { "bwav description", "a test tone" }  })
            metadata.set (key, value);
        return metadata;
    }

    const std::vector<HostileSample>& hostileSamples()
    {
        static const std::vector<HostileSample> samples {
            { "WAV of 6000 channels: frames wider than the reader's buffer", ".wav",
              "UklGRjQAAABXQVZFZm10IBAAAAABAHAXRKwAAMB5xQ9wFwgAZGF0YWDqAAAAAAAAAAAAAAAAAAAAAAAA" },
            { "AIFF whose frames are wider than the reader's buffer", ".aiff",
              "Rk9STQAABRZBSUZGQ09NTQAAABIAAgAAAMh6GEAOu4BGT1JNAAAFFkFJRiAAAAAAAk1BUksAAAAUAAEAAUZDT01N" },
            { "WAV whose loop chunk claims 268 MB", ".wav",
              "UklGRkgAAABXQVZFZm10IBAAAAABAAEARKwAAIhYAQACABAAc21wbAAAABAAAAAAAAAAAJNYAAA8AAAAAAAAAAAAAAAAAAAA////fwAAAAA=" },
            { "WAV of 160 channels", ".wav", "UklGRiQAAABXQVZFZm10IBAAAAABAKAAANwFAAAAUwdAARAAZGF0YfD///8=" },
            { "WAV of 15,106 channels", ".wav", "UklGRiQAAABXQVZFZm10IBAAAAABAAI7AABEEQAAAAAEdhAAZGF0YeDj//8=" },
            { "FLAC claiming 27e9 frames of 8 channels in 47 bytes", ".flac",
              "ZkxhQwAAACIQABAAAAEAMo37d0lORk8ftutMcEOllArEQPAAAAEsyAGuahQdRSs=" },
            { "AIFF whose markers claim 65,535 entries", ".aiff",
              "Rk9STQAAAFJBSUZGQ09NTQAAABIAAQAAAAgAEEAOrEQAAAAAAABNQVJLAAAADP//AAEAAAAAA2FiY1NTTkQAAAAYAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" },
            { "AIFF whose comments claim 65,535 entries", ".aiff",
              "Rk9STQAAAFJBSUZGQ09NTQAAABIAAQAAAAgAEEAOrEQAAAAAAABDT01UAAAADP//AAAAAAABAAJoaVNTTkQAAAAYAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" },
            { "AIFF whose category ends in the start of a tag", ".aiff",
              "Rk9STQAAAExBSUZGQ09NTQAAABIAAQAAAAgAEEAOrEQAAAAAAABjYXRlAAAABgAAAABBYlNTTkQAAAAYAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" },
            { "WAV whose broadcast chunk claims 2 GB", ".wav",
              "UklGRnwAAABXQVZFZm10IBAAAAABAAEARKwAAIhYAQACABAAZGF0YRAAAAAAAAAAAAAAAAAAAAAAAAAAYmV4dPD//38AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" },
            { "WAV whose label list ends without its pad byte", ".wav",
              "UklGRk0AAABXQVZFZm10IBAAAAABAAEARKwAAIhYAQACABAAZGF0YRAAAAAAAAAAAAAAAAAAAAAAAAAATElTVBEAAABhZHRsbGFibAQAAAABAAAAeA==" },
            { "WAV whose region labels are shorter than their fields", ".wav",
              "UklGRqAAAABXQVZFZm10IBAAAAABAAEARKwAAIhYAQACABAAZGF0YRAAAAAAAAAAAAAAAAAAAAAAAAAATElTVGQAAABhZHRsbHR4dAQAAAAAAAAAbHR4dAQAAAAAAAAAbHR4dAQAAAAAAAAAbHR4dAQAAAAAAAAAbHR4dAQAAAAAAAAAbHR4dAQAAAAAAAAAbHR4dAQAAAAAAAAAbHR4dAQAAAAAAAAA" },
            // Found by fuzzing: a frame's width was computed before its channels and bits were checked.
            { "WAV whose channels times bits overflow", ".wav",
              "UklGRqAAAABXQVZFZm10IBAAAAABAMbvDR7VDRs/9xs/9xePWhePWhPG7xP4////AAAAAGx0eHQEEAAAAAAAAGx0eHQEAAAAAAkAAA==" },
            { "AIFF whose channels times bits overflow", ".aiff",
              "Rk9STQAAAD5BSUZGQ09NTQAAABL//wAAAAj//0AOrEQAAAAAAABTU05EAAAAGAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==" },
        };
        return samples;
    }

    juce::File writeHostileSample (const HostileSample& sample, const juce::File& folder, const juce::String& name)
    {
        juce::MemoryOutputStream bytes;
        juce::Base64::convertFromBase64 (bytes, sample.base64);
        const auto file = folder.getChildFile (name + sample.extension);
        file.replaceWithData (bytes.getData(), bytes.getDataSize());
        return file;
    }

    void writeWavClaiming (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate,
                           juce::uint32 claimedDataBytes)
    {
        const auto channels = audio.getNumChannels();
        const auto blockAlign = channels * 2;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + claimedDataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (sampleRate);
        out.writeInt (sampleRate * blockAlign);
        out.writeShort ((short) blockAlign);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) claimedDataBytes);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < channels; ++channel)
                out.writeShort ((short) juce::jlimit (-32768, 32767, juce::roundToInt (audio.getSample (channel, i) * 32768.0f)));
        file.replaceWithData (out.getData(), out.getDataSize());
    }

    void writeSparseWav (const juce::File& file, int channels, int sampleRate, juce::uint32 dataBytes)
    {
        juce::AudioBuffer<float> level (channels, 8);
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::fill (level.getWritePointer (channel), 0.25f, 8);
        writeWavClaiming (file, level, sampleRate, dataBytes);
        const auto resized = truncate (file.getFullPathName().toRawUTF8(), 44 + (off_t) dataBytes) == 0;
        jassert (resized);
        juce::ignoreUnused (resized);
    }

    void cutShort (const juce::File& file, size_t bytes)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        file.replaceWithData (content.getData(), content.getSize() - juce::jmin (bytes, content.getSize()));
    }

    double measureFrequency (const juce::AudioBuffer<float>& audio, int channel, int startSample, int numSamples,
                             double sampleRate)
    {
        const auto* x = audio.getReadPointer (channel);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = startSample + 1; i < startSample + numSamples; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                const auto at = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
                if (first < 0.0)
                    first = at;
                else
                    ++crossings;
                last = at;
            }
        return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
    }

    int lastAudibleSample (const juce::AudioBuffer<float>& audio, float threshold)
    {
        for (int i = audio.getNumSamples(); --i >= 0;)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                if (std::abs (audio.getSample (channel, i)) > threshold)
                    return i;
        return -1;
    }
}
