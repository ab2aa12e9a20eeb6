/*
 * Builds a synth preset from the opening seconds of an audio file. matchSoundToFile reads up to
 * four seconds through readOpening and passes them to SoundAnalysis::analyse. It then writes
 * parameters in a fixed order: a reset of the mode-related values, the source values sourceValues
 * picks for a tonal or a noisy sound, the envelope and effect values from shapeValues, and finally
 * a GAIN taken from measurePresetGain. The patch is saved under the first free name in the presets
 * folder and becomes the current preset name. An empty return means the file could not be read; a
 * failed save still returns the name, with the failure in *saved.
 */
#include "engine/processor/AmbrelProcessor.h"

#include "content/ContentFiles.h"
#include "content/SoundAnalysis.h"
#include "engine/sampler/SampleFileReader.h"
#include "platform/FileKind.h"
#include "presets/PresetFolder.h"
#include "presets/PresetNames.h"

namespace
{
    // The shortest opening that is analysed at all: at 44100 Hz, 512 samples last about 11.6 ms. A
    // shorter file is refused in readOpening.
    constexpr int minimumSamples = 512;
    // The read is capped at this many seconds of the file: at 48000 Hz that is 192000 frames per
    // channel.
    constexpr double secondsRead = 4.0;
    // Beyond these a header is not believed: they would only serve to make the read allocate gigabytes.
    constexpr double maximumSampleRate = 384000.0;
    // With both caps, the largest buffer readOpening can ask for is 32 channels × 384000 Hz × 4 s
    // = 49,152,000 floats.
    constexpr unsigned int maximumChannels = 32;

    using ParameterValue = std::pair<const char*, float>;

    // The oscillator shape, filter and noise that stand in for a sound without a clear pitch.
    std::vector<ParameterValue> sourceValues (const SoundAnalysis& a)
    {
        // A tonal sound gets its harmonics through setHarmonics, so both oscillators share one
        // waveform and there is no sub. Noise is kept small: flatness 0.23 gives 0.03, and any
        // flatness from 0.26 up hits the 0.06 cap. The cutoff is 2.5 × centroid clamped to
        // 3000..18000, so a centroid of 800 Hz gives 2000 Hz, which is raised to 3000.
        if (a.tonal)
            return { { "OSC_WAVEFORM", 7.0f }, { "OSC2_WAVEFORM", 7.0f }, { "OSC_MIX", 0.0f }, { "DETUNE", 0.0f },
                     { "SUB_LEVEL", 0.0f }, { "NOISE_LEVEL", juce::jlimit (0.0f, 0.06f, a.flatness - 0.2f) },
                     { "FILTER_TYPE", 0.0f }, { "FILTER_MODEL", 1.0f },
                     { "FILTER_CUTOFF", juce::jlimit (3000.0f, 18000.0f, a.centroid * 2.5f) }, { "FILTER_RESONANCE", 0.0f },
                     { "FILTER_DRIVE", 0.0f }, { "FILTER_KEYTRACK", 0.35f }, { "FILTER_ENV_AMT", a.decays ? 0.25f : 0.0f },
                     { "BODY", 0.25f }, { "VELOCITY_TO_FILTER", 0.4f } };

        // The waveform is chosen in order. harmonicShare below 0.15 gives 0. Otherwise
        // evenOddRatio below 0.35 gives 3 when highShare is at most 0.15 and 2 above it. Every
        // other case gives 1. For example, harmonicShare 0.3, evenOddRatio 0.2 and highShare 0.1
        // give 3.
        const auto waveform = a.harmonicShare < 0.15f ? 0.0f
                            : a.evenOddRatio < 0.35f  ? (a.highShare <= 0.15f ? 3.0f : 2.0f)
                                                      : 1.0f;
        // Noise is (flatness − 0.18) × 1.3 clamped to 0..0.5: flatness 0.5 gives 0.416, and any
        // flatness at or below 0.18 gives none. FILTER_MODEL follows the waveform choice. The
        // cutoff is 1.6 × centroid within 300..18000, so 150 Hz becomes 240 and is raised to 300.
        // Detune only comes in above a harmonicShare of 0.4, and the sub only below 200 Hz with a
        // harmonicShare under 0.5.
        return { { "OSC_WAVEFORM", waveform }, { "OSC2_WAVEFORM", waveform }, { "OSC_MIX", 0.0f },
                 { "DETUNE", a.harmonicShare > 0.4f ? 0.12f : 0.0f },
                 { "SUB_LEVEL", a.fundamental < 200.0f && a.harmonicShare < 0.5f ? 0.25f : 0.0f },
                 { "NOISE_LEVEL", juce::jlimit (0.0f, 0.5f, (a.flatness - 0.18f) * 1.3f) }, { "FILTER_TYPE", 0.0f },
                 { "FILTER_MODEL", waveform != 0.0f ? 1.0f : 0.0f },
                 { "FILTER_CUTOFF", juce::jlimit (300.0f, 18000.0f, a.centroid * 1.6f) }, { "FILTER_RESONANCE", 0.08f },
                 { "FILTER_DRIVE", 0.0f }, { "FILTER_KEYTRACK", 0.3f }, { "FILTER_ENV_AMT", a.decays ? 0.3f : 0.0f },
                 { "BODY", 0.0f }, { "VELOCITY_TO_FILTER", 0.0f } };
    }

    // Takes the amp envelope from the analysis and writes every modulation, arpeggio and effect
    // value to a fixed setting on each match, so values left by the sound played before do not
    // carry over. The filter decay never goes below 0.05: a decay of 0.03 gives 0.05. GAIN 0.5
    // holds only until matchSoundToFile measures the patch.
    std::vector<ParameterValue> shapeValues (const SoundAnalysis& a)
    {
        return { { "ATTACK", a.attack }, { "DECAY", a.decay }, { "SUSTAIN", a.sustain }, { "RELEASE", a.release },
                 { "FILT_ATTACK", 0.001f }, { "FILT_DECAY", juce::jmax (a.decay, 0.05f) },
                 { "FILT_SUSTAIN", a.decays ? 0.0f : 0.4f }, { "LFO1_DEPTH", 0.0f }, { "LFO2_DEPTH", 0.0f },
                 { "VIBRATO_DEPTH", 0.0f }, { "FM_AMOUNT", 0.0f }, { "SYNC_AMOUNT", 0.0f }, { "OCTAVE_LEVEL", 0.0f },
                 { "PULSE_WIDTH", 0.5f }, { "TREMOLO_ON", 0.0f }, { "ARP_ON", 0.0f }, { "STRUM_ON", 0.0f },
                 { "DRIVE", 0.0f }, { "CHORUS_MIX", 0.0f }, { "DELAY_MIX", 0.0f },
                 { "REVERB_MIX", a.sustain > 0.5f ? 0.18f : 0.1f }, { "REVERB_SIZE", 0.5f }, { "REVERB_SHIMMER", 0.0f },
                 { "GATE_ON", 0.0f }, { "COMP_AMOUNT", 0.0f }, { "LESLIE", 0.0f },
                 { "STEREO_WIDTH", a.harmonicShare > 0.4f ? 1.2f : 1.0f }, { "UNISON_VOICES", 0.0f },
                 { "UNISON_SPREAD", 0.0f }, { "PITCH_ENV_AMT", 0.0f }, { "MASTER_TUNE", 0.0f }, { "GAIN", 0.5f } };
    }

    // Up to four seconds of the file, or nothing when it cannot be read as audio.
    bool readOpening (juce::AudioFormatManager& formats, const juce::File& file, juce::AudioBuffer<float>& audio,
                      double& sampleRate)
    {
        // A path that is not a regular file is refused before any reader is opened.
        if (! Platform::isRegularFile (file))
            return false;
        SampleFileReader opened (formats, file);
        auto* reader = opened.get();
        // The header is checked before anything is allocated. Writing the rate test as a negation
        // also refuses a NaN rate, because every comparison with NaN is false.
        if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->sampleRate > maximumSampleRate
            || reader->numChannels == 0 || reader->numChannels > maximumChannels || opened.isTruncated())
            return false;

        sampleRate = reader->sampleRate;
        // The frame count is the smaller of the file's length and four seconds. A 10 s file at
        // 44100 Hz gives 176400 frames; a 2 s file gives its own 88200. Taking the minimum before
        // the int cast keeps the value within the capped size.
        const auto n = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (sampleRate * secondsRead));
        if (n < minimumSamples)
            return false;
        audio.setSize ((int) reader->numChannels, n);
        // Reads all channels from the file's start. A failed read returns false, so the caller
        // gets no analysis and returns an empty name.
        return reader->read (&audio, 0, n, 0, true, true);
    }
}

juce::String AmbrelProcessor::matchSoundToFile (const juce::String& path, juce::Result* saved)
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    // Only absolute paths are accepted; a relative one returns the empty name, as an unreadable
    // file does.
    if (! juce::File::isAbsolutePath (path) || ! readOpening (formatManager, juce::File (path), audio, sampleRate))
        return {};

    const auto analysis = SoundAnalysis::analyse (audio, sampleRate);
    // A non-tonal match passes an empty table, so harmonics from an earlier sound do not stay.
    setHarmonics (analysis.tonal ? analysis.harmonics : std::vector<float> {});

    // These values are written before the others: MODE 0 and the second oscillator's zero offsets,
    // whatever the previous preset set.
    for (const auto& [id, value] : { ParameterValue { "MODE", 0.0f }, { "DRUMKIT", 0.0f }, { "MONO_MODE", 0.0f },
                                     { "OSC2_PITCH", 0.0f }, { "OSC2_FINE", 0.0f } })
        ContentFiles::setPlainParameter (parameters, id, value);
    for (const auto& [id, value] : sourceValues (analysis))
        ContentFiles::setPlainParameter (parameters, id, value);
    for (const auto& [id, value] : shapeValues (analysis))
        ContentFiles::setPlainParameter (parameters, id, value);

    // Called only after every other value is written, so it sees the finished patch. The result is
    // kept within 0.05..0.9: 0.02 becomes 0.05 and 1.4 becomes 0.9.
    const auto gain = measurePresetGain();
    ContentFiles::setPlainParameter (parameters, "GAIN", gain < 0.05f ? 0.05f : juce::jmin (gain, 0.9f));

    const PresetFolder presets (PresetManager::getPresetsFolder());
    // The base name is "Match - " and the file's name without extension, fitted by
    // PresetNames::fromFile so that bytesForSuffix bytes stay free for a " (n)" counter.
    const auto base = PresetNames::fromFile ("Match - " + juce::File (path).getFileNameWithoutExtension(), PresetNames::bytesForSuffix);
    auto name = base;
    // Counts up from 2 while a file of that name exists: "Match - kick" taken gives "Match - kick
    // (2)", then "(3)". A name fileFor cannot map counts as free, because the default File does
    // not exist.
    for (int counter = 2; presets.fileFor (name).value_or (juce::File()).exists(); ++counter)
        name = base + " (" + juce::String (counter) + ")";

    const auto written = presetManager.saveMadePreset (name);
    if (saved != nullptr)
        *saved = written;
    // The name becomes current even when the save failed; the caller learns of the failure only
    // through *saved.
    presetManager.currentPresetName = name;
    return name;
}
