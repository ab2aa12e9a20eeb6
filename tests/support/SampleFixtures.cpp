/*
 * Writes audio inputs for tests. Signals go into WAV, AIFF, FLAC and Ogg files through the
 * framework's writers, and hand-made files carry headers that claim something other than their
 * content. A table holds malformed files as base64, each with a description and an extension.
 * Other functions patch Ogg headers in place, shorten files, and measure decoded audio: a
 * zero-crossing frequency and the last sample above a threshold. Each writer deletes or replaces
 * the file first, so only what it wrote remains.
 */
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <ogg/ogg.h>
#include <unistd.h>

namespace testing_support
{
    // One channel rising from 0 toward 1 without reaching it. For example, 4 samples give 0, 0.25,
    // 0.5 and 0.75. Zero samples give an empty buffer.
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
            // The old file goes first, because createOutputStream appends to an existing file
            // instead of replacing it.
            file.deleteFile();
            // The writer owns the stream once it is made, and the file is complete only when the
            // writer is destroyed on return. Quality index 0 is passed. The bit depth must be one
            // that the format's writer accepts.
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                file.createOutputStream().release(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample,
                metadata, 0));
            jassert (writer != nullptr);
            // Writes every frame of every channel, from sample 0.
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
        // FLAC takes no metadata here, unlike WAV and AIFF.
        juce::FlacAudioFormat flac;
        writeAudio (flac, file, audio, sampleRate, bitsPerSample);
    }

    void writeOgg (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int quality)
    {
        // Written directly instead of through writeAudio, because quality is passed on as the
        // format's quality option index. Bits per sample are fixed at 16.
        juce::OggVorbisAudioFormat ogg;
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (
            file.createOutputStream().release(), sampleRate, (unsigned int) audio.getNumChannels(), 16, {}, quality));
        // As in writeAudio, the file is finished when the writer is destroyed on return.
        jassert (writer != nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Rewrites what an Ogg Vorbis file claims: the channel count and sample rate in its
    // identification header, and the last page's granule position. It then recomputes every page's
    // CRC, so the pages still pass a reader's checksum test.
    void rewriteOggClaims (const juce::File& file, int channels, juce::uint32 sampleRate, juce::int64 lastGranule)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        auto* data = static_cast<unsigned char*> (bytes.getData());
        const auto size = (long) bytes.getSize();

        // Page boundaries, walked by their own headers: 27 bytes, the lacing values, then the body.
        std::vector<long> pages;
        // The walk stops at the first spot that does not begin with "OggS" or has fewer than 27
        // bytes left, so trailing bytes are never taken for a page.
        for (long at = 0; at + 27 <= size && juce::String::fromUTF8 ((const char*) data + at, 4) == "OggS";)
        {
            pages.push_back (at);
            // Byte 26 of a page header is its segment count, and each lacing value adds to the
            // body's length. For example, 3 segments of 255, 255 and 10 give a 30-byte header and
            // a 520-byte body, so the next page starts 550 bytes on.
            const auto segments = data[at + 26];
            long body = 0;
            for (int i = 0; i < segments; ++i)
                body += data[at + 27 + i];
            at += 27 + segments + body;
        }
        // The first page and at least one more are expected, since the granule is written into the
        // last page.
        jassert (pages.size() >= 2);

        // The identification packet opens the first page's body: type, "vorbis", version, then channels, rate.
        const auto identification = pages.front() + 27 + data[pages.front() + 26];
        // Byte 0 is the type, 1 to 6 the name and 7 to 10 the version, so the channel count sits
        // at 11 and the rate at 12 to 15, little-endian.
        data[identification + 11] = (unsigned char) channels;
        for (int i = 0; i < 4; ++i)
            data[identification + 12 + i] = (unsigned char) (sampleRate >> (8 * i));
        // The granule position is bytes 6 to 13 of the page header, little-endian. A negative
        // lastGranule goes in as its two's-complement bit pattern.
        for (int i = 0; i < 8; ++i)
            data[pages.back() + 6 + i] = (unsigned char) ((juce::uint64) lastGranule >> (8 * i));

        // Checksums are set last, after every edit, because each CRC covers both the header and
        // the body. A page ends at the next page's start or at the end of the file.
        for (size_t p = 0; p < pages.size(); ++p)
        {
            const auto start = pages[p];
            const auto end = p + 1 < pages.size() ? pages[p + 1] : size;
            const auto headerLength = 27 + data[start + 26];
            // ogg_page only points into bytes, so ogg_page_checksum_set writes the CRC straight
            // into the loaded data that is saved next.
            ogg_page page { data + start, headerLength, data + start + headerLength, end - start - headerLength };
            ogg_page_checksum_set (&page);
        }
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Values are strings under the framework's WAV metadata keys. They describe one loop from 100
    // to 900 at unity note 60, two cues at 10 and 500 with a label on the first and a note on the
    // second, a 400-sample region, and a broadcast description.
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

    // Built once on the first call and shared by every caller afterwards. Each entry is a
    // description, a file extension, and the file's bytes in base64.
    const std::vector<HostileSample>& hostileSamples()
    {
        static const std::vector<HostileSample> samples {
            { "Ogg Vorbis whose residue class book has no dimensions: libvorbis divides by zero", ".ogg",
              "T2dnUwACAAAAAAAAAAC3iinjAAAAAIfoh4MBHgF2b3JiaXMAAAAAAgB3AQAAAAAA/v///wAAAAC4AU9nZ1MAAAAAAAAAAAAAt4op4wEA"
              "AAD6JxBBEUv///////////////////8HA3ZvcmJpcw0AAABMYXZmNTkuMjcuMTAwAgAAAB8AAABlbmNvZGVyPUxhdmM1OS4zNy4xMDAg"
              "bGlidm9yYmlzBwAAAHRpdGxlPXgBBXZvcmJpcyVCQ1YBAEAAACRzGCpGpXMWhBAaQlAZ4xxCzmvsGUJMEYIcMkxbyyVzkCGkoEKIWyiB"
              "0JBVAABAAACHQXgUhIpBCCGEJT1YkoMnPQghhIgweBSEaUEIIYQQQgghhBBCCCGERTlokoMnQQgdhOMwOAyD5Tj4HIRFOVgQgydB6CCE"
              "D0K4moOsOQghhCQ1SFCDBjnoHITCLCiKgsQwuBaEBDUojILkMMjUgwtCiJqDSTX4GoRnQXgWhGlBCCGEJEFIkIMGQcgYhEZBWJKDBjm4"
              "FITLQagahCo5CB+EIDRkFQCQAACgoiiKoigKEBqyCgDIAAAQQFEUx3EcyZEcybEcCwgNWQUAAAEACAAAoEiKpEiO5EiSJFmSJVmSJVmS"
              "5omqLMuyLMuyLMsyEBqyCgBIAABQUQxFcRQHCA1ZBQBkAAAIoDiKpViKpWiK54iOCISGrAIAgAAABAAAEDRDUzxHlETPVFXXtm3btm3b"
              "tm3btm3btm1blmUZCA1ZBQBAAAAQ0mlmqQaIMAMZBkJDVgEACAAAgBGKMMSA0JBVAABAAACAGEoOogmtOd+c46BZDppKsTkdnEi1eZKb"
              "irk555xzzsnmnDHOOeecopxZDJoJrTnnnMSgWQqaCa0555wnsXnQmiqtOeeccc7pYJwRxjnnnCateZCajbU555wFrWmOmkuxOeecSLl5"
              "UptLtTnnnHPOOeecc84555zqxekcnBPOOeecqL25lpvQxTnnnE/G6d6cEM4555xzzjnnnHPOOeecIDRkFQAABABAEIaNYdwpCNLnaCBG"
              "EWIaMulB9+gwCRqDnELq0ehopJQ6CCWVcVJKJwgNWQUAAAIAQAghhRRSSCGFFFJIIYUUYoghhhhyyimnoIJKKqmooowyyyyzzDLLLLPM"
              "Ouyssw47DDHEEEMrrcRSU2011lhr7jnnmoO0VlprrbVSSimllFIKQkNWAQAgAAAEQgYZZJBRSCGFFGKIKaeccgoqqIDQkFUAACAAgAAA"
              "AABP8hzRER3RER3RER3RER3R8RzPESVREiVREi3TMjXTU0VVdWXXlnVZt31b2IVd933d933d+HVhWJZlWZZlWZZlWZZlWZZlWZYgNGQV"
              "AAACAAAghBBCSCGFFFJIKcYYc8w56CSUEAgNWQUAAAIACAAAAHAUR3EcyZEcSbIkS9IkzdIsT/M0TxM9URRF0zRV0RVdUTdtUTZl0zVd"
              "UzZdVVZtV5ZtW7Z125dl2/d93/d93/d93/d93/d9XQdCQ1YBABIAADqSIymSIimS4ziOJElAaMgqAEAGAEAAAIriKI7jOJIkSZIlaZJn"
              "eZaomZrpmZ4qqkBoyCoAABAAQAAAAAAAAIqmeIqpeIqoeI7oiJJomZaoqZoryqbsuq7ruq7ruq7ruq7ruq7ruq7ruq7ruq7ruq7ruq7r"
              "uq7ruq4LhIasAgAkAAB0JEdyJEdSJEVSJEdygNCQVQCADACAAAAcwzEkRXIsy9I0T/M0TxM90RM901NFV3SB0JBVAAAgAIAAAAAAAAAM"
              "ybAUy9EcTRIl1VItVVMt1VJF1VNVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVN0zRNEwgNWQkAkAEAkBBTLS3GmgmLJGLS"
              "aqugYwxS7KWxSCpntbfKMYUYtV4ah5RREHupJGOKQcwtpNApJq3WVEKFFKSYYyoVUg5SIDRkhQAQmgHgcBxAsixAsiwAAAAAAAAAkDQN"
              "0DwPsDQPAAAAAAAAACRNAyxPAzTPAwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAABA0jRA8zxA8zwAAAAAAAAA0DwP8DwR8EQRAAAAAAAAACzPAzTRAzxRBAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABA0jRA8zxA8zwAAAAAAAAAsDwP8EQR0DwRAAAAAAAAACzPAzxR"
              "BDzRAwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAEAAAEOAA"
              "ABBgIRQasiIAiBMAcEgSJAmSBM0DSJYFTYOmwTQBkmVB06BpME0AAAAAAAAAAAAAJE2DpkHTIIoASdOgadA0iCIAAAAAAAAAAAAAkqZB"
              "06BpEEWApGnQNGgaRBEAAAAAAAAAAAAAzzQhihBFmCbAM02IIkQRpgkAAAAAAAAAAAAAAAAAAAAAAAAAAAAACAAAGHAAAAgwoQwUGrIi"
              "AIgTAHA4imUBAIDjOJYFAACO41gWAABYliWKAABgWZooAgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
              "AAAAAAAAAAAAAAAAAAAAAAAAAAAIAAAYcAAACDChDBQashIAiAIAcCiKZQHHsSzgOJYFJMmyAJYF0DyApgFEEQAIAAAocAAACLBBU2Jx"
              "gEJDVgIAUQAABsWxLE0TRZKkaZoniiRJ0zxPFGma53meacLzPM80IYqiaJoQRVE0TZimaaoqME1VFQAAUOAAABBgg6bE4gCFhqwEAEIC"
              "AByKYlma5nmeJ4qmqZokSdM8TxRF0TRNU1VJkqZ5niiKommapqqyLE3zPFEURdNUVVWFpnmeKIqiaaqq6sLzPE8URdE0VdV14XmeJ4qi"
              "aJqq6roQRVE0TdNUTVV1XSCKpmmaqqqqrgtETxRNU1Vd13WB54miaaqqq7ouEE3TVFVVdV1ZBpimaaqq68oyQFVV1XVdV5YBqqqqruu6"
              "sgxQVdd1XVmWZQCu67qyLMsCAAAOHAAAAoygk4wqi7DRhAsPQKEhKwKAKAAAwBimFFPKMCYhpBAaxiSEFEImJaXSUqogpFJSKRWEVEoq"
              "JaOUUmopVRBSKamUCkIqJZVSAADYgQMA2IGFUGjISgAgDwCAMEYpxhhzTiKkFGPOOScRUoox55yTSjHmnHPOSSkZc8w556SUzjnnnHNS"
              "Suacc845KaVzzjnnnJRSSuecc05KKSWEzkEnpZTSOeecEwAAVOAAABBgo8jmBCNBhYasBABSAQAMjmNZmuZ5omialiRpmud5niiapiZJ"
              "muZ5nieKqsnzPE8URdE0VZXneZ4oiqJpqirXFUXTNE1VVV2yLIqmaZqq6rowTdNUVdd1XZimaaqq67oubFtVVdV1ZRm2raqq6rqyDFzX"
              "dWXZloEsu67s2rIAAPAEBwCgAhtWRzgpGgssNGQlAJABAEAYg5BCCCFlEEIKIYSUUggJAAAYcAAACDChDBQashIASAUAAIyx1lprrbXW"
              "QGettdZaa62AzFprrbXWWmuttdZaa6211lJrrbXWWmuttdZaa6211lprrbXWWmuttdZaa6211lprrbXWWmuttdZaa6211lprrbXWWmst"
              "pZRSSimllFJKKaWUUkoppZRSSgUA+lU4APg/2LA6wknRWGChISsBgHAAAMAYpRhzDEIppVQIMeacdFRai7FCiDHnJKTUWmzFc85BKCGV"
              "1mIsnnMOQikpxVZjUSmEUlJKLbZYi0qho5JSSq3VWIwxqaTWWoutxmKMSSm01FqLMRYjbE2ptdhqq7EYY2sqLbQYY4zFCF9kbC2m2moN"
              "xggjWywt1VprMMYY3VuLpbaaizE++NpSLDHWXAAAd4MDAESCjTOsJJ0VjgYXGrISAAgJACAQUooxxhhzzjnnpFKMOeaccw5CCKFUijHG"
              "nHMOQgghlIwx5pxzEEIIIYRSSsaccxBCCCGEkFLqnHMQQgghhBBKKZ1zDkIIIYQQQimlgxBCCCGEEEoopaQUQgghhBBCCKmklEIIIYRS"
              "QighlZRSCCGEEEIpJaSUUgohhFJCCKGElFJKKYUQQgillJJSSimlEkoJJYQSUikppRRKCCGUUkpKKaVUSgmhhBJKKSWllFJKIYQQSikF"
              "AAAcOAAABBhBJxlVFmGjCRcegEJDVgIAZAAAkKKUUiktRYIipRikGEtGFXNQWoqocgxSzalSziDmJJaIMYSUk1Qy5hRCDELqHHVMKQYt"
              "lRhCxhik2HJLoXMOAAAAQQCAgJAAAAMEBTMAwOAA4XMQdAIERxsAgCBEZohEw0JweFAJEBFTAUBigkIuAFRYXKRdXECXAS7o4q4DIQQh"
              "CEEsDqCABByccMMTb3jCDU7QKSp1IAAAAAAABgDwAACQXAAREdHMYWRobHB0eHyAhIiMkAgAAAAAgAsAfAAAJCVAREQ0cxgZGhscHR4f"
              "ICEiIyQBAIAAAgAAAAAggAAEBAQAAAAAAAIAAAAEBE9nZ1MABMASAAAAAAAAt4op4wIAAAB+lPyBCx8fdHV3eRsbHCEhXGlaO5grTWsH"
              "s3COxMeHtkl1K6kiFL/WttutqtJ+G1xriRrgWkvUAKsGGamhFgP0/kWqE42mWo9veBTpVAIaid4wzwEAAESiN8xzAAAA72pmRGaRZakI"
              "WI4xZuVYZMWoigpGwYISxMZK4CBQGEC45frU6M/I+dcedQtfvLon7zC4LI6Da9//uZ9+2UHrUktnPqOK7A7q0QUI9IMg2yjGZJtWqA5u"
              "8QWY7zBCEGXuC47QNt6qDhSAAwBAqzpQAA4AAHtwzLEcc5mUaKiEQdTRODmMRhSpSs+m02i0XYm2W5qWhqpCdapChSLunnx1Xq/t5E3a"
              "wYxTzwg6JEQ41qJ5Zb58SPsUwO8cqyeF8gfgokgw9A3xAIISIbodSw/Swi70c40ELC2oAj6KzlkcoIACEoyicxYHKKCABGewATnnWFFc"
              "oqFiIlacQwIZxYVRR5GCUEaRJi1pqq1umia6pQRBhIO68R0rHzm9kdb8RHVItG2kWgnziG2rGTTnZ0Gi33ZcRNAbtwH+bChTnvyrMTcX"
              "bgh2sTyDnOxI1yWbaq5mdokeyvGABAC4RA/leEACALyzHkW1UkaKyCTAsiznWEVixRo1irVqBCKJ4jDAoRSKQNo+X74DaZtqpKiSzunq"
              "cne/i2ikP9VzYZoLpKL9S61+MYF4Vod2wYSxM3pH13LSCplbrjAeX92NVINTcGylmdyylyVnwi6sADRrACULyGYNoGQB2VFWghhZIZ4n"
              "jYI+CIq8BlRtmFqBWrVhagVqnKGUMMSBfFHqSFXHQ8IxAExttcwAU1stM8BqKiKANVgBkdJW4n3VFMrT3QU8bbVqAZ62WrUAewJQWgAU"
              "RaIqQv7qecmnvL4Qa2oj8jUsY2VmkMtYmRnkMsYnEh9YYdA2pel22kA13U63KVh81m8=" },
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

    // Decodes the entry's base64 and writes it to folder/name with the entry's extension,
    // replacing any file of that name.
    juce::File writeHostileSample (const HostileSample& sample, const juce::File& folder, const juce::String& name)
    {
        juce::MemoryOutputStream bytes;
        juce::Base64::convertFromBase64 (bytes, sample.base64);
        const auto file = folder.getChildFile (name + sample.extension);
        // The whole decoded block is written, so the file holds exactly the entry's bytes.
        file.replaceWithData (bytes.getData(), bytes.getDataSize());
        return file;
    }

    // Writes a 16-bit PCM WAV by hand, with a 44-byte header whose RIFF and data sizes come from
    // claimedDataBytes instead of from the audio. The header can therefore claim more or fewer
    // bytes than actually follow.
    void writeWavClaiming (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate,
                           juce::uint32 claimedDataBytes)
    {
        const auto channels = audio.getNumChannels();
        // Two bytes per channel per frame. For example, stereo gives 4, and at 44100 the byte rate
        // is 176400.
        const auto blockAlign = channels * 2;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The RIFF size counts the 36 header bytes after it plus the data. For example, claiming
        // 1000 gives 1036.
        out.writeInt ((int) (36 + claimedDataBytes));
        out.write ("WAVEfmt ", 8);
        // A 16-byte fmt chunk, with format 1 for PCM.
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (sampleRate);
        out.writeInt (sampleRate * blockAlign);
        out.writeShort ((short) blockAlign);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) claimedDataBytes);
        // Samples are interleaved frame by frame, little-endian. 1.0 scales to 32768 and is
        // clipped to 32767, while -1.0 gives -32768.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < channels; ++channel)
                out.writeShort ((short) juce::jlimit (-32768, 32767, juce::roundToInt (audio.getSample (channel, i) * 32768.0f)));
        // The file holds the header and the real samples only. Any data bytes beyond these are
        // claimed but not present.
        file.replaceWithData (out.getData(), out.getDataSize());
    }

    // Makes a WAV whose data really is dataBytes long without writing that data. Eight frames are
    // written, then truncate extends the file to 44 + dataBytes, and the rest reads as zeros. On
    // file systems with holes, this takes little disk space.
    void writeSparseWav (const juce::File& file, int channels, int sampleRate, juce::uint32 dataBytes)
    {
        // Every channel is a constant 0.25, which the 16-bit conversion writes as 8192.
        juce::AudioBuffer<float> level (channels, 8);
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::fill (level.getWritePointer (channel), 0.25f, 8);
        writeWavClaiming (file, level, sampleRate, dataBytes);
        // 44 is the header size that writeWavClaiming writes. If dataBytes is smaller than the
        // eight frames, truncate cuts into the written samples instead.
        const auto resized = truncate (file.getFullPathName().toRawUTF8(), 44 + (off_t) dataBytes) == 0;
        jassert (resized);
        juce::ignoreUnused (resized);
    }

    // Drops the last bytes of the file. Asking for more than the file holds leaves it empty.
    void cutShort (const juce::File& file, size_t bytes)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        file.replaceWithData (content.getData(), content.getSize() - juce::jmin (bytes, content.getSize()));
    }

    // Counts rising zero crossings, each placed between its two samples by linear interpolation,
    // then divides the whole periods between the first and last crossing by the time they span.
    // For example, crossings at 10.5 and 110.5 with one more between give 2 periods over 100
    // samples, which is 882 Hz at 44100.
    double measureFrequency (const juce::AudioBuffer<float>& audio, int channel, int startSample, int numSamples,
                             double sampleRate)
    {
        const auto* x = audio.getReadPointer (channel);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        // Starts one past startSample, so a crossing between startSample - 1 and startSample is
        // not seen. The whole range must lie inside the buffer.
        for (int i = startSample + 1; i < startSample + numSamples; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Since x[i-1] < 0 <= x[i], the fraction lies in (0, 1] and the divisor is never
                // zero. For example, -0.25 followed by 0.75 places the crossing a quarter of the
                // way on.
                const auto at = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
                if (first < 0.0)
                    first = at;
                else
                    ++crossings;
                last = at;
            }
        // Fewer than two crossings give 0, because no whole period was seen.
        return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
    }

    // Scans from the end, checking all channels at each index, and returns the first index where
    // any channel's magnitude exceeds threshold. A sample equal to threshold counts as silent.
    // Returns -1 when none does, including for an empty buffer.
    int lastAudibleSample (const juce::AudioBuffer<float>& audio, float threshold)
    {
        for (int i = audio.getNumSamples(); --i >= 0;)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                if (std::abs (audio.getSample (channel, i)) > threshold)
                    return i;
        return -1;
    }
}
