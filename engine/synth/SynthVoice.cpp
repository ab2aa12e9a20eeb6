/*
 * Renders one note of the synth into a scratch buffer and adds it to the host output. prepare must
 * run first: it sizes the scratch buffer and the per-sample arrays for a largest chunk. startNote
 * sets pitch, the per-note random factors and either a drum piece or a plucked-string pair.
 * renderNextBlock cuts each host block into chunks. Each chunk runs in order through modulation,
 * pitch, oscillators, mix and filter set-up, an optional ladder pass, then amplitude, and is added
 * to the output. Stages pass data through the shared arrays in buffers, and all of them draw from
 * one random generator in a fixed order.
 */
#include "engine/synth/SynthVoice.h"
#include "engine/drums/DrumPieceModel.h"
#include "engine/synth/MorphWavetable.h"
#include "engine/synth/OscillatorMath.h"
#include "engine/synth/SynthSound.h"
#include "engine/synth/TerrainTable.h"
#include "engine/synth/VoiceRandom.h"

#include <algorithm>
#include <cmath>

using oscillator_math::sin2Pi;
using oscillator_math::wrapPhase;
using oscillator_math::wrapUnit;

namespace
{
    // Per-unison-voice detune offsets. makeBlockValues scales them by unisonSpread x 45 cents, so
    // an offset of 1.0 at full spread is +45 cents. Index 0 is the centre voice with no offset.
    constexpr std::array<float, SynthVoice::maxUnison> unisonOffsets { 0.0f, -0.83f, 0.71f, -0.47f, 1.0f, -1.0f, 0.29f };
    // Pan positions from 0 (left) to 1 (right), turned into cos/sin gains. The centre value 0.5
    // gives about 0.707 on each side.
    constexpr std::array<float, SynthVoice::maxUnison> unisonPans { 0.5f, 0.15f, 0.85f, 0.32f, 0.68f, 0.08f, 0.92f };
    // Frequency multiples of metallicFrequency, one square-wave partial each in renderMetal.
    constexpr std::array<float, SynthVoice::numMetallicPartials> metallicRatios { 1.0f, 1.483f, 1.8002f, 2.546f,
                                                                                  2.6308f, 3.8966f, 4.7095f, 5.431f };
    // Multiples of the oscillator frequency, one per drawbar. The order must match the partials
    // array built in organSamples.
    constexpr std::array<float, SynthVoiceSettings::numDrawbars> drawbarRatios { 0.5f, 1.5f, 1.0f, 2.0f, 3.0f,
                                                                                 4.0f, 5.0f, 6.0f, 8.0f };

    // Equal-tempered pitch with note 69 at 440 Hz: note 60 gives 440 x 2^(-9/12), about 261.6 Hz.
    // A master tune within ±0.01 cent skips the second exp2.
    float noteFrequency (int note, float masterTuneCents) noexcept
    {
        auto hz = 440.0f * std::exp2 ((float) (note - 69) / 12.0f);
        if (std::abs (masterTuneCents) > 0.01f)
            hz *= std::exp2 (masterTuneCents / 1200.0f);
        return hz;
    }

    // Band-limited pulse. The naive value is +1 below width and -1 above, so the rising edge sits
    // at phase 0 and the falling edge at width. The second polyBlep, taken at the phase shifted by
    // 1 - width, is subtracted to smooth the falling edge. Width 0.5 gives a square.
    float pulseSquare (float phase, float dt, float width) noexcept
    {
        return polyBlep (phase, dt) + (phase < width ? 1.0f : -1.0f) - polyBlep (wrapUnit (1.0f - width + phase), dt);
    }

    // The length of each channel of the scratch buffer and of each per-sample array: at least numSamples
    // and a multiple of four (oscillator reads run in whole vectors), in an odd number of cache lines.
    // Arrays a whole number of 4 KiB pages apart share the low 12 bits of their addresses, and the
    // processor then takes a store to one as a possible write to the other's next load and stalls the
    // loops that read one and write the other; with an odd number of lines no two of the first 64 arrays
    // are a page multiple apart.
    int spacedLength (int numSamples) noexcept
    {
        // Rounds up to whole 16-float (64-byte) lines and forces the line count odd. For example,
        // 512 samples is 32 lines, made 33, giving 528. 100 samples is 7 lines, giving 112.
        const auto lines = (numSamples + 15) / 16;
        return 16 * (lines | 1);
    }

    // Scale for the stiff-string all-pass coefficient. Below note 40 it rises from 0.05 to 0.17 at
    // note 0. From 40 to 74 it runs linearly from 0.03 to about 0.049. From 75 up it rises from
    // 0.05 to 0.21 at note 127.
    float keyScale (int note) noexcept
    {
        const auto n = (float) note;
        if (note < 40)
            return std::pow ((40.0f - n) / 40.0f, 2.0f) * 0.12f + 0.05f;
        if (note < 75)
            return (n - 40.0f) / 35.0f * 0.02f + 0.03f;
        return std::pow ((n - 75.0f) / 52.0f, 2.0f) * 0.16f + 0.05f;
    }
}

// startNote calls drumPieceSource for the piece's model whenever a drum kit is chosen, so a null
// source disables kits.
SynthVoice::SynthVoice()
    : drumPieceSource (&makeDrumPieceModel)
{
}

void SynthVoice::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    sampleRate = newSampleRate;
    ampEnvelope.setSampleRate (sampleRate);
    filterEnvelope.setSampleRate (sampleRate);
    // The amp envelope takes the shaped parameters, which fold in velocity and this note's
    // attackFactor, not the raw settings.
    ampEnvelope.setParameters (shapedAmpEnvelope());
    filterEnvelope.setParameters (settings.filterEnvelope);

    // Both results are discarded; the calls are made only for whatever their first access does, so
    // that it happens here and not inside rendering.
    getMorphWavetable();
    getTerrainTable();

    for (auto& string : strings)
        string.prepare (sampleRate);

    // At least one channel, so scratch always has a channel 0 for startMix to write.
    numOutputChannels = juce::jmax (1, numChannels);
    filter.prepare (sampleRate, maximumBlockSize, numOutputChannels, settings.filterCutoff, settings.filterResonance);
    // At least 1, so the chunk loop in renderNextBlock always advances.
    blockCapacity = juce::jmax (1, maximumBlockSize);
    const auto length = spacedLength (blockCapacity);
    // scratch is resized only when its shape changes. Its length is the spaced length, which can
    // be longer than blockCapacity.
    if (scratch.getNumChannels() != numOutputChannels || scratch.getNumSamples() != length)
        scratch.setSize (numOutputChannels, length);
    buffers.allocate (blockCapacity);
    setCurrentPlaybackSampleRate (sampleRate);
    prepared = true;
}

// Passes the spaced scratch length as the new largest block. This can raise blockCapacity: 512
// becomes 528, and spacedLength(528) is again 528, so repeated resets settle.
void SynthVoice::resetToPrepared()
{
    prepare (sampleRate, scratch.getNumSamples(), numOutputChannels);
    ampEnvelope.reset();
    filterEnvelope.reset();
}

bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    // Only sounds of the synth's own SynthSound type are accepted.
    return dynamic_cast<SynthSound*> (sound) != nullptr;
}

void SynthVoice::controllerMoved (int controllerNumber, int newValue)
{
    // Controller 1 drives modWheel, read as a modulation source: 127 maps to 1, 0 to 0.
    if (controllerNumber == 1)
        modWheel = juce::jlimit (0.0f, 1.0f, (float) newValue / 127.0f);
}

juce::ADSR::Parameters SynthVoice::shapedAmpEnvelope() const noexcept
{
    // Outside drum kits the attack shrinks with velocity and takes the per-note factor. With
    // velocityToAttack 0.5, velocity 0.8 and attackFactor 1.1, the attack becomes 0.6 x 1.1 = 0.66
    // of its setting.
    auto parameters = settings.ampEnvelope;
    if (settings.drumKit == DrumKitStyle::Off)
        parameters.attack *= (1.0f - juce::jlimit (0.0f, 1.0f, settings.velocityToAttack) * velocity) * attackFactor;
    // The per-note factor lengthens an attack by up to 22 %; the strokes need the envelope open in time.
    if (settings.tremoloOn)
        parameters.attack = juce::jmin (parameters.attack, SynthVoiceSettings::tremoloPickMaxAttack);
    return parameters;
}

void SynthVoice::applyEnvelopeSettings()
{
    // Only a held note takes new envelope settings: the framework's envelope recomputes its release
    // from the new sustain level, which would stretch a release or end it at once.
    if (! keyDown)
        return;
    ampEnvelope.setParameters (shapedAmpEnvelope());
    filterEnvelope.setParameters (settings.filterEnvelope);
}

void SynthVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound*, int)
{
    // Whether a note was already sounding on this voice; without glide mode On, only such a note
    // glides.
    const auto wasActive = sounding;
    keyDown = true;
    note = midiNoteNumber;

    targetFrequency = noteFrequency (note, settings.masterTune);
    fretFrequency = targetFrequency;
    // Pitch jumps instead of gliding in any of these cases: glide off or shorter than 1 ms, a mode
    // other than On with no note sounding, or no usable previous pitch (below 10 Hz, as on a fresh
    // voice).
    const auto jump = settings.glideMode == GlideMode::Off || settings.glideTime < 0.001f
                   || (settings.glideMode != GlideMode::On && ! wasActive) || currentFrequency < 10.0f;
    if (jump)
        currentFrequency = targetFrequency;

    // A drum kit needs both a kit style and a piece source.
    const auto drumKit = settings.drumKit != DrumKitStyle::Off && drumPieceSource != nullptr;
    velocity = noteVelocity;
    metallicLevel = 0.0f;
    // Bite grows with velocity above 0.5: 0.75 gives 0.5 and 1.0 gives 1. Drum pieces never bite.
    biteAmount = drumKit ? 0.0f : juce::jlimit (0.0f, 1.0f, (velocity - 0.5f) * 2.0f);
    biteElapsed = 0.0f;

    if (settings.tremoloOn)
        tremolo.start (settings, sampleRate, random);

    // Runs after the pitch set-up because applyDrumPiece overwrites this voice's settings and its
    // frequencies with the piece's.
    if (drumKit)
        applyDrumPiece (drumPieceSource (note, (int) settings.drumKit, settings.drumKitVariation));

    // An unprepared voice has no filter state to reset; renderNextBlock ends such a note anyway.
    if (prepared)
        filter.resetForNote (settings.filterCutoff, settings.filterResonance);

    // Each unison voice's oscillators start at random phases, so stacked voices do not begin in
    // step.
    for (int k = 0; k < maxUnison; ++k)
    {
        osc1Phase[(size_t) k] = randomUnit (random);
        osc2Phase[(size_t) k] = randomUnit (random);
        osc2RightPhase[(size_t) k] = randomUnit (random);
        octavePhase[(size_t) k] = randomUnit (random);
    }
    for (auto& phase : metallicPhase)
        phase = randomUnit (random);
    // Sync master phases start at zero, unlike the free oscillator phases.
    masterPhase.fill (0.0f);

    stringMode = settings.oscWaveform == OscWaveform::String && ! drumKit;
    // The hammer is silenced for every note; only setUpStrings re-arms it, for stiff strings.
    hammer.level = 0.0f;
    if (stringMode)
        setUpStrings();

    subPhase = vibratoPhase = 0.0f;
    lfo1.phase = lfo2.phase = 0.0f;
    lfo1.armed = lfo2.armed = false;
    // Per-note random variation: detune ±3 cents, cutoff ±6 %, level ±3.5 %, attack ±22 %. These
    // draws, and their order, fix every later random number for the note.
    detuneCents = randomBipolar (random) * 3.0f;
    cutoffFactor = 1.0f + randomBipolar (random) * 0.06f;
    ampFactor = 1.0f + randomBipolar (random) * 0.035f;
    attackFactor = 1.0f + randomBipolar (random) * 0.22f;

    noises.start (velocity, sampleRate, random);
    randomValue = randomBipolar (random);
    driftRate = 0.06f + 0.14f * randomUnit (random);
    driftPhase = randomUnit (random);

    pitchEnvOffset = settings.pitchEnvAmount;
    // Per-sample decay factor, so the pitch offset falls by a factor of e each pitchEnvDecay
    // seconds. For example, 0.05 s at 48 kHz gives exp(-1/2400). A decay of 1 ms or less gives 0,
    // which drops the offset after its first sample.
    pitchEnvDecay = settings.pitchEnvDecay > 0.001f ? (float) std::exp (-1.0 / (sampleRate * settings.pitchEnvDecay)) : 0.0f;

    // No legato dip on a fresh note; only glideTo lowers it.
    dip = 1.0f;
    // Set again here because attackFactor and velocity for this note are only now known.
    ampEnvelope.setParameters (shapedAmpEnvelope());
    filterEnvelope.setParameters (settings.filterEnvelope);
    ampEnvelope.noteOn();
    filterEnvelope.noteOn();
    sounding = true;
}

void SynthVoice::applyDrumPiece (const DrumPieceModel& piece)
{
    // The piece's waveform and filter type are clamped into their enum ranges (up to String and
    // Notch).
    const auto waveform = static_cast<OscWaveform> (juce::jlimit (0, (int) OscWaveform::String, piece.waveform));
    settings.oscWaveform = settings.osc2Waveform = waveform;
    settings.oscMix = 0.0f;
    settings.detune = 0.0f;
    settings.subLevel = piece.subLevel;
    settings.noiseLevel = piece.noiseLevel;
    settings.unisonCount = 1;
    settings.unisonSpread = 0.0f;
    settings.ampEnvelope = { piece.attack, piece.decay, piece.sustain, piece.release };
    settings.filterType = static_cast<FilterType> (juce::jlimit (0, (int) FilterType::Notch, piece.filterType));
    settings.filterCutoff = piece.cutoff;
    settings.filterResonance = piece.resonance;
    settings.filterDrive = piece.drive;
    settings.pitchEnvAmount = piece.pitchEnvAmount;
    settings.pitchEnvDecay = piece.pitchEnvDecay;
    settings.gain = piece.gain;
    // Filter envelope, keytracking, LFO 1 and vibrato are switched off for the piece. LFO 2 and
    // the mod slots are left as they were.
    settings.filterEnvAmount = 0.0f;
    settings.filterKeytrack = 0.0f;
    settings.lfo1Depth = 0.0f;
    settings.vibratoDepth = 0.0f;
    metallicLevel = piece.metallicLevel;
    metallicFrequency = piece.metallicFrequency;
    targetFrequency = currentFrequency = fretFrequency = piece.frequency;
}

void SynthVoice::setUpStrings()
{
    biteAmount = 0.0f;
    const auto d = settings.stringDispersion;
    // Dispersion above 0.2 selects the stiff string set-up, with coupling, hammer and a windowed
    // pluck.
    const auto stiff = d > 0.2f;
    const auto v = velocity;

    // The second string is sharpened by 22 cents per unit of detune plus 5 cents (stiff) or 8
    // cents. Detune 0.5 on a stiff string gives 16 cents, a ratio of about 1.0093.
    stringRatio = std::exp2 ((22.0f * settings.detune + (stiff ? 5.0f : 8.0f)) / 1200.0f);
    stringCoupling = stiff ? 0.006f : 0.0f;
    stringGain = stiff ? 1.7f : 1.0f;

    float allpass = 0.0f;
    bool allpassOn = false;
    if (stiff)
    {
        // Stiff strings scale dispersion by register. At d = 0.5 and note 60, keyScale is about
        // 0.041, giving a coefficient near 0.083. Below 0.005 the all-pass is bypassed.
        allpass = juce::jlimit (0.0f, 0.5f, 4.0f * d * keyScale (note));
        allpassOn = allpass > 0.005f;
    }
    else
    {
        // In this branch d is at most 0.2, so the coefficient stays at or below 0.044.
        allpass = juce::jlimit (0.0f, 1.0f, d) * 0.22f;
        allpassOn = juce::jlimit (0.0f, 1.0f, d) > 0.01f;
    }
    // Softer notes damp more. A stiff string runs from 0.42 at velocity 1 to 0.72 at velocity 0;
    // otherwise from 0.22 to 0.48.
    const auto damping = stiff ? juce::jlimit (0.0f, 0.85f, (1.0f - v) * 0.3f + 0.42f)
                               : juce::jlimit (0.0f, 0.85f, (1.0f - v) * 0.26f + 0.22f);

    for (auto& string : strings)
    {
        string.allpassCoefficient = allpass;
        string.allpassOn = allpassOn;
        string.damping = damping;
        string.loopGain = stiff ? 0.9991f : 0.999f;
        // Pick position follows the pulse-width setting halved: width 0.5 picks at 0.25 of the
        // string.
        string.pickPosition = juce::jlimit (0.02f, 0.5f, settings.pulseWidth / 2.0f);
    }
    // Frequencies are set before plucking because pluck writes one period of the current delay.
    strings[0].setFrequency (targetFrequency);
    strings[1].setFrequency (targetFrequency * stringRatio);
    // Velocity sets both the strength and the brightness of the burst; only stiff strings use a
    // windowed burst.
    strings[0].pluck (v, v, random, stiff);
    strings[1].pluck (v, v, random, stiff);

    if (stiff)
    {
        // Hammer tone frequency follows the key at 45 Hz per semitone around 2400 Hz at note 60,
        // clamped to 1800–5200 Hz; note 72 gives 2940 Hz. A second sine runs at 1.48 times that.
        // Increments are in radians per sample.
        const auto k = juce::jlimit (1800.0f, 5200.0f, (float) (note - 60) * 45.0f + 2400.0f);
        hammer.increment1 = (float) (juce::MathConstants<double>::twoPi * k / sampleRate);
        hammer.increment2 = (float) (juce::MathConstants<double>::twoPi * 1.48 * k / sampleRate);
        hammer.phase1 = hammer.phase2 = 0.0f;
        hammer.level = 1.0f;
        // Cubic in velocity: 0.05 at full velocity, 0.01 at zero. The level decays with a 70 ms
        // time constant.
        hammer.gain = (0.8f * v * v * v + 0.2f) * 0.05f;
        hammer.decay = (float) std::exp (-1.0 / (0.07 * sampleRate));
    }
}

void SynthVoice::stopNote (float, bool allowTailOff)
{
    keyDown = false;
    // The release noise starts only while the envelope still sounds, checked before noteOff moves
    // it to release.
    if (settings.releaseNoise > 0.0f && ampEnvelope.isActive())
        noises.startRelease (random);
    ampEnvelope.noteOff();
    filterEnvelope.noteOff();

    // Ends the note at once when no tail-off is allowed or the envelope has already finished.
    if (! (allowTailOff && ampEnvelope.isActive()))
        clearNote();
}

void SynthVoice::clearNote()
{
    sounding = false;
    clearCurrentNote();
}

// Legato move to a new note without retriggering the envelopes. The pitch glides from where it is
// unless glide is off.
void SynthVoice::glideTo (int midiNoteNumber)
{
    note = midiNoteNumber;
    targetFrequency = noteFrequency (note, settings.masterTune);
    fretFrequency = targetFrequency;
    if (settings.glideTime < 0.001f)
        currentFrequency = targetFrequency;
    // Halves the level, then recovers per sample in renderAmplitude with the attack as time
    // constant, at least 12 ms.
    dip = 0.5f;
    const auto attack = juce::jmax (0.012, (double) ampEnvelope.getParameters().attack);
    dipRecovery = (float) std::exp (-1.0 / (attack * sampleRate));
}

void SynthVoice::retriggerEnvelopes()
{
    ampEnvelope.noteOn();
    filterEnvelope.noteOn();
}

// phase is in [0, 1). Triangle is +1 at 0 and -1 at 0.5. Saw rises from -1 to +1. Square is +1 for
// the first half.
float SynthVoice::lfoSample (float phase, int shape, float& heldValue, bool& armed) noexcept
{
    switch (static_cast<LfoWaveform> (shape))
    {
        case LfoWaveform::Triangle: return 4.0f * std::abs (phase - 0.5f) - 1.0f;
        case LfoWaveform::Saw:      return 2.0f * phase - 1.0f;
        case LfoWaveform::Square:   return phase < 0.5f ? 1.0f : -1.0f;
        case LfoWaveform::SampleAndHold:
            // Sample-and-hold draws one value per cycle: only when a sampled phase falls below
            // 0.02 while armed, and it re-arms past 0.5. Because the phase is sampled once per
            // chunk, a cycle whose chunk starts all miss [0, 0.02) keeps its old value.
            if (phase < 0.02f && ! armed)
            {
                heldValue = randomBipolar (random);
                armed = true;
            }
            if (phase > 0.5f)
                armed = false;
            return heldValue;
        case LfoWaveform::Sine:
        default:
            return sin2Pi (phase);
    }
}

void SynthVoice::organSamples (const float* phases, const float* increments, int count, float* out) const noexcept
{
    // Drawbars at or below 0.001 are silent but still count towards the divisor.
    std::array<float, SynthVoiceSettings::numDrawbars> levels {};
    float total = 0.0f;
    for (size_t d = 0; d < levels.size(); ++d)
    {
        total += settings.drawbars[d];
        levels[d] = settings.drawbars[d] > 0.001f ? settings.drawbars[d] : 0.0f;
    }
    // The divisor is the sum of all drawbar levels, but at least 0.6. All nine drawbars at 1 give
    // 1/9; a single drawbar at 0.3 gives 1/0.6.
    const auto norm = 1.0f / std::max (total, 0.6f);

    // Every drawbar partial is a sine of a multiple of the phase: the half-angle sine and cosine give
    // the 0.5 and 1.5 partials directly, and the whole-number multiples follow from the angle-sum
    // identities in a shallow tree, two sine evaluations in place of nine.
    for (int j = 0; j < count; ++j)
    {
        const auto half = 0.5f * phases[j], dt = increments[j];
        const auto sh = oscillator_math::sin2PiUnit (half);
        const auto ch = oscillator_math::sin2PiUnit (half + 0.25f);
        // sh and ch are the sine and cosine of half the angle, so the double-angle step yields the
        // fundamental (s1). partials[1] is the triple-angle sine of the half angle, the 1.5
        // partial.
        const auto s1 = 2.0f * sh * ch, c1 = 1.0f - 2.0f * sh * sh;
        const auto s2 = 2.0f * s1 * c1, c2 = 1.0f - 2.0f * s1 * s1;
        const auto s3 = s2 * c1 + c2 * s1, c3 = c2 * c1 - s2 * s1;
        const auto s4 = 2.0f * s2 * c2, c4 = 1.0f - 2.0f * s2 * s2;
        const auto s5 = s4 * c1 + c4 * s1;
        const auto s6 = 2.0f * s3 * c3;
        const auto s8 = 2.0f * s4 * c4;
        const float partials[SynthVoiceSettings::numDrawbars] { sh, sh * (3.0f - 4.0f * sh * sh), s1, s2, s3, s4, s5, s6, s8 };

        float sum = 0.0f;
        for (size_t d = 0; d < SynthVoiceSettings::numDrawbars; ++d)
            sum += (drawbarRatios[d] * dt < 0.48f ? levels[d] : 0.0f) * partials[d];
        out[j] = sum * norm;
    }
}

void SynthVoice::readOscillators (const float* phases, const float* increments, int count, int waveform,
                                  float pulseWidth, float wavetablePosition, float* out) const noexcept
{
    // The arithmetic shapes compute whole vectors; the spare lanes' results are ignored.
    const auto lanes = (count + 3) & ~3;
    switch (static_cast<OscWaveform> (waveform))
    {
        case OscWaveform::Organ:
            organSamples (phases, increments, lanes, out);
            return;
        case OscWaveform::Sine:
        case OscWaveform::String:
            for (int j = 0; j < lanes; ++j)
                out[j] = oscillator_math::sin2PiUnit (phases[j]);
            return;
        case OscWaveform::Wavetable:
            // The table lookups take the exact count; only the arithmetic shapes use the padded
            // lane count.
            getMorphWavetable().lookup (phases, increments, count, wavetablePosition, out);
            return;
        case OscWaveform::Resynth:
            // Without a harmonic bank the resynthesis waveform falls back to a plain sine.
            if (resynthTables != nullptr)
                resynthTables->lookup (phases, increments, count, out);
            else
                for (int j = 0; j < lanes; ++j)
                    out[j] = sin2Pi (phases[j]);
            return;
        case OscWaveform::Saw:
            for (int j = 0; j < count; ++j)
                out[j] = readOscillator (phases[j], (int) OscWaveform::Saw, increments[j], pulseWidth, wavetablePosition);
            return;
        case OscWaveform::Square:
            for (int j = 0; j < count; ++j)
                out[j] = readOscillator (phases[j], (int) OscWaveform::Square, increments[j], pulseWidth, wavetablePosition);
            return;
        case OscWaveform::Triangle:
            for (int j = 0; j < lanes; ++j)
                out[j] = readOscillator (phases[j], (int) OscWaveform::Triangle, increments[j], pulseWidth, wavetablePosition);
            return;
        case OscWaveform::Terrain:
        default:
            for (int j = 0; j < count; ++j)
                out[j] = readOscillator (phases[j], waveform, increments[j], pulseWidth, wavetablePosition);
            return;
    }
}

float SynthVoice::oscillatorSample (float phase, int waveform, float increment, float pulseWidth,
                                    float wavetablePosition) const noexcept
{
    // One-sample entry for callers outside this file's block loops.
    return readOscillator (phase, waveform, increment, pulseWidth, wavetablePosition);
}

// Inlined into the per-sample loop, where the waveform switch is the same for a whole block.
forcedinline float SynthVoice::readOscillator (float phase, int waveform, float increment, float pulseWidth,
                                               float wavetablePosition) const noexcept
{
    switch (static_cast<OscWaveform> (waveform))
    {
        // Naive saw from -1 to +1, with the polyBLEP residual subtracted at the wrap.
        case OscWaveform::Saw:       return 2.0f * phase - 1.0f - polyBlep (phase, increment);
        // Pulse width is kept within 0.05–0.95 so the two edges stay apart.
        case OscWaveform::Square:    return pulseSquare (phase, increment, juce::jlimit (0.05f, 0.95f, pulseWidth));
        case OscWaveform::Triangle:  return 4.0f * std::abs (phase - 0.5f) - 1.0f;
        case OscWaveform::Wavetable: return getMorphWavetable().lookup (phase, increment, wavetablePosition);
        case OscWaveform::Terrain:   return getTerrainTable().orbit (phase, wavetablePosition);
        case OscWaveform::Organ:
        {
            float out = 0.0f;
            // The organ's single-sample path runs the block routine with a count of one.
            organSamples (&phase, &increment, 1, &out);
            return out;
        }
        case OscWaveform::Resynth:
            return resynthTables != nullptr ? resynthTables->lookup (phase, increment) : sin2Pi (phase);
        case OscWaveform::Sine:
        case OscWaveform::String:
        default:
            return sin2Pi (phase);
    }
}

void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;
    if (! prepared)
    {
        // Without preparation there is no scratch space and no sample rate to play at.
        clearNote();
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    // Chunks are no longer than blockCapacity because scratch and buffers are sized for it. For
    // example, 1000 samples at capacity 512 render as 512 then 488. The loop stops once the note
    // ends in a chunk.
    for (int done = 0; done < numSamples && isVoiceActive(); done += blockCapacity)
        renderChunk (output, startSample + done, juce::jmin (blockCapacity, numSamples - done));
}

void SynthVoice::renderChunk (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // A null ladder means the filter already ran inside startChunk; otherwise the ladder pass runs
    // here on this one voice before the amplitude stage.
    const auto ladderPart = startChunk (numSamples);
    if (ladderPart.ladder != nullptr)
        VoiceLadderPass::process (&ladderPart, 1, numSamples);
    finishChunk (output, startSample, numSamples);
}

VoiceLadderPass::Voice SynthVoice::startChunk (int numSamples)
{
    applyEnvelopeSettings();
    VoiceModulation modulation;
    {
        // The reader keeps the harmonic bank available for this scope. resynthTables points into
        // it only while the reader lives and is cleared before the scope ends.
        const HarmonicWavetableBank::Reader bank (settings.harmonicBank);
        resynthTables = bank.get();
        modulation = runModulation (numSamples);
        // The oscillators write the first two channels whole; any further channel carries silence.
        for (int channel = 2; channel < scratch.getNumChannels(); ++channel)
            scratch.clear (channel, 0, numSamples);
        const auto block = makeBlockValues (modulation);
        renderOscillators (numSamples, block);
        resynthTables = nullptr;

        // The mix writes scratch channels 0 and 1 from the per-sample arrays the oscillators just
        // filled.
        renderMix (startMix (block), numSamples);
    }
    // Filter set-up comes after the mix because it processes the mixed scratch, or hands it to the
    // ladder pass.
    return startFilter (numSamples, modulation);
}

void SynthVoice::finishChunk (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // pendingAmplitude was filled by startFilter during this chunk's start; the amplitude is
    // applied after the filter.
    renderAmplitude (pendingAmplitude, numSamples);

    const auto channels = juce::jmin (output.getNumChannels(), scratch.getNumChannels());
    // Adds over the channels both buffers have; extra channels on either side are left alone.
    for (int channel = 0; channel < channels; ++channel)
        output.addFrom (channel, startSample, scratch, channel, 0, numSamples);

    // The note ends only after this chunk's samples are added, so its last samples are kept.
    if (! ampEnvelope.isActive())
        clearNote();
}

VoiceModulation SynthVoice::runModulation (int numSamples)
{
    const auto advance = [this, numSamples] (Lfo& lfo, float rate)
    {
        // Advances by a whole chunk at once: 512 samples at 48 kHz and 2 Hz moves the phase by
        // about 0.0213.
        lfo.phase = wrapUnit (lfo.phase + (float) (numSamples * rate / sampleRate));
    };
    // Each LFO value is taken at the chunk's start and held for the whole chunk.
    const auto value1 = lfoSample (lfo1.phase, (int) settings.lfo1Wave, lfo1.heldValue, lfo1.armed);
    advance (lfo1, settings.lfo1Rate);
    const auto value2 = lfoSample (lfo2.phase, (int) settings.lfo2Wave, lfo2.heldValue, lfo2.armed);
    advance (lfo2, settings.lfo2Rate);

    VoiceModulation modulation;
    modulation.apply (value1, (int) settings.lfo1Dest, settings.lfo1Depth);
    modulation.apply (value2, (int) settings.lfo2Dest, settings.lfo2Depth);

    for (const auto& slot : settings.modSlots)
    {
        float source = 0.0f;
        switch (slot.source)
        {
            case ModSource::Lfo1:           source = value1; break;
            case ModSource::Lfo2:           source = value2; break;
            // Envelope sources are the levels left by the previous chunk: filterEnvLevel is
            // updated in startFilter and ampLevel in renderAmplitude, both after modulation runs.
            case ModSource::FilterEnvelope: source = filterEnvLevel; break;
            case ModSource::AmpEnvelope:    source = ampLevel; break;
            case ModSource::Velocity:       source = velocity; break;
            case ModSource::ModWheel:       source = modWheel; break;
            case ModSource::Random:         source = randomValue; break;
            case ModSource::None:
            // A slot with no source contributes nothing.
            default:                        continue;
        }
        modulation.apply (source, (int) slot.destination, slot.amount);
    }
    return modulation;
}

SynthVoice::BlockValues SynthVoice::makeBlockValues (const VoiceModulation& modulation) const noexcept
{
    BlockValues block;
    // Per-sample one-pole coefficient with the glide time as time constant; 0 makes renderPitch
    // jump.
    block.glideCoefficient = settings.glideTime > 0.001f ? (float) std::exp (-1.0 / (settings.glideTime * sampleRate)) : 0.0f;
    // Second oscillator ratio from fine cents and semitones: a pitch of 12 with no fine offset
    // gives 2.
    block.osc2Ratio = std::exp2 (settings.osc2Fine / 1200.0f + settings.osc2Pitch / 12.0f);
    block.noteDetune = std::exp2 (detuneCents / 1200.0f);
    block.unison = juce::jlimit (1, maxUnison, settings.unisonCount);
    // Unison sums are normalised by 1/sqrt(n): four voices give 0.5.
    block.unisonNorm = 1.0f / std::sqrt ((float) block.unison);

    for (int j = 0; j < block.unison; ++j)
    {
        const auto spread = block.unison > 1;
        const auto pan = spread ? unisonPans[(size_t) j] : 0.5f;
        // A lone voice sits in the centre at ratio 1, with both gains at cos(π/4) ≈ 0.707.
        block.ratio[(size_t) j] = spread ? std::exp2 (unisonOffsets[(size_t) j] * settings.unisonSpread * 45.0f / 1200.0f) : 1.0f;
        block.gainLeft[(size_t) j] = std::cos (pan * juce::MathConstants<float>::halfPi);
        block.gainRight[(size_t) j] = std::sin (pan * juce::MathConstants<float>::halfPi);
    }

    block.pitchFactor = modulation.pitchFactor;
    block.mix = juce::jlimit (0.0f, 1.0f, settings.oscMix + modulation.mixOffset);
    // FM depth is twice the setting plus modulation, never negative.
    block.fm = juce::jmax (2.0f * settings.fmAmount + modulation.fmOffset, 0.0f);
    block.pulse = juce::jlimit (0.05f, 0.95f, settings.pulseWidth + modulation.pulseOffset);
    block.position = juce::jlimit (0.0f, 1.0f, settings.wtPosition + modulation.positionOffset);
    const auto sync = juce::jlimit (0.0f, 1.0f, settings.syncAmount + modulation.syncOffset);
    block.syncOn = sync > 0.001f;
    // Sync makes the first oscillator run 1 to 4 times the master frequency.
    block.syncRatio = 1.0f + 3.0f * sync;
    return block;
}

void SynthVoice::BlockBuffers::allocate (int numSamples)
{
    // All arrays share one zeroed allocation, each starting a spaced length after the last.
    // Reassigning storage moves them, so every pointer is set again below.
    const auto length = (size_t) spacedLength (numSamples);
    float** arrays[] { &pitch, &bite, &strokeGain, &noiseLeft, &noiseRight, &metal, &osc1Left, &osc1Right, &osc2Left,
                       &osc2Right, &phase1, &phase2, &phaseRight, &increment1, &increment2, &incrementRight, &osc2Out,
                       &oscOut, &sub, &amplitudeScale, &hammerTone, &mechanicalNoise };
    storage.assign (std::size (arrays) * length, 0.0f);
    for (size_t k = 0; k < std::size (arrays); ++k)
        *arrays[k] = storage.data() + k * length;
}

void SynthVoice::renderOscillators (int numSamples, const BlockValues& block)
{
    // osc1 sums are cleared first because stepStringPair assigns the strings into them, and the
    // unison and octave layers add into them.
    for (auto* sum : { buffers.osc1Left, buffers.osc1Right, buffers.osc2Left, buffers.osc2Right })
        std::fill_n (sum, numSamples, 0.0f);

    // Order matters. Pitch fills buffers.pitch, strokes may scale it and fill the strings, unison
    // reads it, octaves add after unison, and metal fills its own array.
    renderPitch (numSamples, block);
    renderStrokesAndNoise (numSamples);
    renderUnison (numSamples, block);
    renderOctaves (numSamples, block);
    renderMetal (numSamples);
}

void SynthVoice::renderPitch (int numSamples, const BlockValues& block)
{
    const auto invSr = 1.0f / (float) sampleRate;
    auto* f = buffers.pitch;
    auto* phase = buffers.phase1;

    const auto g = block.glideCoefficient;
    if (g == 0.0f)
    {
        currentFrequency = targetFrequency;
        std::fill_n (f, numSamples, targetFrequency);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // One-pole glide per sample: with g = 0.999, rising from 220 to 440 Hz moves about
            // 0.22 Hz on the first sample.
            currentFrequency = (1.0f - g) * targetFrequency + g * currentFrequency;
            f[i] = currentFrequency;
        }
    }

    // Each phase runs first (a chain from sample to sample), then its sines are taken over the whole block.
    if (settings.vibratoDepth > 0.001f)
    {
        const auto depth = settings.vibratoDepth, increment = settings.vibratoRate / (float) sampleRate;
        for (int i = 0; i < numSamples; ++i)
        {
            // phase1 serves here as scratch for the vibrato phases; runUnisonPhases overwrites it
            // later.
            phase[i] = vibratoPhase;
            vibratoPhase = wrapPhase (vibratoPhase + increment);
        }
        for (int i = 0; i < numSamples; ++i)
            f[i] *= 1.0f + oscillator_math::sin2PiUnit (phase[i]) * depth * 0.02f;
    }

    const auto driftIncrement = driftRate * invSr;
    for (int i = 0; i < numSamples; ++i)
    {
        phase[i] = driftPhase;
        driftPhase = wrapPhase (driftPhase + driftIncrement);
    }
    for (int i = 0; i < numSamples; ++i)
        f[i] = f[i] * (1.0f + 0.0008f * oscillator_math::sin2PiUnit (phase[i])) * block.noteDetune * block.pitchFactor;

    // The pitch envelope offset is in semitones, applied and decayed per sample. Once it is within
    // ±0.01 the loop stops and the remaining samples are left as they are.
    for (int i = 0; i < numSamples && std::abs (pitchEnvOffset) > 0.01f; ++i)
    {
        f[i] *= std::exp2 (pitchEnvOffset / 12.0f);
        pitchEnvOffset *= pitchEnvDecay;
    }

    buffers.biteSamples = 0;
    // Bite lasts 25 ms of note time across chunks, decays with an 8 ms time constant and raises
    // pitch by up to 1.4 %. biteSamples tells renderMix how many bite values this chunk holds.
    for (int i = 0; i < numSamples && biteElapsed < 0.025f && biteAmount > 0.001f; ++i)
    {
        const auto bite = biteAmount * std::exp (-biteElapsed / 0.008f);
        biteElapsed += invSr;
        f[i] *= 1.0f + 0.014f * bite;
        buffers.bite[i] = bite;
        buffers.biteSamples = i + 1;
    }
}

void SynthVoice::renderStrokesAndNoise (int numSamples)
{
    auto* f = buffers.pitch;
    auto* noiseLeft = buffers.noiseLeft;
    auto* noiseRight = buffers.noiseRight;
    auto* stringLeft = buffers.osc1Left;
    auto* stringRight = buffers.osc1Right;

    // Steps both strings one sample at the current pitch; the stereo pair is assigned into the
    // first oscillator's sums.
    const auto stepStrings = [&] (int i)
    {
        const auto pair = stepStringPair (strings[0], strings[1], f[i], stringRatio, stringCoupling, stringGain);
        stringLeft[i] = pair.left;
        stringRight[i] = pair.right;
    };

    // The strokes, the noise and the strings' replucks share the voice's random numbers in this order,
    // sample by sample.
    if (settings.tremoloOn)
    {
        // With strokes, noise is always drawn, even at zero noise level. Each stroke's pitch
        // factor reaches the strings in the same sample.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto stroke = tremolo.next (settings, sampleRate, velocity, stringMode ? strings.data() : nullptr, random);
            f[i] *= stroke.pitchFactor;
            buffers.strokeGain[i] = stroke.gain;
            noiseLeft[i] = randomBipolar (random);
            noiseRight[i] = randomBipolar (random);
            if (stringMode)
                stepStrings (i);
        }
        return;
    }

    if (settings.noiseLevel != 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            noiseLeft[i] = randomBipolar (random);
            noiseRight[i] = randomBipolar (random);
        }
    }
    else
    {
        // Silent noise's draws are skipped by moving the generator on past them, so every later random
        // number is the one it would have been.
        skipRandomDraws (random, 2 * numSamples);
        std::fill_n (noiseLeft, numSamples, 0.0f);
        std::fill_n (noiseRight, numSamples, 0.0f);
    }

    // The strings run after all the noise draws in this path.
    if (stringMode)
        for (int i = 0; i < numSamples; ++i)
            stepStrings (i);
}

// The phase chains of one unison voice, side by side in one loop so that they overlap. The phases
// where each oscillator is read, and its phase steps, are recorded for the oscillators that are read.
template <bool record1, bool record2>
void SynthVoice::runUnisonPhases (int numSamples, const BlockValues& block, size_t u) noexcept
{
    const auto invSr = 1.0f / (float) sampleRate;
    const auto stereo = scratch.getNumChannels() >= 2;
    // Detune is added in hertz, not cents: detune 1 puts the first oscillator 5 Hz up, the second
    // 5 Hz down and the second's right channel 3.5 Hz up, all times the unison ratio.
    const auto detuneUp = 5.0f * settings.detune, detuneRight = 3.5f * settings.detune;
    const auto syncScale = block.syncOn ? block.syncRatio : 1.0f;
    const auto ratio = block.ratio[u];
    const auto* f = buffers.pitch;

    auto p1 = osc1Phase[u], p2 = osc2Phase[u], pRight = osc2RightPhase[u], master = masterPhase[u];
    for (int i = 0; i < numSamples; ++i)
    {
        const auto f1 = (f[i] + detuneUp) * ratio;
        const auto f2 = (f[i] * block.osc2Ratio - detuneUp) * ratio;
        const auto increment1 = syncScale * f1 * invSr;
        // The phase is recorded before it steps, so index i holds the phase read at sample i.
        if constexpr (record1)
        {
            buffers.increment1[i] = increment1;
            buffers.phase1[i] = p1;
        }
        if constexpr (record2)
        {
            // f2 can go negative when the note is below detuneUp, running the phase backwards; the
            // increment for band-limiting is taken as a magnitude.
            buffers.increment2[i] = std::abs (f2) * invSr;
            buffers.phase2[i] = p2;
        }
        p2 = wrapPhase (p2 + f2 * invSr);
        p1 += increment1;
        if (block.syncOn)
        {
            // The master runs at the first oscillator's unsynced frequency. On each master wrap
            // the slave restarts at the master's overshoot times the sync ratio.
            master += f1 * invSr;
            if (master >= 1.0f)
            {
                master = wrapPhase (master);
                p1 = master * block.syncRatio;
            }
        }
        p1 = wrapPhase (p1);
        // The right-hand phase of the second oscillator runs only for a stereo voice.
        if (stereo)
        {
            const auto incRight = (f[i] * block.osc2Ratio + detuneRight) * ratio * invSr;
            if constexpr (record2)
            {
                buffers.incrementRight[i] = std::abs (incRight);
                buffers.phaseRight[i] = pRight;
            }
            pRight = wrapPhase (pRight + incRight);
        }
    }
    osc1Phase[u] = p1;
    osc2Phase[u] = p2;
    osc2RightPhase[u] = pRight;
    masterPhase[u] = master;
}

void SynthVoice::renderUnison (int numSamples, const BlockValues& block)
{
    const auto w1 = (int) settings.oscWaveform, w2 = (int) settings.osc2Waveform;
    const auto stereo = scratch.getNumChannels() >= 2;
    // Oscillators whose output the mix and the FM leave unheard are not read; their phases still run.
    const auto osc1Heard = ! stringMode && block.mix < 1.0f;
    const auto osc2Heard = block.mix > 0.0f;
    const auto osc2Read = osc2Heard || block.fm > 0.0f;

    auto* phase1 = buffers.phase1;
    auto* phase2 = buffers.phase2;
    auto* phaseRight = buffers.phaseRight;
    auto* increment1 = buffers.increment1;
    auto* increment2 = buffers.increment2;
    auto* incrementRight = buffers.incrementRight;
    auto* s2 = buffers.osc2Out;
    auto* s = buffers.oscOut;

    for (int j = 0; j < block.unison; ++j)
    {
        const auto u = (size_t) j;
        const auto gainLeft = block.gainLeft[u], gainRight = block.gainRight[u];

        if (osc1Heard && osc2Read)
            runUnisonPhases<true, true> (numSamples, block, u);
        else if (osc1Heard)
            runUnisonPhases<true, false> (numSamples, block, u);
        else if (osc2Read)
            runUnisonPhases<false, true> (numSamples, block, u);
        else
            runUnisonPhases<false, false> (numSamples, block, u);

        // The second oscillator is read first because its output modulates the first oscillator's
        // phase.
        if (osc2Read)
            readOscillators (phase2, increment2, numSamples, w2, block.pulse, block.position, s2);

        if (osc1Heard)
        {
            // Without FM the read phase is the phase itself.
            if (osc2Read && block.fm > 0.0f)
                for (int i = 0; i < numSamples; ++i)
                    phase1[i] = wrapUnit (phase1[i] + block.fm * s2[i]);
            readOscillators (phase1, increment1, numSamples, w1, block.pulse, block.position, s);
            auto* left = buffers.osc1Left;
            auto* right = buffers.osc1Right;
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] += s[i] * gainLeft;
                right[i] += s[i] * gainRight;
            }
        }

        if (osc2Heard)
        {
            auto* left = buffers.osc2Left;
            auto* right = buffers.osc2Right;
            for (int i = 0; i < numSamples; ++i)
                left[i] += s2[i] * gainLeft;
            if (stereo)
            {
                // oscOut is reused for the right-hand second oscillator, after the first
                // oscillator's samples have been added.
                readOscillators (phaseRight, incrementRight, numSamples, w2, block.pulse, block.position, s);
                for (int i = 0; i < numSamples; ++i)
                    right[i] += s[i] * gainRight;
            }
            else
            {
                // A mono voice feeds the left-hand second oscillator to both sums.
                for (int i = 0; i < numSamples; ++i)
                    right[i] += s2[i] * gainRight;
            }
        }
    }
}

void SynthVoice::renderOctaves (int numSamples, const BlockValues& block)
{
    const auto octaveLevel = settings.octaveLevel;
    // The octave layer is the first oscillator's waveform one octave up, unsynced. It is skipped
    // whenever the first oscillator is unheard.
    if (stringMode || block.mix >= 1.0f || octaveLevel <= 0.001f)
        return;

    // After every voice's first oscillator, as the sums have always been taken.
    const auto invSr = 1.0f / (float) sampleRate;
    const auto detuneUp = 5.0f * settings.detune;
    const auto* f = buffers.pitch;
    // phase1 and increment1 are reused as scratch; the unison layer is done with them.
    auto* phase = buffers.phase1;
    auto* increment = buffers.increment1;
    auto* s = buffers.oscOut;
    auto* left = buffers.osc1Left;
    auto* right = buffers.osc1Right;
    for (int j = 0; j < block.unison; ++j)
    {
        const auto u = (size_t) j;
        auto p = octavePhase[u];
        for (int i = 0; i < numSamples; ++i)
        {
            increment[i] = 2.0f * ((f[i] + detuneUp) * block.ratio[u]) * invSr;
            phase[i] = p;
            p = wrapPhase (p + increment[i]);
        }
        octavePhase[u] = p;
        readOscillators (phase, increment, numSamples, (int) settings.oscWaveform, block.pulse, block.position, s);
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] += s[i] * block.gainLeft[u] * octaveLevel;
            right[i] += s[i] * block.gainRight[u] * octaveLevel;
        }
    }
}

void SynthVoice::renderMetal (int numSamples)
{
    auto* metal = buffers.metal;
    // Cleared even when silent, because renderMix always adds this array.
    std::fill_n (metal, numSamples, 0.0f);
    if (metallicLevel <= 0.0001f)
        return;

    const auto invSr = 1.0f / (float) sampleRate;
    for (size_t k = 0; k < metallicPhase.size(); ++k)
    {
        // Each partial is an eight-step square at its ratio of metallicFrequency. The sum is
        // scaled by the level times a fixed factor.
        const auto increment = metallicRatios[k] * metallicFrequency * invSr;
        auto p = metallicPhase[k];
        for (int i = 0; i < numSamples; ++i)
        {
            metal[i] += pulseSquare (p, increment, 0.5f);
            p = wrapPhase (p + increment);
        }
        metallicPhase[k] = p;
    }
    const auto level = metallicLevel * 0.3535f;
    for (int i = 0; i < numSamples; ++i)
        metal[i] *= level;
}

SynthVoice::MixBlock SynthVoice::startMix (const BlockValues& block) noexcept
{
    MixBlock m;
    m.mix = block.mix;
    m.norm2 = block.unisonNorm;
    // The string pair's output stands in for the first oscillator and is not normalised.
    m.norm1 = stringMode ? 1.0f : block.unisonNorm;
    m.noiseLevel = settings.noiseLevel;
    m.invSr = 1.0f / (float) sampleRate;
    m.subLevel = settings.subLevel;
    m.subDriven = settings.subDrive > 0.001f;
    m.subDrive = 5.0f * settings.subDrive + 1.0f;
    // Normalises the driven sub so full scale stays at ±1: drive 6 gives 1/tanh(6), which is just
    // above 1.
    m.subNorm = 1.0f / std::tanh (m.subDrive);
    m.left = scratch.getWritePointer (0);
    // A null right pointer marks a one-channel voice.
    m.right = scratch.getNumChannels() >= 2 ? scratch.getWritePointer (1) : nullptr;
    return m;
}

void SynthVoice::renderMix (const MixBlock& m, int numSamples) noexcept
{
    const auto* f = buffers.pitch;
    auto* sub = buffers.sub;
    // The sub-oscillator's phase runs first (a chain from sample to sample); then the block is mixed
    // in loops whose samples do not wait on each other.
    if (m.subLevel != 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            sub[i] = oscillator_math::sin2PiUnit (subPhase);
            // The sub sits one octave below the pitch.
            subPhase = wrapPhase (subPhase + 0.5f * f[i] * m.invSr);
        }
        if (m.subDriven)
            for (int i = 0; i < numSamples; ++i)
                sub[i] = std::tanh (m.subDrive * sub[i]) * m.subNorm;
    }
    else
    {
        // A silent sub still advances its phase, so it picks up in step when it is turned up.
        for (int i = 0; i < numSamples; ++i)
            subPhase = wrapPhase (subPhase + 0.5f * f[i] * m.invSr);
        std::fill_n (sub, numSamples, 0.0f);
    }

    // A one-channel voice keeps only the left mix; the right one is taken aside.
    auto* left = m.left;
    // oscOut takes the unused right mix of a one-channel voice.
    auto* right = m.right != nullptr ? m.right : buffers.oscOut;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto common = sub[i] * m.subLevel + buffers.metal[i];
        // Mix 0 is all first oscillator, mix 1 all second; sub, metal and noise are added after
        // the crossfade.
        left[i] = buffers.osc2Left[i] * m.norm2 * m.mix + buffers.osc1Left[i] * m.norm1 * (1.0f - m.mix) + common
                + m.noiseLevel * buffers.noiseLeft[i];
        right[i] = buffers.osc2Right[i] * m.norm2 * m.mix + buffers.osc1Right[i] * m.norm1 * (1.0f - m.mix) + common
                 + m.noiseLevel * buffers.noiseRight[i];
    }

    for (int i = 0; i < buffers.biteSamples; ++i)
    {
        const auto bite = buffers.bite[i];
        if (bite <= 0.001f)
            continue;
        // Bite blends in tanh saturation: bite 1 uses drive 5 with no dry signal, bite 0.5 drive 3
        // half-and-half.
        const auto drive = 4.0f * bite + 1.0f;
        left[i] = std::tanh (drive * left[i]) * bite + (1.0f - bite) * left[i];
        right[i] = std::tanh (drive * right[i]) * bite + (1.0f - bite) * right[i];
    }
    if (settings.tremoloOn)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= buffers.strokeGain[i];
            right[i] *= buffers.strokeGain[i];
        }
    }
}

VoiceLadderPass::Voice SynthVoice::startFilter (int numSamples, const VoiceModulation& modulation)
{
    auto envelope = filterEnvLevel;
    // The filter envelope steps through the whole chunk, but only its last value sets the cutoff
    // for the chunk.
    for (int i = 0; i < numSamples; ++i)
        envelope = filterEnvelope.getNextSample();
    filterEnvLevel = envelope;

    // Cutoff offset in octaves. Keytrack 1 adds one octave per 12 notes above 60, the envelope
    // adds up to 4 octaves times its amount, and velocity adds up to 2 octaves times its amount.
    // For example, cutoff 1000 Hz with +1 octave gives 2000 Hz times cutoffFactor.
    const auto octaves = (float) (note - 60) * settings.filterKeytrack / 12.0f + envelope * settings.filterEnvAmount * 4.0f
                       + modulation.cutoffOctaves + velocity * settings.velocityToFilter * 2.0f;
    auto cutoff = cutoffFactor * settings.filterCutoff * std::exp2 (octaves);
    if (settings.tremoloOn)
        cutoff *= tremolo.getFilterFactor();
    cutoff = juce::jlimit (20.0f, 20000.0f, cutoff);

    // The envelope also lifts resonance by up to 0.12 times its amount's magnitude.
    const auto resonance = juce::jlimit (0.0f, 1.0f, std::abs (settings.filterEnvAmount) * envelope * 0.12f
                                                      + settings.filterResonance + modulation.resonanceOffset);
    const auto drive = 1.0f + 10.0f * (settings.filterDrive + velocity * juce::jlimit (0.0f, 1.0f, settings.velocityToDrive));

    // Taken before the filter runs; finishChunk applies it after the filter or ladder pass.
    pendingAmplitude = startAmplitude (modulation);
    if (VoiceFilter::usesLadder (settings.filterType, settings.filterModel))
    {
        filter.setUpLadder (settings.filterType, cutoff, resonance, drive);
        // The ladder filters later, in renderChunk; the other filter types process scratch here.
        return { &filter.getLadder(), scratch.getArrayOfWritePointers(), scratch.getNumChannels() };
    }
    filter.process (scratch, numSamples, settings.filterType, settings.filterModel, cutoff, resonance, drive);
    return { nullptr, nullptr, 0 };
}

SynthVoice::AmplitudeBlock SynthVoice::startAmplitude (const VoiceModulation& modulation) noexcept
{
    // Velocity depth 1 with velocity 0.5 halves the level; depth 0 ignores velocity.
    const auto velocityGain = 1.0f - (1.0f - velocity) * settings.velocityDepth;
    AmplitudeBlock block;
    block.gain = velocityGain * settings.gain * modulation.tremoloFactor * ampFactor
               * juce::jlimit (0.0f, 2.0f, 1.0f + modulation.ampOffset);
    noises.prepareBlock (settings, sampleRate);
    block.noisesOn = noises.canSound (settings);
    block.channels = scratch.getArrayOfWritePointers();
    block.numChannels = scratch.getNumChannels();
    return block;
}

void SynthVoice::renderAmplitude (AmplitudeBlock& block, int numSamples) noexcept
{
    auto* scale = buffers.amplitudeScale;
    auto* hammerTone = buffers.hammerTone;
    auto* noise = buffers.mechanicalNoise;
    // A settled legato dip stays at 1 exactly: 1 + (1 - 1) x anything finite.
    const auto dipMoves = dip != 1.0f;

    // The envelope, the dip, the hammer and the noises step sample by sample; the channels then take
    // them in one loop whose samples do not wait on each other.
    for (int i = 0; i < numSamples; ++i)
    {
        ampLevel = ampEnvelope.getNextSample();
        // Through a sustain the shaped level stays the same: the power is taken again only when the level moves.
        if (ampLevel != block.lastEnvelope)
        {
            // Envelope level shaped by a 1.6 power: 0.5 becomes about 0.33.
            block.shaped = ampLevel > 0.0f ? std::pow (ampLevel, 1.6f) : 0.0f;
            block.lastEnvelope = ampLevel;
        }
        if (dipMoves)
            dip += (1.0f - dip) * (1.0f - dipRecovery);

        float h = 0.0f;
        if (hammer.level > 0.00001f)
        {
            // Hammer phases are in radians and are divided by twoPi for the unit-phase sine.
            h = (0.6f * oscillator_math::sin2Pi (hammer.phase2 / oscillator_math::twoPi)
                 + oscillator_math::sin2Pi (hammer.phase1 / oscillator_math::twoPi)) * hammer.level * hammer.gain;
            hammer.phase1 += hammer.increment1;
            if (hammer.phase1 > oscillator_math::twoPi)
                hammer.phase1 -= oscillator_math::twoPi;
            hammer.phase2 += hammer.increment2;
            if (hammer.phase2 > oscillator_math::twoPi)
                hammer.phase2 -= oscillator_math::twoPi;
            hammer.level *= hammer.decay;
        }
        hammerTone[i] = h;
        // The mechanical noises take the gain and shaped envelope themselves, so they are added
        // after scaling.
        noise[i] = block.noisesOn ? noises.next (settings, block.gain, block.shaped, fretFrequency, sampleRate, random) : 0.0f;
        // ampLevel, set above, is also what the next chunk's modulation reads as its amp-envelope
        // source.
        scale[i] = block.shaped * block.gain * dip;
    }

    for (int channel = 0; channel < block.numChannels; ++channel)
    {
        auto* x = block.channels[channel];
        for (int i = 0; i < numSamples; ++i)
            x[i] = (hammerTone[i] + x[i]) * scale[i] + noise[i];
    }
}
