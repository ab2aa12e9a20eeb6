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
    constexpr int heldBlocks = 16, releaseBlocks = 8, window = VoiceRig::blockSize;
    constexpr int spectrumStart = 8 * window, spectrumLength = 8 * window;
    // Rounding differences and the fast shaping functions stay near 1e-6; a changed computation does not.
    constexpr double relativeTolerance = 2.0e-5, absoluteTolerance = 1.0e-7;

    struct RegressionCase
    {
        const char* name;
        std::function<void (SynthVoiceSettings&)> patch;
        int note;
        float velocity;
        int channels;
        // RMS per window for each channel in turn, then the left channel's amplitude at the first three
        // harmonics of the note while it is held.
        std::vector<double> figures;
    };

    std::vector<double> measure (const RegressionCase& c)
    {
        VoiceRig rig (c.channels);
        c.patch (rig.voice->settings);
        rig.noteOn (c.note, c.velocity);
        auto held = rig.render (heldBlocks * window);
        rig.noteOff (c.note);
        const auto released = rig.render (releaseBlocks * window);

        juce::AudioBuffer<float> audio (c.channels, (heldBlocks + releaseBlocks) * window);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            audio.copyFrom (ch, 0, held, ch, 0, held.getNumSamples());
            audio.copyFrom (ch, held.getNumSamples(), released, ch, 0, released.getNumSamples());
        }

        std::vector<double> figures;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int start = 0; start < audio.getNumSamples(); start += window)
                figures.push_back (audio.getRMSLevel (ch, start, window));
        const auto f0 = 440.0 * std::exp2 ((c.note - 69) / 12.0);
        for (int k = 1; k <= 3; ++k)
            figures.push_back (amplitudeAt (audio.getReadPointer (0, spectrumStart), spectrumLength, k * f0, VoiceRig::sampleRate));
        return figures;
    }

    std::string asSource (const std::vector<double>& figures)
    {
        std::ostringstream out;
        out.precision (9);
        out << "{ ";
        for (auto f : figures)
            out << f << ", ";
        out << "}";
        return out.str();
    }

    void saw (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Saw;
        s.unisonCount = 7;
        s.unisonSpread = 0.5f;
    }

    void organ (SynthVoiceSettings& s)
    {
        s.oscWaveform = s.osc2Waveform = OscWaveform::Organ;
        s.unisonCount = 7;
        s.unisonSpread = 0.5f;
        s.oscMix = 0.5f;
    }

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

    const std::vector<RegressionCase>& cases()
    {
        static const std::vector<RegressionCase> table {
            { "Default", [] (SynthVoiceSettings&) {}, 48, 0.8f, 2, {
                0.0828631297, 0.181868047, 0.173893169, 0.16742374, 0.160954162, 0.154531106, 0.14816606, 0.14186576,
                0.135637984, 0.129917711, 0.128677696, 0.128572181, 0.12844567, 0.128296882, 0.128135055, 0.127966389,
                0.123556755, 0.115752578, 0.108190402, 0.100870371, 0.0937906131, 0.0869438574, 0.0803210959, 0.0739122704,
                0.0828631297, 0.181868047, 0.173893169, 0.16742374, 0.160954162, 0.154531106, 0.14816606, 0.14186576,
                0.135637984, 0.129917711, 0.128677696, 0.128572181, 0.12844567, 0.128296882, 0.128135055, 0.127966389,
                0.123556755, 0.115752578, 0.108190402, 0.100870371, 0.0937906131, 0.0869438574, 0.0803210959, 0.0739122704,
                0.181323205, 8.72462381e-06, 0.00567030825,
            } },
            { "SawUnison7", saw, 52, 0.6f, 2, {
                0.0638923049, 0.115799285, 0.114726752, 0.115339667, 0.112946413, 0.104935892, 0.0969901159, 0.0867554694,
                0.0753852054, 0.0697510466, 0.0684597641, 0.0648256317, 0.0604737811, 0.0555451289, 0.0534657985, 0.0466706827,
                0.0503220446, 0.048691649, 0.0419461541, 0.0394088216, 0.036492344, 0.0369535834, 0.0364040174, 0.0357617065,
                0.0654893219, 0.132343411, 0.130671531, 0.130377606, 0.128795117, 0.125191629, 0.11974173, 0.112723261,
                0.10640654, 0.10242255, 0.105447367, 0.105477102, 0.104586318, 0.101029858, 0.0996280387, 0.0985759795,
                0.0951466039, 0.0875502378, 0.0792404339, 0.0710871965, 0.0640830398, 0.0589240603, 0.0527641959, 0.0503925085,
                0.0606480298, 0.0255220374, 0.0169872695,
            } },
            { "WavetableUnison7", [] (SynthVoiceSettings& s) { saw (s); s.oscWaveform = OscWaveform::Wavetable; s.wtPosition = 0.4f; }, 55, 0.8f, 2, {
                0.103943557, 0.209140629, 0.207248837, 0.198495001, 0.192685008, 0.166093633, 0.163703546, 0.137736589,
                0.129852802, 0.107326284, 0.0979406163, 0.0858467519, 0.0737223923, 0.0707658231, 0.0622079074, 0.0625082552,
                0.0622756146, 0.0640853867, 0.065517202, 0.0666991174, 0.0623542108, 0.0606844015, 0.0492676087, 0.0442575999,
                0.119645007, 0.264930934, 0.253082842, 0.251172543, 0.248249128, 0.228549048, 0.23194854, 0.21032618,
                0.207885966, 0.193302035, 0.189468175, 0.193987817, 0.181118846, 0.188614085, 0.177341029, 0.178401887,
                0.166547671, 0.151332989, 0.141815886, 0.122684427, 0.113051213, 0.0981450602, 0.0845939368, 0.0699339285,
                0.106992978, 0.0132137582, 0.00627827702,
            } },
            { "OrganBothUnison7", organ, 57, 0.8f, 2, {
                0.0565003753, 0.0941826105, 0.0967589319, 0.0889259204, 0.0871706307, 0.0819036141, 0.0767977834, 0.0734741092,
                0.0671698302, 0.0654741153, 0.0617640354, 0.0623396859, 0.062350478, 0.0620063953, 0.0661644936, 0.0616001487,
                0.0650400147, 0.0569852665, 0.0581636168, 0.0531216115, 0.0488325395, 0.0480584949, 0.0416810028, 0.0411834829,
                0.0556458011, 0.0908003151, 0.099224627, 0.088148281, 0.0918183997, 0.0853709728, 0.0796130821, 0.0798201263,
                0.0706594735, 0.0735448599, 0.06338007, 0.070566304, 0.0633317754, 0.0680362955, 0.0662792325, 0.063359715,
                0.0644634813, 0.0548816212, 0.0571541786, 0.050778266, 0.0471154191, 0.0439147279, 0.0397170782, 0.0368623175,
                0.0107553034, 0.0141584651, 0.00246242637,
            } },
            { "OrganMono", [] (SynthVoiceSettings& s) { organ (s); s.unisonCount = 3; }, 60, 0.7f, 1, {
                0.0297901537, 0.0600150265, 0.0569319427, 0.0555345453, 0.0527151823, 0.0502061062, 0.0492135026, 0.048064746,
                0.0447562523, 0.0427545868, 0.0437386371, 0.0455404595, 0.0461951569, 0.0482214466, 0.0508992225, 0.0528759658,
                0.0507512614, 0.0477299541, 0.044696521, 0.041402515, 0.0370250978, 0.0336795226, 0.0303978678, 0.0271852892,
                0.0379003362, 0.00638613587, 0.00492420825,
            } },
            { "StiffString", [] (SynthVoiceSettings& s) { s.oscWaveform = OscWaveform::String; s.stringDispersion = 0.5f; }, 50, 0.9f, 2, {
                0.0413828455, 0.0681496114, 0.0434398465, 0.047525458, 0.0398119688, 0.026126923, 0.0297715943, 0.026513895,
                0.0206014123, 0.0180962589, 0.0197825935, 0.0185627732, 0.0128839109, 0.0168426391, 0.0157267265, 0.0118290363,
                0.0137426155, 0.0129434727, 0.0104664359, 0.00861957669, 0.00947547052, 0.00834465865, 0.00577144232, 0.00674812868,
                0.0383226573, 0.0674907193, 0.0440084115, 0.0560330674, 0.0485406965, 0.0362740755, 0.0391531587, 0.0388269611,
                0.0336016417, 0.0248451512, 0.0312281679, 0.0303506516, 0.0216651764, 0.027442174, 0.0272510517, 0.0235629845,
                0.0208606087, 0.0225675106, 0.0200367849, 0.0136041259, 0.0169890411, 0.0150964614, 0.0108034285, 0.0116238119,
                0.00354192595, 0.00398502785, 0.00237949975,
            } },
            { "Resynth64", [] (SynthVoiceSettings& s) { s.oscWaveform = OscWaveform::Resynth; s.harmonicBank = &shared_fixtures::sixtyFourHarmonics(); }, 62, 0.8f, 2, {
                0.0660800636, 0.130868673, 0.129271016, 0.114764854, 0.121681981, 0.10700167, 0.107410334, 0.103910431,
                0.0935356319, 0.0985264182, 0.0886183158, 0.0946649462, 0.0930788517, 0.0894486532, 0.0973477364, 0.0882091671,
                0.0929336548, 0.083313942, 0.0768947527, 0.0767529756, 0.0648575574, 0.0659888163, 0.0569397025, 0.0529639088,
                0.0660800636, 0.130868673, 0.129271016, 0.114764854, 0.121681981, 0.10700167, 0.107410334, 0.103910431,
                0.0935356319, 0.0985264182, 0.0886183158, 0.0946649462, 0.0930788517, 0.0894486532, 0.0973477364, 0.0882091671,
                0.0929336548, 0.083313942, 0.0768947527, 0.0767529756, 0.0648575574, 0.0659888163, 0.0569397025, 0.0529639088,
                0.105025466, 0.0502553992, 0.033265067,
            } },
            { "DrumHat", [] (SynthVoiceSettings& s) { s.drumKit = DrumKitStyle::Rock; }, 42, 0.9f, 2, {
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
              }, 45, 0.9f, 2, {
                0.0702128708, 0.11376749, 0.120122306, 0.120309003, 0.103644826, 0.0989870802, 0.104588471, 0.101499356,
                0.0852674097, 0.0891159922, 0.0969705805, 0.0890295953, 0.0829877555, 0.0918845609, 0.0971184, 0.0852735266,
                0.0842700228, 0.0860059932, 0.0807679892, 0.0658269376, 0.0675785989, 0.0685106218, 0.0559142344, 0.0500106327,
                0.0702128708, 0.11376749, 0.120122306, 0.120309003, 0.103644826, 0.0989870802, 0.104588471, 0.101499356,
                0.0852674097, 0.0891159922, 0.0969705805, 0.0890295953, 0.0829877555, 0.0918845609, 0.0971184, 0.0852735266,
                0.0842700228, 0.0860059932, 0.0807679892, 0.0658269376, 0.0675785989, 0.0685106218, 0.0559142344, 0.0500106327,
                0.109975676, 0.0294940386, 0.028876939,
            } },
            { "EverythingOn", everything, 53, 0.9f, 2, {
                0.017292738, 0.0309835896, 0.0273939557, 0.0265274905, 0.0243000742, 0.0219507162, 0.0176523775, 0.0186910722,
                0.0157648977, 0.0140264714, 0.0154266646, 0.0174991097, 0.0157956276, 0.0191371609, 0.0245852191, 0.0204063244,
                0.021085415, 0.0219002347, 0.0158450548, 0.014623994, 0.0203377865, 0.0262197852, 0.0273358859, 0.022946978,
                0.0271889735, 0.0418444276, 0.0314116888, 0.0278062429, 0.0224814061, 0.0197099764, 0.0162840821, 0.0202469919,
                0.015410996, 0.0156109324, 0.0166160855, 0.016932385, 0.0160109773, 0.017971132, 0.0198823381, 0.0182234943,
                0.0193579607, 0.0192047358, 0.0206632614, 0.0250103399, 0.0304030944, 0.0311783124, 0.027154658, 0.0224943757,
                4.88248239e-05, 0.000588286895, 0.000899167358,
            } },
            { "TremoloAndNoises", tremoloAndNoises, 64, 0.7f, 2, {
                0.0684339404, 0.138148487, 0.132814452, 0.11243739, 0.0994156227, 0.0915966704, 0.104537621, 0.0883178264,
                0.0769401789, 0.0649007484, 0.0645152777, 0.058533594, 0.0653162971, 0.102882393, 0.105393261, 0.091424942,
                0.0847993344, 0.0703127906, 0.0695862919, 0.08092843, 0.0738516152, 0.0563733838, 0.0448144563, 0.0400084257,
                0.0684339404, 0.138148487, 0.132814452, 0.11243739, 0.0994156227, 0.0915966704, 0.104537621, 0.0883178264,
                0.0769401789, 0.0649007484, 0.0645152777, 0.058533594, 0.0653162971, 0.102882393, 0.105393261, 0.091424942,
                0.0847993344, 0.0703127906, 0.0695862919, 0.08092843, 0.0738516152, 0.0563733838, 0.0448144563, 0.0400084257,
                0.0772265969, 0.000448635236, 0.00854631396,
            } },
            { "TremoloString", [] (SynthVoiceSettings& s) { tremoloAndNoises (s); s.oscWaveform = OscWaveform::String; }, 59, 0.8f, 2, {
                0.0762362853, 0.0919376314, 0.0839223415, 0.0964183137, 0.0678359568, 0.0741670132, 0.0656148493, 0.0624787733,
                0.072744824, 0.0515944622, 0.065980874, 0.0609808043, 0.0612498708, 0.0637427047, 0.0615560599, 0.0530400202,
                0.0756033435, 0.057916902, 0.0607682206, 0.0536806583, 0.0432140268, 0.0447093137, 0.0371174105, 0.0322733857,
                0.077212818, 0.0960109085, 0.0833552182, 0.095436044, 0.0686841235, 0.0722965151, 0.0644533858, 0.0569760539,
                0.0681612566, 0.0499172993, 0.066803582, 0.0585848615, 0.0591438673, 0.062866047, 0.0599362813, 0.0510675572,
                0.0755958334, 0.0586943403, 0.0606596321, 0.0558819212, 0.0475209914, 0.0475543179, 0.0372801907, 0.0311080422,
                0.0197347866, 0.0170125659, 0.00486111658,
            } },
        };
        return table;
    }

    class SynthVoiceRegression : public ::testing::TestWithParam<size_t> {};
}

TEST_P (SynthVoiceRegression, RendersAsBefore)
{
    const auto& c = cases()[GetParam()];
    const auto figures = measure (c);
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

INSTANTIATE_TEST_SUITE_P (Patches, SynthVoiceRegression, ::testing::Range ((size_t) 0, cases().size()),
                          [] (const ::testing::TestParamInfo<size_t>& param) { return std::string (cases()[param.param].name); });
