/*
 * Applies the shaping rules in a fixed order to a patch its recipe has already filled, each rule
 * reading values that earlier rules wrote and drawing from the patch's random source through
 * chance and setRandom. Type tests compare the preset type text exactly against literal lists. An
 * LFO rule takes an LFO only while isFree sees its depth below 0.05, so the first rule to take one
 * keeps it. Modulation slots are filled in order from slot 1 through addModSlot. setGain sets GAIN
 * separately, either from a measurement taken at GAIN 0.5 or from a loudness estimate.
 */
#include "presets/GeneratorShaping.h"
#include "engine/common/EngineTypes.h"
#include "engine/common/ParameterLayout.h"

namespace
{
    // Base chance of a tight patch for attack-led types, pad-like types and all others; tighten
    // scales it by how far the detune slider is below 1.3.
    constexpr float tightBaseChance = 0.7f, looseBaseChance = 0.35f, plainBaseChance = 0.5f;
    // Below these a layer counts as absent, so a rule may add its own.
    constexpr float noFm = 0.05f, noOctave = 0.02f, noBody = 0.05f, noNoise = 0.004f, lowVelocityToFilter = 0.15f;
    // DRIVE ceiling applied last in shape. It is below the 0.7 the character slider may reach, so
    // no earlier rule can leave more than 0.4.
    constexpr float driveCap = 0.4f;
    constexpr float measuredAtGain = 0.5f;
    constexpr float lfo1Divisions[] { 0.25f, 0.5f, 0.75f, 1.0f };

    // Source numbers as stored in the modulation slots' source parameters.
    constexpr int lfo1 = (int) ModSource::Lfo1, lfo2 = (int) ModSource::Lfo2, ampEnvelope = (int) ModSource::AmpEnvelope,
                  velocity = (int) ModSource::Velocity, modWheel = (int) ModSource::ModWheel;
}

GeneratorShaping::GeneratorShaping (GeneratorPatch& patchToShape, const juce::String& presetType, float detuneSlider,
                                    const SliderFactors& sliderFactors, const VibeModifiers& vibeModifiers)
    : patch (patchToShape), type (presetType), detune (detuneSlider), factors (sliderFactors), vibe (vibeModifiers)
{
}

// Exact, case-sensitive comparison through juce::String; false for an empty list or for any type
// not listed.
bool GeneratorShaping::isType (std::initializer_list<const char*> types) const
{
    for (const auto* candidate : types)
        if (type == candidate)
            return true;
    return false;
}

// Clamps the product: a cutoff of 15000 with brightness 1.5 gives 22500, which is stored as 20000.
void GeneratorShaping::multiply (const char* id, float factor, float low, float high)
{
    patch.set (id, juce::jlimit (low, high, patch.get (id) * factor));
}

void GeneratorShaping::setRandom (const char* id, float low, float high)
{
    patch.set (id, patch.draw().randomFloat (low, high));
}

void GeneratorShaping::shape()
{
    tighten();
    applySliderFactors();
    addVibeLayers();
    applyTypeRules();
    fillModulationMatrix();
    addMotion();
    patch.set ("DRIVE", juce::jmin (patch.get ("DRIVE"), driveCap));
}

void GeneratorShaping::tighten()
{
    const auto base = isType ({ "Keys", "Bell", "Brass", "Stab", "Pluck", "Arp" }) ? tightBaseChance
                      : isPadLike()                                              ? looseBaseChance
                                                                                 : plainBaseChance;
    // Keys with the detune slider at 0.5 gives (1.3 - 0.5) × 0.7 = 0.56, and at slider 0 gives
    // 0.91; a pad-like type at slider 1.3 or above gets 0 and is never tight.
    const auto tight = chance (juce::jlimit (0.0f, 1.0f, (1.3f - detune) * base));

    // Every value is read before either branch writes, so each multiplier applies to the value the
    // recipe left.
    const auto detuneAmount = patch.get ("DETUNE"), spread = patch.get ("UNISON_SPREAD"),
               vibratoDepth = patch.get ("VIBRATO_DEPTH"), fine = patch.get ("OSC2_FINE"),
               chorusDepth = patch.get ("CHORUS_DEPTH"), lfo1Depth = patch.get ("LFO1_DEPTH");
    const auto lfo1Destination = patch.getInt ("LFO1_DEST");

    if (tight)
    {
        patch.set ("DETUNE", detuneAmount * 0.3f);
        patch.set ("UNISON_SPREAD", spread * 0.45f);
        patch.set ("VIBRATO_DEPTH", 0.0f);
        patch.set ("OSC2_FINE", fine * 0.25f);
        patch.set ("CHORUS_DEPTH", chorusDepth * 0.5f);
        // A cutoff LFO1 keeps its depth even in a tight patch; any other destination is cut to a
        // quarter.
        if (lfo1Destination != (int) LfoDestination::Cutoff)
            patch.set ("LFO1_DEPTH", lfo1Depth * 0.25f);
    }
    else
    {
        patch.set ("DETUNE", detuneAmount * 0.6f);
        patch.set ("UNISON_SPREAD", spread * 0.7f);
        patch.set ("VIBRATO_DEPTH", vibratoDepth * 0.6f);
        patch.set ("OSC2_FINE", fine * 0.6f);
    }
}

void GeneratorShaping::applySliderFactors()
{
    multiply ("FILTER_CUTOFF", factors.brightness, 20.0f, 20000.0f);
    multiply ("DETUNE", factors.detune, 0.0f, 1.0f);
    multiply ("UNISON_SPREAD", factors.width, 0.0f, 1.0f);
    // Scales the width's distance from 1 rather than the width itself: 1.4 with a width factor of
    // 0.5 becomes 1.2, and 0.6 becomes 0.8.
    patch.set ("STEREO_WIDTH", juce::jlimit (0.0f, 2.0f, (patch.get ("STEREO_WIDTH") - 1.0f) * factors.width + 1.0f));
    for (const auto* id : { "REVERB_MIX", "DELAY_MIX", "CHORUS_MIX" })
        multiply (id, factors.space, 0.0f, 0.9f);
    for (const auto* id : { "LFO1_DEPTH", "LFO2_DEPTH", "VIBRATO_DEPTH" })
        multiply (id, factors.movement, 0.0f, 1.0f);
    multiply ("DRIVE", factors.character, 0.0f, 0.7f);
    multiply ("ATTACK", factors.softness, 0.0005f, 4.0f);
}

void GeneratorShaping::addVibeLayers()
{
    // The waveform is forced 70% of the time; the wavetable rule below can still override it.
    if (vibe.forcedWaveform >= 0 && chance (0.7f))
        patch.set ("OSC_WAVEFORM", (float) vibe.forcedWaveform);
    // Order matters here: FM added by this rule makes the sync test below fail, since both read
    // FM_AMOUNT.
    if (vibe.fmChance > 0 && patch.get ("FM_AMOUNT") < noFm && chance (vibe.fmChance))
    {
        patch.set ("OSC2_WAVEFORM", (float) OscWaveform::Sine);
        setRandom ("FM_AMOUNT", 0.2f, 0.6f);
    }
    if (vibe.wavetableChance > 0 && chance (vibe.wavetableChance))
    {
        patch.set ("OSC_WAVEFORM", (float) OscWaveform::Wavetable);
        setRandom ("WT_POSITION", 0.0f, 0.8f);
    }
    if (vibe.syncChance > 0 && patch.get ("FM_AMOUNT") < noFm && chance (vibe.syncChance))
        setRandom ("SYNC_AMOUNT", 0.3f, 0.7f);
    if (vibe.octaveChance > 0 && patch.get ("OCTAVE_LEVEL") < noOctave && chance (vibe.octaveChance))
        setRandom ("OCTAVE_LEVEL", 0.15f, 0.4f);
    if (vibe.chorusChance > 0 && chance (vibe.chorusChance))
    {
        setRandom ("CHORUS_MIX", 0.3f, 0.6f);
        setRandom ("CHORUS_DEPTH", 0.3f, 0.6f);
    }
    // Offsets add to the recipe's level and are clamped, so a negative offset can take a level
    // down to 0.
    if (vibe.subOffset != 0)
        patch.set ("SUB_LEVEL", juce::jlimit (0.0f, 0.7f, patch.get ("SUB_LEVEL") + vibe.subOffset));
    if (vibe.resonanceOffset != 0)
        patch.set ("FILTER_RESONANCE", juce::jlimit (0.0f, 0.9f, patch.get ("FILTER_RESONANCE") + vibe.resonanceOffset));
    if (vibe.bodyChance > 0 && patch.get ("BODY") < noBody && chance (vibe.bodyChance))
        setRandom ("BODY", 0.3f, 0.6f);
    if (vibe.velocityBoost > 0)
    {
        patch.set ("VELOCITY_TO_FILTER", juce::jlimit (0.0f, 1.0f, patch.get ("VELOCITY_TO_FILTER") + vibe.velocityBoost));
        // jmax only raises velocity depth and never lowers a deeper value from the recipe.
        patch.set ("VELOCITY_DEPTH", juce::jmax (patch.get ("VELOCITY_DEPTH"), 0.85f));
    }
    // Bass and Organ keep their filter model; for other types applyTypeRules may still switch it
    // to Clean.
    if (vibe.forcedFilterModel >= 0 && ! isType ({ "Bass", "Organ" }) && chance (0.8f))
        patch.set ("FILTER_MODEL", (float) vibe.forcedFilterModel);
}

void GeneratorShaping::applyTypeRules()
{
    // Non-pad types get some velocity-to-filter when the recipe left less than 0.15.
    if (! isPadLike() && patch.get ("VELOCITY_TO_FILTER") < lowVelocityToFilter)
        setRandom ("VELOCITY_TO_FILTER", 0.18f, 0.38f);
    if (isType ({ "Pluck", "Stab", "Arp", "Bass", "Keys" }) && patch.get ("NOISE_LEVEL") < noNoise && chance (0.4f))
        setRandom ("NOISE_LEVEL", 0.004f, 0.012f);

    // Compression follows how much sustained, spread, driven and layered sound there is; it replaces
    // whatever the recipe chose.
    const auto density = patch.get ("SUSTAIN") * 0.45f + patch.get ("UNISON_SPREAD") * 0.25f + patch.get ("DRIVE") * 0.6f
                         + patch.get ("OCTAVE_LEVEL") * 0.4f;
    // Sustain 1, spread 0.5, drive 0.2 and octave 0 give a density of 0.695. The random factor in
    // 0.5 to 1 gives 0.35 to 0.695, clamped to 0.45, then multiplied by 0.3 for Pluck, Stab and
    // Arp. One draw is taken whatever the type.
    auto compression = juce::jlimit (0.0f, 0.45f, (patch.draw().nextFloat() * 0.5f + 0.5f) * density);
    if (isType ({ "Pluck", "Stab", "Arp" }))
        compression *= 0.3f;
    patch.set ("COMP_AMOUNT", compression);

    // This rule rewrites SUSTAIN after compression was computed, so compression reflects the
    // recipe's sustain.
    if (isType ({ "Pluck", "Strings", "Keys" }) && chance (0.14f))
    {
        patch.set ("TREMOLO_ON", 1.0f);
        setRandom ("TREMOLO_RATE", 7.0f, 12.0f);
        setRandom ("SUSTAIN", 0.85f, 1.0f);
        setRandom ("ATTACK", 0.001f, 0.01f);
        setRandom ("RELEASE", 0.1f, 0.4f);
    }
    if (isType ({ "Lead", "Bass" }) && patch.get ("FM_AMOUNT") < noFm && chance (0.22f))
    {
        setRandom ("SYNC_AMOUNT", 0.3f, 0.7f);
        // The sync amount is set either way, but sync motion takes LFO2 only when it is free.
        if (isFree ("LFO2_DEPTH"))
        {
            setRandom ("LFO2_RATE", 0.15f, 1.2f);
            setRandom ("LFO2_DEPTH", 0.2f, 0.5f);
            patch.set ("LFO2_WAVE", (float) patch.draw().randomInt (0, 1));
            patch.set ("LFO2_DEST", (float) LfoDestination::Sync);
        }
    }
    if (! isType ({ "Bass", "Organ" }) && chance (0.35f))
        patch.set ("FILTER_MODEL", (float) FilterModel::Clean);
    if (isType ({ "Strings", "Organ", "Pluck", "Keys", "Bell" }) && chance (0.4f))
        setRandom ("BODY", 0.2f, 0.55f);
    if (isType ({ "Pad", "Atmos", "Strings", "Bell" }) && patch.get ("REVERB_MIX") > 0.2f && chance (0.4f))
        setRandom ("REVERB_SHIMMER", 0.2f, 0.6f);
}

void GeneratorShaping::addModSlot (int source, int destination, float amount)
{
    using namespace ParameterLayoutFamilies;
    // Slot numbers start at 1. Each call fills the next slot, and once nextModSlot passes
    // numModSlots any further slot is dropped silently.
    if (nextModSlot > numModSlots)
        return;
    patch.set (modSourceId (nextModSlot), (float) source);
    patch.set (modDestinationId (nextModSlot), (float) destination);
    patch.set (modAmountId (nextModSlot), amount);
    ++nextModSlot;
}

void GeneratorShaping::fillModulationMatrix()
{
    using Destination = ModDestination;
    auto& random = patch.draw();
    // The amount is drawn only when the chance succeeds, so a slot not taken advances the random
    // sequence by one draw less.
    auto slotWithChance = [&] (float probability, int source, Destination destination, float low, float high)
    {
        if (chance (probability))
            addModSlot (source, (int) destination, random.randomFloat (low, high));
    };

    // The mod-wheel-to-cutoff slot, when chosen, always takes slot 1.
    if (random.nextFloat() < 0.7f)
        addModSlot (modWheel, (int) Destination::Cutoff, random.randomFloat (0.3f, 0.8f));

    // The type branches exclude each other; together with the wheel slot, no type adds more than
    // three slots.
    if (isType ({ "Pad", "Strings", "Atmos", "Texture" }))
    {
        slotWithChance (0.6f, lfo2, Destination::Cutoff, 0.2f, 0.5f);
        slotWithChance (0.35f, ampEnvelope, Destination::Resonance, 0.15f, 0.4f);
    }
    else if (isType ({ "Lead" }))
    {
        slotWithChance (0.4f, velocity, Destination::FM, 0.3f, 0.7f);
        slotWithChance (0.3f, lfo1, Destination::Pitch, 0.08f, 0.25f);
    }
    else if (isType ({ "Bell", "Pluck", "Keys" }))
    {
        slotWithChance (0.45f, velocity, Destination::FM, 0.2f, 0.6f);
        if (isType ({ "Keys" }))
            slotWithChance (0.3f, modWheel, Destination::Tremolo, 0.3f, 0.6f);
    }
    else if (isType ({ "Bass" }))
    {
        slotWithChance (0.5f, velocity, Destination::Cutoff, 0.3f, 0.7f);
    }
}

void GeneratorShaping::addMotion()
{
    auto& random = patch.draw();
    const auto padLike = isPadLike();

    // Because of the else, a Pad tries Terrain only when this wavetable chance failed, and not at
    // all when a vibe rule already chose Wavetable.
    if (isType ({ "Lead", "Pad", "Keys" }) && chance (0.3f))
    {
        patch.set ("OSC_WAVEFORM", (float) OscWaveform::Wavetable);
        setRandom ("WT_POSITION", 0.0f, 0.8f);
        // Every LFO2 rule writes a depth of at least 0.06, so once one rule takes LFO2, isFree
        // fails for every later one.
        if (isFree ("LFO2_DEPTH"))
        {
            setRandom ("LFO2_RATE", 0.05f, padLike ? 0.3f : 0.8f);
            setRandom ("LFO2_DEPTH", 0.12f, 0.35f);
            patch.set ("LFO2_WAVE", (float) LfoWaveform::Sine);
            patch.set ("LFO2_DEST", (float) LfoDestination::WTPos);
        }
    }
    else if (isType ({ "Texture", "Atmos", "Pad" }) && patch.getInt ("OSC_WAVEFORM") != (int) OscWaveform::Wavetable
             && chance (0.25f))
    {
        patch.set ("OSC_WAVEFORM", (float) OscWaveform::Terrain);
        setRandom ("WT_POSITION", 0.2f, 0.8f);
        if (isFree ("LFO2_DEPTH"))
        {
            setRandom ("LFO2_RATE", 0.05f, 0.4f);
            setRandom ("LFO2_DEPTH", 0.15f, 0.4f);
            patch.set ("LFO2_WAVE", (float) LfoWaveform::Sine);
            patch.set ("LFO2_DEST", (float) LfoDestination::WTPos);
        }
    }

    if (isType ({ "Lead", "Pad", "Keys", "Brass", "Bell" }) && patch.get ("FM_AMOUNT") < noFm
        && patch.get ("OCTAVE_LEVEL") < noOctave && chance (0.55f))
        setRandom ("OCTAVE_LEVEL", 0.12f, 0.35f);

    if (isType ({ "Pluck", "Arp", "Stab", "Lead" }) && chance (0.35f))
    {
        patch.set ("LFO1_SYNC", 1.0f);
        // The division and waveform are drawn and written even when LFO1 is not free, which gives
        // an LFO1 already in use tempo sync.
        patch.set ("LFO1_DIV", lfo1Divisions[random.randomInt (0, 3)]);
        patch.set ("LFO1_WAVE", (float) random.randomInt (0, 3));
        if (isFree ("LFO1_DEPTH"))
        {
            setRandom ("LFO1_DEPTH", 0.15f, 0.4f);
            patch.set ("LFO1_DEST", (float) LfoDestination::Cutoff);
        }
    }

    const auto square = (int) OscWaveform::Square;
    // A square wave on either oscillator, including one set by an earlier rule, enables the
    // pulse-width rule.
    if ((patch.getInt ("OSC_WAVEFORM") == square || patch.getInt ("OSC2_WAVEFORM") == square) && chance (0.6f))
    {
        setRandom ("PULSE_WIDTH", 0.3f, 0.5f);
        if (isFree ("LFO2_DEPTH"))
        {
            setRandom ("LFO2_RATE", 0.1f, padLike ? 0.6f : 2.0f);
            setRandom ("LFO2_DEPTH", 0.1f, 0.3f);
            patch.set ("LFO2_WAVE", (float) LfoWaveform::Sine);
            patch.set ("LFO2_DEST", (float) LfoDestination::PWM);
        }
    }

    // Pad-like patches get a slow cutoff movement on LFO1 unless an earlier rule has taken it.
    if (padLike && isFree ("LFO1_DEPTH"))
    {
        setRandom ("LFO1_RATE", 0.1f, 0.5f);
        setRandom ("LFO1_DEPTH", 0.08f, 0.2f);
        patch.set ("LFO1_DEST", (float) LfoDestination::Cutoff);
    }

    // Last-resort motion on LFO2, reached only when no rule above took it. Pad-like patches are
    // more likely to get it and get it deeper, on osc mix or cutoff; all others get it on pitch or
    // cutoff.
    if (isFree ("LFO2_DEPTH") && chance (padLike ? 0.8f : 0.4f))
    {
        setRandom ("LFO2_RATE", 0.07f, padLike ? 0.4f : 1.5f);
        setRandom ("LFO2_DEPTH", 0.06f, padLike ? 0.22f : 0.14f);
        patch.set ("LFO2_WAVE", (float) random.randomInt (0, 1));
        const auto alternate = chance (0.5f);
        const auto destination = padLike ? (alternate ? LfoDestination::OscMix : LfoDestination::Cutoff)
                                         : (alternate ? LfoDestination::Pitch : LfoDestination::Cutoff);
        patch.set ("LFO2_DEST", (float) destination);
    }
}

void GeneratorShaping::prepareForMeasuring()
{
    patch.set ("GAIN", measuredAtGain);
}

float GeneratorShaping::gainFromMeasurement (float measured)
{
    return juce::jlimit (0.05f, 0.9f, measured);
}

void GeneratorShaping::setGain (const std::function<float()>& measureGain)
{
    // An empty function falls back to the estimate. The measurement runs with GAIN at 0.5, and its
    // result is only clamped into 0.05 to 0.9.
    if (measureGain)
    {
        prepareForMeasuring();
        patch.set ("GAIN", gainFromMeasurement (measureGain()));
        return;
    }

    // Without a measurement: louder layers, drive and an open filter make a patch louder.
    const auto level = 1.0f + patch.get ("SUB_LEVEL") + patch.get ("NOISE_LEVEL") * 0.7f + patch.get ("OCTAVE_LEVEL") * 0.8f;
    const auto heat = (patch.get ("DRIVE") * 1.6f + 1.0f) * (patch.get ("FILTER_DRIVE") * 2.2f + 1.0f);
    const auto openness = juce::jlimit (0.6f, 1.5f, patch.get ("FILTER_CUTOFF") / 8000.0f * 0.9f + 0.6f);
    const auto loudness = juce::jmax (0.25f, (patch.get ("SUSTAIN") * 0.25f + 0.75f) * heat * level * openness);
    // No extra layers, no drive, cutoff 8000 and sustain 1 give level 1, heat 1, openness 1.5 and
    // loudness 1.5, so GAIN is 0.34 / 1.5 ≈ 0.23. Any loudness below 0.85 ends at the 0.4 ceiling.
    patch.set ("GAIN", juce::jlimit (0.14f, 0.4f, 0.34f / loudness));
}
