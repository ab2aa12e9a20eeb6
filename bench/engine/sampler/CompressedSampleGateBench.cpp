// What the gate costs compressed samples: loading a folder of ordinary Ogg Vorbis or MP3 samples (as the loader
// does: opened through SampleFileReader, which checks the headers, decodes to the real end into memory
// and serves the audio, then read out into a sound's buffer) against decoding the same files with the
// decoders alone into one buffer each. Runs alternate, after one pass that warms the file cache; each is
// timed in the CPU time of its thread; medians of 15 runs. Target: at most 1.10x.
#include "engine/sampler/Mpg123Decoder.h"
#include "engine/sampler/SampleFileReader.h"
#include "engine/sampler/VorbisDecoder.h"
#include "support/Mp3Fixtures.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
    constexpr int repetitions = 15;

    using DecoderOpener = std::unique_ptr<CompressedSampleDecoder> (*) (std::unique_ptr<juce::InputStream>);
    using SampleWriter = void (*) (const juce::File&, const juce::AudioBuffer<float>&, double rate);

    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // A folder of the samples a library holds: tones with a decaying noise burst, mono and stereo, at the
    // common rates, of half a second to four seconds.
    juce::Array<juce::File> writeSamples (const juce::File& folder, const juce::String& extension, SampleWriter write)
    {
        juce::Array<juce::File> files;
        juce::Random random (7);
        int count = 0;
        for (const auto rate : { 44100.0, 48000.0 })
            for (const auto channels : { 1, 2 })
                for (const auto seconds : { 0.5, 1.0, 2.0, 4.0 })
                {
                    auto audio = testing_support::makeSine (110.0 * (1 + count % 5), rate, (int) (rate * seconds), 0.4f, channels);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < audio.getNumSamples(); ++i)
                            audio.addSample (c, i, 0.3f * (random.nextFloat() - 0.5f) * std::exp (-6.0f * (float) (i / rate)));
                    const auto file = folder.getChildFile ("sample" + juce::String (++count) + extension);
                    write (file, audio, rate);
                    files.add (file);
                }
        return files;
    }

    // Seconds to load every file; the decoded audio is kept until the pass ends, as loaded samples are.
    double loadGated (juce::AudioFormatManager& formats, const juce::Array<juce::File>& files, juce::int64& frames)
    {
        std::vector<juce::AudioBuffer<float>> sounds;
        frames = 0;
        const auto start = threadSeconds();
        for (const auto& file : files)
        {
            SampleFileReader sample (formats, file);
            if (auto* reader = sample.get())
            {
                auto& audio = sounds.emplace_back ((int) reader->numChannels, (int) reader->lengthInSamples);
                reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
                frames += audio.getNumSamples();
            }
        }
        return threadSeconds() - start;
    }

    double decodeAlone (DecoderOpener open, const juce::Array<juce::File>& files, juce::int64& frames)
    {
        std::vector<juce::AudioBuffer<float>> sounds;
        frames = 0;
        const auto start = threadSeconds();
        for (const auto& file : files)
        {
            const auto decoder = open (file.createInputStream());
            if (decoder == nullptr)
                continue;
            // Sized once, from the file's own frame count as the tests know it: no growing, no check.
            auto& audio = sounds.emplace_back (decoder->getNumChannels(), (int) (decoder->getSampleRate() * 4.5));
            std::vector<float*> destination ((size_t) audio.getNumChannels());
            for (int position = 0, got = 1; got > 0 && position < audio.getNumSamples(); position += got)
            {
                for (int c = 0; c < audio.getNumChannels(); ++c)
                    destination[(size_t) c] = audio.getWritePointer (c, position);
                got = decoder->decode (destination.data(), audio.getNumSamples() - position);
                frames += juce::jmax (0, got);
            }
        }
        return threadSeconds() - start;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    void compare (const char* kind, const juce::Array<juce::File>& files, DecoderOpener open)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::int64 gatedFrames = 0, aloneFrames = 0;
        loadGated (formats, files, gatedFrames);

        std::vector<double> gatedTimes, aloneTimes;
        for (int r = 0; r < repetitions; ++r)
        {
            gatedTimes.push_back (loadGated (formats, files, gatedFrames));
            aloneTimes.push_back (decodeAlone (open, files, aloneFrames));
        }
        const auto gated = median (gatedTimes), alone = median (aloneTimes);
        std::printf ("%s: %d files, %lld frames through the gate, %lld by the decoder alone\n", kind, files.size(),
                     (long long) gatedFrames, (long long) aloneFrames);
        std::printf ("  with the gate %.3f s, decoder alone %.3f s of CPU: %.3fx (target <= 1.10)\n", gated, alone, gated / alone);
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder { "ambrel-bench" };
    compare ("Ogg Vorbis", writeSamples (folder.get(), ".ogg", [] (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
                                         { testing_support::writeOgg (file, audio, rate); }),
             VorbisDecoder::open);
    compare ("MP3", writeSamples (folder.get(), ".mp3", [] (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
                                  { testing_support::writeMp3 (file, audio, (int) rate); }),
             Mpg123Decoder::open);
    return 0;
}
