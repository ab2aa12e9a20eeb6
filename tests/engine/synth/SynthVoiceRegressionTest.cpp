/*
 * Regression tests that render fixed patches and chords and compare level and spectrum figures
 * with stored tables, within a tight tolerance. Single-voice cases run through VoiceRig: measure
 * turns a held-then-released note into per-window RMS figures plus three harmonic amplitudes, and
 * RendersAsBefore compares them. Chord cases drive an eight-voice synthesiser block by block,
 * rebuilding the settings and feeding MIDI events for each block, and compare per-window RMS the
 * same way. A further test renders each chord twice, through the engine's synthesiser and through
 * a subclass that renders voice by voice, and demands identical samples. On a mismatch, asSource
 * prints the measured figures in the tables' own initialiser form.
 */
#include "engine/synth/VeskSynthesiser.h"
#include "support/SharedFixtures.h"
#include "support/SpectrumProbe.h"
#include "support/VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

using testing_support::amplitudeAt;
using testing_support::VoiceRig;

// Renders a table of patches with fixed random numbers and compares level and spectrum against figures
// the voice produced before its rendering was reorganised for speed: any change to what the voice
// computes, beyond float rounding and approximations far below audibility, shows up here.
namespace
{
    // Each window is one rig block, so a note gives 16 held plus 8 released windows per channel. A
    // stereo case therefore has 48 RMS figures plus 3 harmonic amplitudes, 51 in all, and a mono
    // case has 27.
    constexpr int heldBlocks = 16, releaseBlocks = 8, window = VoiceRig::blockSize;
    constexpr int glideBlock = 4;
    // The spectrum is read from block 8 for 8 blocks. This lies wholly inside the held part,
    // blocks 0 to 15, and skips the onset.
    constexpr int spectrumStart = 8 * window, spectrumLength = 8 * window;
    // Rounding differences and the fast shaping functions stay near 1e-6; a changed computation does not.
    constexpr double relativeTolerance = 2.0e-5, absoluteTolerance = 1.0e-7;

    // One single-voice regression row; patch edits default-constructed settings before the note
    // starts.
    struct RegressionCase
    {
        const char* name;
        std::function<void (SynthVoiceSettings&)> patch;
        int note;
        float velocity;
        int channels;
        // A legato glide to this note from the start of block glideBlock; none when negative.
        int glideNote;
        // RMS per window for each channel in turn, then the left channel's amplitude at the first three
        // harmonics of the note while it is held.
        std::vector<double> figures;
    };

    std::vector<double> measure (const RegressionCase& c)
    {
        VoiceRig rig (c.channels);
        // The patch is applied before noteOn, so the note starts with the patched settings.
        c.patch (rig.voice->settings);
        rig.noteOn (c.note, c.velocity);
        int block = 0;
        auto held = rig.render (heldBlocks * window, [&c, &block] (SynthVoice& voice)
        {
            // Because && short-circuits, the counter only advances when a glide is set. glideTo
            // then fires on the call where the counter reads glideBlock, the fifth call.
            if (c.glideNote >= 0 && block++ == glideBlock)
                voice.glideTo (c.glideNote);
        });
        rig.noteOff (c.note);
        const auto released = rig.render (releaseBlocks * window);

        // The held and released renders are joined into one buffer, so the windows run on across
        // the note-off at window 16.
        juce::AudioBuffer<float> audio (c.channels, (heldBlocks + releaseBlocks) * window);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            audio.copyFrom (ch, 0, held, ch, 0, held.getNumSamples());
            audio.copyFrom (ch, held.getNumSamples(), released, ch, 0, released.getNumSamples());
        }

        // Figures are ordered as all windows of channel 0, then of channel 1 if present, then the
        // three harmonic amplitudes. The stored tables follow this order.
        std::vector<double> figures;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int start = 0; start < audio.getNumSamples(); start += window)
                figures.push_back (audio.getRMSLevel (ch, start, window));
        // The note's frequency takes MIDI note 69 as 440 Hz. For example, note 48 gives
        // 440·2^(-21/12) ≈ 130.81 Hz.
        const auto f0 = 440.0 * std::exp2 ((c.note - 69) / 12.0);
        for (int k = 1; k <= 3; ++k)
            figures.push_back (amplitudeAt (audio.getReadPointer (0, spectrumStart), spectrumLength, k * f0, VoiceRig::sampleRate));
        return figures;
    }

    std::string asSource (const std::vector<double>& figures)
    {
        std::ostringstream out;
        // Nine significant digits match the precision of the stored tables, so printed figures can
        // replace a row directly.
        out.precision (9);
        out << "{ ";
        for (auto f : figures)
            out << f << ", ";
        out << "}";
        return out.str();
    }

    // Seven unison voices with spread on a saw; WavetableUnison7 starts from this and then
    // switches the waveform.
    void saw (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Saw;
        s.unisonCount = 7;
        s.unisonSpread = 0.5f;
    }

    // Both oscillators use the organ wave, mixed in equal parts under seven-voice unison.
    void organ (SynthVoiceSettings& s)
    {
        s.oscWaveform = s.osc2Waveform = OscWaveform::Organ;
        s.unisonCount = 7;
        s.unisonSpread = 0.5f;
        s.oscMix = 0.5f;
    }

    // Turns on most oscillator, modulation, filter and LFO settings together, so a change to any
    // of them moves the figures.
    void everything (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Square;
        s.osc2Waveform = OscWaveform::Saw;
        s.osc2Pitch = 7.0f;
        s.oscMix = 0.4f;
        s.detune = 1.5f;
        s.fmAmount = 0.2f;
        s.syncAmount = 0.3f;
        s.octaveLevel = 0.5f;
        s.subLevel = 0.4f;
        s.subDrive = 0.5f;
        s.noiseLevel = 0.05f;
        s.unisonCount = 3;
        s.unisonSpread = 0.7f;
        s.vibratoDepth = 0.4f;
        s.pitchEnvAmount = 7.0f;
        s.glideTime = 0.05f;
        s.filterModel = FilterModel::Clean;
        s.filterType = FilterType::BP24;
        s.filterCutoff = 1500.0f;
        s.lfo1Depth = 0.5f;
        s.lfo1Rate = 3.0f;
        s.modSlots[0] = { ModSource::Lfo2, ModDestination::OscMix, 0.3f };
        s.lfo2Depth = 0.2f;
    }

    void tremoloAndNoises (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Triangle;
        s.tremoloOn = true;
        s.tremoloRate = 14.0f;
        s.attackNoise = 0.8f;
        s.fretNoise = 0.6f;
        s.releaseNoise = 0.7f;
        s.filterType = FilterType::Notch;
        s.filterCutoff = 3000.0f;
    }

    // A resonant low-pass swept over octaves by one LFO while another moves its resonance.
    void resonantSweep (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Saw;
        s.filterCutoff = 900.0f;
        s.filterResonance = 0.8f;
        s.lfo1Dest = LfoDestination::Cutoff;
        s.lfo1Depth = 1.0f;
        s.lfo1Rate = 3.0f;
        s.lfo2Depth = 0.0f;
        s.lfo2Rate = 1.3f;
        s.modSlots[0] = { ModSource::Lfo2, ModDestination::Resonance, 0.3f };
    }

    void driveHeavy (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Square;
        s.subLevel = 0.6f;
        s.filterType = FilterType::LP12;
        s.filterCutoff = 2500.0f;
        s.filterResonance = 0.5f;
        s.filterDrive = 1.0f;
        s.velocityToDrive = 1.0f;
    }

    void monoGlide (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Saw;
        s.glideTime = 0.08f;
        s.filterType = FilterType::HP12;
        s.filterCutoff = 300.0f;
        s.filterResonance = 0.4f;
    }

    const std::vector<RegressionCase>& cases()
    {
        // Each row gives the name, patch, note, velocity, channel count, glide target and expected
        // figures. The DrumHat windows that stored as exact zeros are held to the absolute
        // tolerance alone.
        static const std::vector<RegressionCase> table {
            { "Default", [] (SynthVoiceSettings&) {}, 48, 0.8f, 2, -1, {
                0.0828631297, 0.181868047, 0.173893169, 0.16742374, 0.160954162, 0.154531106, 0.14816606, 0.14186576,
                0.135637984, 0.129917711, 0.128677696, 0.128572181, 0.12844567, 0.128296882, 0.128135055, 0.127966389,
                0.123556755, 0.115752578, 0.108190402, 0.100870371, 0.0937906131, 0.0869438574, 0.0803210959, 0.0739122704,
                0.0828631297, 0.181868047, 0.173893169, 0.16742374, 0.160954162, 0.154531106, 0.14816606, 0.14186576,
                0.135637984, 0.129917711, 0.128677696, 0.128572181, 0.12844567, 0.128296882, 0.128135055, 0.127966389,
                0.123556755, 0.115752578, 0.108190402, 0.100870371, 0.0937906131, 0.0869438574, 0.0803210959, 0.0739122704,
                0.181323205, 8.72462381e-06, 0.00567030825,
            } },
            { "SawUnison7", saw, 52, 0.6f, 2, -1, {
                0.0638923049, 0.115799285, 0.114726752, 0.115339667, 0.112946413, 0.104935892, 0.0969901159, 0.0867554694,
                0.0753852054, 0.0697510466, 0.0684597641, 0.0648256317, 0.0604737811, 0.0555451289, 0.0534657985, 0.0466706827,
                0.0503220446, 0.048691649, 0.0419461541, 0.0394088216, 0.036492344, 0.0369535834, 0.0364040174, 0.0357617065,
                0.0654893219, 0.132343411, 0.130671531, 0.130377606, 0.128795117, 0.125191629, 0.11974173, 0.112723261,
                0.10640654, 0.10242255, 0.105447367, 0.105477102, 0.104586318, 0.101029858, 0.0996280387, 0.0985759795,
                0.0951466039, 0.0875502378, 0.0792404339, 0.0710871965, 0.0640830398, 0.0589240603, 0.0527641959, 0.0503925085,
                0.0606480298, 0.0255220374, 0.0169872695,
            } },
            { "WavetableUnison7", [] (SynthVoiceSettings& s) { saw (s); s.oscWaveform = OscWaveform::Wavetable; s.wtPosition = 0.4f; }, 55, 0.8f, 2, -1, {
                0.103943557, 0.209140629, 0.207248837, 0.198495001, 0.192685008, 0.166093633, 0.163703546, 0.137736589,
                0.129852802, 0.107326284, 0.0979406163, 0.0858467519, 0.0737223923, 0.0707658231, 0.0622079074, 0.0625082552,
                0.0622756146, 0.0640853867, 0.065517202, 0.0666991174, 0.0623542108, 0.0606844015, 0.0492676087, 0.0442575999,
                0.119645007, 0.264930934, 0.253082842, 0.251172543, 0.248249128, 0.228549048, 0.23194854, 0.21032618,
                0.207885966, 0.193302035, 0.189468175, 0.193987817, 0.181118846, 0.188614085, 0.177341029, 0.178401887,
                0.166547671, 0.151332989, 0.141815886, 0.122684427, 0.113051213, 0.0981450602, 0.0845939368, 0.0699339285,
                0.106992978, 0.0132137582, 0.00627827702,
            } },
            { "OrganBothUnison7", organ, 57, 0.8f, 2, -1, {
                0.0565003753, 0.0941826105, 0.0967589319, 0.0889259204, 0.0871706307, 0.0819036141, 0.0767977834, 0.0734741092,
                0.0671698302, 0.0654741153, 0.0617640354, 0.0623396859, 0.062350478, 0.0620063953, 0.0661644936, 0.0616001487,
                0.0650400147, 0.0569852665, 0.0581636168, 0.0531216115, 0.0488325395, 0.0480584949, 0.0416810028, 0.0411834829,
                0.0556458011, 0.0908003151, 0.099224627, 0.088148281, 0.0918183997, 0.0853709728, 0.0796130821, 0.0798201263,
                0.0706594735, 0.0735448599, 0.06338007, 0.070566304, 0.0633317754, 0.0680362955, 0.0662792325, 0.063359715,
                0.0644634813, 0.0548816212, 0.0571541786, 0.050778266, 0.0471154191, 0.0439147279, 0.0397170782, 0.0368623175,
                0.0107553034, 0.0141584651, 0.00246242637,
            } },
            { "OrganMono", [] (SynthVoiceSettings& s) { organ (s); s.unisonCount = 3; }, 60, 0.7f, 1, -1, {
                0.0297901537, 0.0600150265, 0.0569319427, 0.0555345453, 0.0527151823, 0.0502061062, 0.0492135026, 0.048064746,
                0.0447562523, 0.0427545868, 0.0437386371, 0.0455404595, 0.0461951569, 0.0482214466, 0.0508992225, 0.0528759658,
                0.0507512614, 0.0477299541, 0.044696521, 0.041402515, 0.0370250978, 0.0336795226, 0.0303978678, 0.0271852892,
                0.0379003362, 0.00638613587, 0.00492420825,
            } },
            { "StiffString", [] (SynthVoiceSettings& s) { s.oscWaveform = OscWaveform::String; s.stringDispersion = 0.5f; }, 50, 0.9f, 2, -1, {
                0.0413828455, 0.0681496114, 0.0434398465, 0.047525458, 0.0398119688, 0.026126923, 0.0297715943, 0.026513895,
                0.0206014123, 0.0180962589, 0.0197825935, 0.0185627732, 0.0128839109, 0.0168426391, 0.0157267265, 0.0118290363,
                0.0137426155, 0.0129434727, 0.0104664359, 0.00861957669, 0.00947547052, 0.00834465865, 0.00577144232, 0.00674812868,
                0.0383226573, 0.0674907193, 0.0440084115, 0.0560330674, 0.0485406965, 0.0362740755, 0.0391531587, 0.0388269611,
                0.0336016417, 0.0248451512, 0.0312281679, 0.0303506516, 0.0216651764, 0.027442174, 0.0272510517, 0.0235629845,
                0.0208606087, 0.0225675106, 0.0200367849, 0.0136041259, 0.0169890411, 0.0150964614, 0.0108034285, 0.0116238119,
                0.00354192595, 0.00398502785, 0.00237949975,
            } },
            { "Resynth64", [] (SynthVoiceSettings& s) { s.oscWaveform = OscWaveform::Resynth; s.harmonicBank = &shared_fixtures::sixtyFourHarmonics(); }, 62, 0.8f, 2, -1, {
                0.0660800636, 0.130868673, 0.129271016, 0.114764854, 0.121681981, 0.10700167, 0.107410334, 0.103910431,
                0.0935356319, 0.0985264182, 0.0886183158, 0.0946649462, 0.0930788517, 0.0894486532, 0.0973477364, 0.0882091671,
                0.0929336548, 0.083313942, 0.0768947527, 0.0767529756, 0.0648575574, 0.0659888163, 0.0569397025, 0.0529639088,
                0.0660800636, 0.130868673, 0.129271016, 0.114764854, 0.121681981, 0.10700167, 0.107410334, 0.103910431,
                0.0935356319, 0.0985264182, 0.0886183158, 0.0946649462, 0.0930788517, 0.0894486532, 0.0973477364, 0.0882091671,
                0.0929336548, 0.083313942, 0.0768947527, 0.0767529756, 0.0648575574, 0.0659888163, 0.0569397025, 0.0529639088,
                0.105025466, 0.0502553992, 0.033265067,
            } },
            { "DrumHat", [] (SynthVoiceSettings& s) { s.drumKit = DrumKitStyle::Rock; }, 42, 0.9f, 2, -1, {
                0.0649762303, 0.0504131243, 0.0391307697, 0.0316593386, 0.0222966354, 0.0145631805, 0.00792295206, 0.0029317881,
                0.000460637704, 0, 0, 0, 0, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0,
                0.0610230342, 0.048386734, 0.0398464166, 0.0337140784, 0.022410972, 0.0144163165, 0.00812679157, 0.00335851335,
                0.000517115579, 0, 0, 0, 0, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0,
                6.78860932e-10, 3.66408604e-10, 5.79706787e-09,
            } },
            { "FilterEnvelope", [] (SynthVoiceSettings& s)
              {
                  s.oscWaveform = OscWaveform::Saw;
                  s.filterCutoff = 400.0f;
                  s.filterResonance = 0.5f;
                  s.filterEnvAmount = 0.8f;
                  s.filterEnvelope = { 0.005f, 0.08f, 0.3f, 0.1f };
                  s.filterDrive = 0.3f;
              }, 45, 0.9f, 2, -1, {
                0.0702128708, 0.11376749, 0.120122306, 0.120309003, 0.103644826, 0.0989870802, 0.104588471, 0.101499356,
                0.0852674097, 0.0891159922, 0.0969705805, 0.0890295953, 0.0829877555, 0.0918845609, 0.0971184, 0.0852735266,
                0.0842700228, 0.0860059932, 0.0807679892, 0.0658269376, 0.0675785989, 0.0685106218, 0.0559142344, 0.0500106327,
                0.0702128708, 0.11376749, 0.120122306, 0.120309003, 0.103644826, 0.0989870802, 0.104588471, 0.101499356,
                0.0852674097, 0.0891159922, 0.0969705805, 0.0890295953, 0.0829877555, 0.0918845609, 0.0971184, 0.0852735266,
                0.0842700228, 0.0860059932, 0.0807679892, 0.0658269376, 0.0675785989, 0.0685106218, 0.0559142344, 0.0500106327,
                0.109975676, 0.0294940386, 0.028876939,
            } },
            { "EverythingOn", everything, 53, 0.9f, 2, -1, {
                0.017292738, 0.0309835896, 0.0273939557, 0.0265274905, 0.0243000742, 0.0219507162, 0.0176523775, 0.0186910722,
                0.0157648977, 0.0140264714, 0.0154266646, 0.0174991097, 0.0157956276, 0.0191371609, 0.0245852191, 0.0204063244,
                0.021085415, 0.0219002347, 0.0158450548, 0.014623994, 0.0203377865, 0.0262197852, 0.0273358859, 0.022946978,
                0.0271889735, 0.0418444276, 0.0314116888, 0.0278062429, 0.0224814061, 0.0197099764, 0.0162840821, 0.0202469919,
                0.015410996, 0.0156109324, 0.0166160855, 0.016932385, 0.0160109773, 0.017971132, 0.0198823381, 0.0182234943,
                0.0193579607, 0.0192047358, 0.0206632614, 0.0250103399, 0.0304030944, 0.0311783124, 0.027154658, 0.0224943757,
                4.88248239e-05, 0.000588286895, 0.000899167358,
            } },
            { "TremoloAndNoises", tremoloAndNoises, 64, 0.7f, 2, -1, {
                0.0986881703, 0.145966455, 0.131884888, 0.113794573, 0.0979577675, 0.0859957561, 0.11161378, 0.100126386,
                0.0857230201, 0.0736368448, 0.0745324269, 0.0632599816, 0.0547714718, 0.0905621201, 0.096705839, 0.0837931037,
                0.0846009925, 0.0693897679, 0.0618499294, 0.0772962198, 0.0662935451, 0.056875214, 0.0461648814, 0.0412750542,
                0.0986881703, 0.145966455, 0.131884888, 0.113794573, 0.0979577675, 0.0859957561, 0.11161378, 0.100126386,
                0.0857230201, 0.0736368448, 0.0745324269, 0.0632599816, 0.0547714718, 0.0905621201, 0.096705839, 0.0837931037,
                0.0846009925, 0.0693897679, 0.0618499294, 0.0772962198, 0.0662935451, 0.056875214, 0.0461648814, 0.0412750542,
                0.0764797366, 0.00214408485, 0.00874409593,
            } },
            { "TremoloString", [] (SynthVoiceSettings& s) { tremoloAndNoises (s); s.oscWaveform = OscWaveform::String; }, 59, 0.8f, 2, -1, {
                0.113974974, 0.0928806588, 0.0809522942, 0.0850381702, 0.0633370057, 0.0704711825, 0.075812161, 0.0610863343,
                0.0640648305, 0.0490093268, 0.0623490661, 0.057539098, 0.0574551001, 0.0683752894, 0.0460966825, 0.067504406,
                0.0733392388, 0.0614230521, 0.0689331219, 0.0544294082, 0.0486708358, 0.0474548191, 0.0345128439, 0.0379860811,
                0.124500535, 0.0966902226, 0.0860898122, 0.0842031762, 0.0629427955, 0.0705968738, 0.0745421052, 0.0678991005,
                0.0662956238, 0.0470184684, 0.0634487197, 0.0585458688, 0.0572449118, 0.0707381889, 0.0430452675, 0.0622638799,
                0.0750696138, 0.0594447702, 0.0656827167, 0.0501867421, 0.0467941947, 0.0429711491, 0.0308285654, 0.0374438837,
                0.0209288728, 0.0131946009, 0.0106683326,
            } },
            { "ResonantSweep", resonantSweep, 45, 0.8f, 2, -1, {
                0.0807267725, 0.123763286, 0.126104549, 0.138014928, 0.104966283, 0.0974674225, 0.110999025, 0.0968920514,
                0.0804137066, 0.0829285905, 0.097243309, 0.0814424604, 0.0780960843, 0.089441739, 0.101791255, 0.0864999369,
                0.0891791508, 0.100342385, 0.0952009857, 0.0816238001, 0.0771017596, 0.082728222, 0.0875145495, 0.069240123,
                0.0807267725, 0.123763286, 0.126104549, 0.138014928, 0.104966283, 0.0974674225, 0.110999025, 0.0968920514,
                0.0804137066, 0.0829285905, 0.097243309, 0.0814424604, 0.0780960843, 0.089441739, 0.101791255, 0.0864999369,
                0.0891791508, 0.100342385, 0.0952009857, 0.0816238001, 0.0771017596, 0.082728222, 0.0875145495, 0.069240123,
                0.0867161733, 0.042072209, 0.0284954514,
            } },
            { "DriveHeavy", driveHeavy, 40, 1.0f, 2, -1, {
                0.0882953107, 0.1737528, 0.161391452, 0.160967916, 0.154077604, 0.148338854, 0.141762733, 0.136165157,
                0.129838482, 0.124797754, 0.123359971, 0.123502508, 0.123356745, 0.120285504, 0.123263635, 0.123234272,
                0.119957499, 0.112088844, 0.105138235, 0.0976625308, 0.0910415277, 0.0839987397, 0.0777061433, 0.0711501166,
                0.0882953107, 0.1737528, 0.161391452, 0.160967916, 0.154077604, 0.148338854, 0.141762733, 0.136165157,
                0.129838482, 0.124797754, 0.123359971, 0.123502508, 0.123356745, 0.120285504, 0.123263635, 0.123234272,
                0.119957499, 0.112088844, 0.105138235, 0.0976625308, 0.0910415277, 0.0839987397, 0.0777061433, 0.0711501166,
                0.148392859, 0.000260264446, 0.0506825191,
            } },
            { "MonoGlide", monoGlide, 48, 0.8f, 1, 55, {
                0.0363093801, 0.0959325731, 0.0789075941, 0.0902398601, 0.0482229069, 0.0747013912, 0.0736135766, 0.0595787875,
                0.0714660212, 0.0674991831, 0.0660691932, 0.065680325, 0.0654542744, 0.0653254688, 0.0742728934, 0.0667055696,
                0.065708898, 0.0591946766, 0.0561242253, 0.0519155562, 0.0546848401, 0.047286272, 0.0413219742, 0.0384285264,
                0.000141298054, 7.75786342e-05, 0.000819633214,
            } },
        };
        // The static local is built once, and its order fixes the parameter indices that name the
        // tests.
        return table;
    }

    // The parameter is an index into cases().
    class SynthVoiceRegression : public ::testing::TestWithParam<size_t> {};
}

TEST_P (SynthVoiceRegression, RendersAsBefore)
{
    const auto& c = cases()[GetParam()];
    const auto figures = measure (c);
    // A wrong figure count stops the case and prints everything that was measured.
    ASSERT_EQ (figures.size(), c.figures.size()) << c.name << " measured " << asSource (figures);
    // EXPECT_NEAR reports each differing figure, while same gathers an overall verdict so the full
    // measured list is printed once at the end.
    bool same = true;
    for (size_t i = 0; i < figures.size(); ++i)
    {
        const auto allowed = absoluteTolerance + relativeTolerance * std::abs (c.figures[i]);
        EXPECT_NEAR (figures[i], c.figures[i], allowed) << c.name << ", figure " << i;
        same = same && std::abs (figures[i] - c.figures[i]) <= allowed;
    }
    EXPECT_TRUE (same) << c.name << " measured " << asSource (figures);
}

// Range yields indices 0 to size - 1, and each test takes its case's name.
INSTANTIATE_TEST_SUITE_P (Patches, SynthVoiceRegression, ::testing::Range ((size_t) 0, cases().size()),
                          [] (const ::testing::TestParamInfo<size_t>& param) { return std::string (cases()[param.param].name); });

// The engine's synthesiser with eight voices, notes that start, stop and glide inside blocks, and filter
// settings that change between blocks: what every voice renders, in whatever order the voices are worked
// through, stays as it was.
namespace
{
    // Eight voices, rendered over 24 blocks of window samples.
    constexpr int chordVoices = 8, chordBlocks = 24;

    // Where an event falls: the block index and the sample offset within that block.
    struct ChordEvent
    {
        int block, sample, note;
        float velocity; // 0 releases the note; a negative note releases all notes
    };

    // One chord case. settingsAt fills fresh settings for each block, and the events give every
    // note change.
    struct ChordCase
    {
        const char* name;
        int channels;
        bool legato;
        std::function<void (int block, SynthVoiceSettings&)> settingsAt;
        std::vector<ChordEvent> events;
        // RMS per window for each channel in turn.
        std::vector<double> figures;
    };

    juce::MidiBuffer eventsOfBlock (const ChordCase& c, int block)
    {
        juce::MidiBuffer midi;
        for (const auto& e : c.events)
        {
            if (e.block != block)
                continue;
            // A negative note sends all-notes-off on channel 1, a positive velocity sends note-on,
            // and anything else sends note-off. For example, { 14, 200, -1, 0.0f } becomes
            // all-notes-off at sample 14·window + 200.
            const auto message = e.note < 0 ? juce::MidiMessage::allNotesOff (1)
                               : e.velocity > 0.0f ? juce::MidiMessage::noteOn (1, e.note, e.velocity)
                                                   : juce::MidiMessage::noteOff (1, e.note);
            // The framework reads event positions in the output buffer's own sample numbering.
            midi.addEvent (message, block * window + e.sample);
        }
        return midi;
    }

    // The engine's synthesiser, but with every voice rendering its whole block in turn, as a framework
    // synthesiser renders its voices.
    class VoiceByVoiceSynthesiser : public VeskSynthesiser
    {
    protected:
        using VeskSynthesiser::renderVoices;
        // Skips VeskSynthesiser's own renderVoices and calls the framework base directly; the
        // using declaration keeps the base name visible.
        void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) override
        {
            juce::Synthesiser::renderVoices (output, startSample, numSamples);
        }
    };

    template <typename Synthesiser>
    juce::AudioBuffer<float> renderChord (const ChordCase& c)
    {
        // Only Synthesiser and SynthVoice are named in the type, so the same setup serves both the
        // engine class and its voice-by-voice subclass.
        Synthesiser synth;
        synth.legatoMode = c.legato;
        // Plain pointers kept so each block's settings can be copied into every voice after the
        // synthesiser has taken them.
        std::vector<SynthVoice*> voices;
        for (int i = 0; i < chordVoices; ++i)
        {
            auto* voice = new SynthVoice();
            synth.addVoice (voice);
            voice->prepare (VoiceRig::sampleRate, window, c.channels);
            // Seeds 100 to 107 fix each voice's random numbers, so repeated renders and both
            // synthesiser variants produce the same voices.
            voice->setRandomSeed (100 + i);
            voices.push_back (voice);
        }
        synth.addSound (new SynthSound());
        synth.setCurrentPlaybackSampleRate (VoiceRig::sampleRate);

        juce::AudioBuffer<float> audio (c.channels, chordBlocks * window);
        // The whole buffer starts silent before any block is rendered into it.
        audio.clear();
        for (int block = 0; block < chordBlocks; ++block)
        {
            // Settings are rebuilt from defaults every block, so only what settingsAt sets for
            // that block applies. They are copied into every voice before the block renders.
            SynthVoiceSettings settings;
            c.settingsAt (block, settings);
            for (auto* voice : voices)
                voice->settings = settings;
            // Each block renders into its own slice of the full buffer at block·window. Event
            // positions use the same absolute numbering.
            synth.renderNextBlock (audio, eventsOfBlock (c, block), block * window, window);
        }
        return audio;
    }

    std::vector<double> measureChord (const ChordCase& c)
    {
        // Only the engine's synthesiser is measured against the stored figures; the voice-by-voice
        // render is compared separately below.
        const auto audio = renderChord<VeskSynthesiser> (c);
        std::vector<double> figures;
        // Figures are all windows of channel 0, then of channel 1 if present: 24 per channel, with
        // no spectrum.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int start = 0; start < audio.getNumSamples(); start += window)
                figures.push_back (audio.getRMSLevel (ch, start, window));
        return figures;
    }

    // The Clean filter model is used only in blocks 8 and 9. The filter type is HP24 for blocks 12
    // to 15 and BP24 from block 16, so filter settings change between blocks while notes sound.
    void chordSettings (int block, SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Saw;
        s.unisonCount = 3;
        s.unisonSpread = 0.4f;
        s.filterCutoff = 1500.0f;
        s.filterResonance = 0.6f;
        s.filterDrive = 0.4f;
        s.filterEnvAmount = 0.5f;
        s.lfo1Depth = 0.4f;
        s.lfo1Rate = 2.0f;
        s.ampEnvelope = { 0.005f, 0.1f, 0.7f, 0.1f };
        if (block == 8 || block == 9)
            s.filterModel = FilterModel::Clean;
        if (block >= 12)
            s.filterType = block >= 16 ? FilterType::BP24 : FilterType::HP24;
    }

    // The block is ignored: legato glide settings stay constant for the whole render.
    void legatoSettings (int, SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Saw;
        s.glideMode = GlideMode::Legato;
        s.glideTime = 0.05f;
        s.filterCutoff = 1200.0f;
        s.filterResonance = 0.7f;
        s.ampEnvelope = { 0.005f, 0.1f, 0.7f, 0.1f };
    }

    const std::vector<ChordCase>& chordCases()
    {
        // ChordWithChanges starts five notes in block 0 and three in block 2, eight in all, one
        // for each voice. Two are released in block 5 and a new note arrives in block 6. Note 48
        // is released in block 9, and all notes are released in block 14.
        static const std::vector<ChordCase> table {
            { "ChordWithChanges", 2, false, chordSettings, {
                { 0, 100, 48, 0.8f }, { 0, 100, 52, 0.7f }, { 0, 100, 55, 0.9f }, { 0, 100, 59, 0.6f }, { 0, 100, 62, 0.75f },
                { 2, 333, 64, 0.8f }, { 2, 333, 67, 0.8f }, { 2, 333, 71, 0.8f }, { 5, 500, 52, 0.0f }, { 5, 500, 59, 0.0f },
                { 6, 10, 50, 0.85f }, { 9, 700, 48, 0.0f }, { 14, 200, -1, 0.0f } }, {
                0.162926093, 0.254805744, 0.29257834, 0.291713446, 0.266144902, 0.221183091, 0.212276965, 0.213908643,
                0.921404481, 1.04299319, 0.187371001, 0.176138431, 0.0188269727, 0.018685814, 0.0166899115, 0.0153790386,
                0.0235982817, 0.0146825025, 0.0129268598, 0.00936542451, 0.0050846939, 0.00224715378, 0.000518161396, 0,
                0.234701961, 0.199114755, 0.288941264, 0.29060933, 0.233381659, 0.209360287, 0.262760311, 0.246975169,
                0.915459216, 1.14536369, 0.171668038, 0.18667917, 0.0183494054, 0.0177992918, 0.0169074088, 0.0153692337,
                0.0228200257, 0.0161575302, 0.0128288418, 0.00857021939, 0.00526637351, 0.00223313365, 0.000396607444, 0,
            } },
            { "MonoLegatoGlide", 1, true, legatoSettings, {
                { 0, 0, 48, 0.8f }, { 3, 517, 55, 0.9f }, { 6, 17, 60, 0.7f }, { 8, 900, 60, 0.0f }, { 10, 300, 55, 0.0f },
                { 12, 50, 48, 0.0f } }, {
                0.118655115, 0.123166621, 0.123492517, 0.105460495, 0.0754025802, 0.0978370681, 0.065804176, 0.077372618,
                0.0788661018, 0.0594065823, 0.0576174594, 0.0671622455, 0.0716574267, 0.0566707775, 0.045990359, 0.0365881622,
                0.026025936, 0.0140127148, 0.00936443731, 0.00373390992, 0.000290349912, 0, 0, 0,
            } },
        };
        return table;
    }
}

// The parameter is an index into chordCases(); both chord tests share it.
class SynthChordRegression : public ::testing::TestWithParam<size_t> {};

TEST_P (SynthChordRegression, RendersAsBefore)
{
    const auto& c = chordCases()[GetParam()];
    const auto figures = measureChord (c);
    // As with single voices, a wrong count stops the case and prints the measured figures.
    ASSERT_EQ (figures.size(), c.figures.size()) << c.name << " measured " << asSource (figures);
    bool same = true;
    for (size_t i = 0; i < figures.size(); ++i)
    {
        const auto allowed = absoluteTolerance + relativeTolerance * std::abs (c.figures[i]);
        EXPECT_NEAR (figures[i], c.figures[i], allowed) << c.name << ", figure " << i;
        same = same && std::abs (figures[i] - c.figures[i]) <= allowed;
    }
    EXPECT_TRUE (same) << c.name << " measured " << asSource (figures);
}

INSTANTIATE_TEST_SUITE_P (Chords, SynthChordRegression, ::testing::Range ((size_t) 0, chordCases().size()),
                          [] (const ::testing::TestParamInfo<size_t>& param) { return std::string (chordCases()[param.param].name); });

// Voices that start, stop, glide and change filter inside the synthesiser's blocks sound exactly the same
// when all are filtered in one pass as when each renders alone.
TEST_P (SynthChordRegression, OnePassForAllVoicesRendersAsVoiceByVoice)
{
    const auto& c = chordCases()[GetParam()];
    // Both renders share seeds, settings and events; only how the voices are worked through
    // differs.
    const auto together = renderChord<VeskSynthesiser> (c);
    const auto alone = renderChord<VoiceByVoiceSynthesiser> (c);
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < together.getNumSamples(); ++i)
            ASSERT_EQ (together.getSample (ch, i), alone.getSample (ch, i)) << c.name << ", channel " << ch << ", sample " << i;
}
