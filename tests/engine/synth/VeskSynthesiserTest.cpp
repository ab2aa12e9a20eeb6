/*
 * Drives a VeskSynthesiser that has eight counting voices through scripted note presses, releases
 * and play-mode switches. After the steps, it checks two things. The first is which pitches the
 * held voices sound, found by rendering each voice alone and timing its zero crossings. The second
 * is whether the final step started a new envelope. The parameterised cases cover poly, mono,
 * legato and combined modes. A separate test checks which velocity a mono restart uses.
 */
#include "engine/synth/SynthSound.h"
#include "engine/synth/SynthVoice.h"
#include "engine/synth/VeskSynthesiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int numVoices = 8;
    constexpr float defaultVelocity = 0.8f;

    // A real synth voice that also counts its note starts, so a test sees whether an envelope restarted.
    class CountingVoice : public SynthVoice
    {
    public:
        void startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound* sound, int pitchWheel) override
        {
            // The count rises before the base call, so every start is seen.
            ++starts;
            lastStartVelocity = noteVelocity;
            SynthVoice::startNote (midiNoteNumber, noteVelocity, sound, pitchWheel);
        }

        int starts = 0;
        float lastStartVelocity = 0.0f;
    };

    enum class Play { Poly, Mono, Legato, MonoAndLegato };

    struct Step
    {
        // The note field is used only by Press and Release, the play field only by SwitchTo, and
        // the velocity field only by Press.
        enum class Kind { Press, Release, SwitchTo, AllNotesOff, VoicesDieAway } kind;
        int note = 0;
        Play play = Play::Poly;
        float velocity = defaultVelocity;
    };

    // Play::Poly here only fills the field; a Press never reads it.
    Step press (int note, float velocity = defaultVelocity) { return { Step::Kind::Press, note, Play::Poly, velocity }; }
    Step release (int note) { return { Step::Kind::Release, note }; }
    Step switchTo (Play play) { return { Step::Kind::SwitchTo, 0, play }; }
    Step allNotesOff() { return { Step::Kind::AllNotesOff }; }
    Step voicesDieAway() { return { Step::Kind::VoicesDieAway }; }

    // Frequency of the rendered signal from its rising zero crossings, interpolated between samples.
    double measuredFrequency (const juce::AudioBuffer<float>& audio, int fromSample)
    {
        const auto* x = audio.getReadPointer (0);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = fromSample + 1; i < audio.getNumSamples(); ++i)
        {
            if (! (x[i - 1] < 0.0f && x[i] >= 0.0f))
                continue;
            // Linear interpolation to the zero point. For example, x[i-1] = -0.2 and x[i] = 0.6
            // give t = (i-1) + 0.2/0.8 = (i-1) + 0.25.
            const auto t = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
        // N crossings span N-1 periods. For example, 5 crossings spread over 400 samples give 4 *
        // 44100 / 400 = 441 Hz. With fewer than two crossings the result is 0.
        return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
    }

    int nearestNote (double frequency)
    {
        // Maps equal temperament onto MIDI numbers with A4 = 440 Hz as note 69. For example, 261.6
        // Hz gives 69 + 12 * log2(0.5946) ≈ 69 - 9.0 = 60.
        return (int) std::lround (69.0 + 12.0 * std::log2 (frequency / 440.0));
    }

    class SynthUnderTest
    {
    public:
        SynthUnderTest()
        {
            synth.setCurrentPlaybackSampleRate (sampleRate);
            for (int i = 0; i < numVoices; ++i)
            {
                auto* voice = new CountingVoice();
                synth.addVoice (voice);
                // Each voice is prepared for two channels at the shared sample rate and block
                // size.
                voice->prepare (sampleRate, blockSize, 2);
                voices.push_back (voice);
            }
            synth.addSound (new SynthSound());
        }

        void playAs (Play play)
        {
            // MonoAndLegato sets both flags, which lets a case check which behaviour wins when
            // both are on.
            synth.monoMode = play == Play::Mono || play == Play::MonoAndLegato;
            synth.legatoMode = play == Play::Legato || play == Play::MonoAndLegato;
        }

        void apply (const Step& step)
        {
            switch (step.kind)
            {
                case Step::Kind::Press:         synth.noteOn (1, step.note, step.velocity); break;
                // A release allows tail-off, so the released voice may stay active, but it no
                // longer has its key down.
                case Step::Kind::Release:       synth.noteOff (1, step.note, 0.0f, true); break;
                case Step::Kind::SwitchTo:      playAs (step.play); break;
                case Step::Kind::AllNotesOff:   synth.allNotesOff (0, true); break;
                // Cuts every active voice at once without going through the synthesiser. The
                // voices fall silent while the synthesiser's own record of pressed keys is left
                // untouched.
                case Step::Kind::VoicesDieAway:
                    for (auto* voice : voices)
                        if (voice->isVoiceActive())
                            voice->stopNote (0.0f, false);
                    break;
            }
        }

        int totalStarts() const
        {
            // Sums starts across all voices, since the test cannot know which voice the
            // synthesiser picked.
            int total = 0;
            for (const auto* voice : voices)
                total += voice->starts;
            return total;
        }

        // The notes that held voices sound, each voice rendered on its own and measured.
        std::vector<int> soundingNotes()
        {
            std::vector<int> notes;
            for (auto* voice : voices)
            {
                // Only voices that are both active and key-down count as sounding, so voices that
                // are merely tailing off after a release are left out.
                if (! voice->isVoiceActive() || ! voice->isKeyDown())
                    continue;
                // 16 blocks give 8192 samples, rendered in blockSize chunks as a host would render
                // them.
                juce::AudioBuffer<float> audio (2, 16 * blockSize);
                audio.clear();
                for (int start = 0; start < audio.getNumSamples(); start += blockSize)
                    voice->renderNextBlock (audio, start, blockSize);
                // Measurement begins at sample 2048, after four blocks, so the opening of the note
                // stays out of the count. Rendering here advances the voice's state, so this
                // belongs at the end of a test.
                notes.push_back (nearestNote (measuredFrequency (audio, 4 * blockSize)));
            }
            std::sort (notes.begin(), notes.end());
            return notes;
        }

        VeskSynthesiser synth;
        std::vector<CountingVoice*> voices;
    };

    struct HeldNoteCase
    {
        const char* name;
        Play play;
        std::vector<Step> steps;
        std::vector<int> expectedSoundingNotes;
        bool lastStepStartsAnEnvelope;
    };

    // Makes gtest print a case by its name rather than by its raw bytes.
    void PrintTo (const HeldNoteCase& c, std::ostream* os) { *os << c.name; }

    class HeldNoteStack : public ::testing::TestWithParam<HeldNoteCase> {};
}

TEST_P (HeldNoteStack, SoundsTheExpectedNotesAndRestartsEnvelopesOnlyWhereDue)
{
    const auto& c = GetParam();
    SynthUnderTest s;
    s.playAs (c.play);

    // Every step but the last is applied first, so that the start count taken next covers only
    // what the final step does.
    for (size_t i = 0; i + 1 < c.steps.size(); ++i)
        s.apply (c.steps[i]);
    const auto startsBefore = s.totalStarts();
    s.apply (c.steps.back());

    EXPECT_EQ (s.soundingNotes(), c.expectedSoundingNotes);
    // Compares a yes/no question: did the final step start at least one note, across any voice.
    EXPECT_EQ (s.totalStarts() > startsBefore, c.lastStepStartsAnEnvelope);
}

// The lambda at the end uses each case's name as the test name, so the names must be unique and
// valid identifiers.
INSTANTIATE_TEST_SUITE_P (
    PlayModes, HeldNoteStack,
    ::testing::Values (
        HeldNoteCase { "PolyChord", Play::Poly, { press (60), press (64) }, { 60, 64 }, true },
        HeldNoteCase { "PolyReleaseOneOfChord", Play::Poly, { press (60), press (64), release (64) }, { 60 }, false },
        HeldNoteCase { "PolyEmptiesStackBeforeMono",
                       Play::Mono, { press (60), switchTo (Play::Poly), press (64), switchTo (Play::Mono), press (67), release (67) },
                       {}, false },
        HeldNoteCase { "MonoNewNoteReplaces", Play::Mono, { press (60), press (64) }, { 64 }, true },
        HeldNoteCase { "MonoReleaseTopRestartsPrevious", Play::Mono, { press (60), press (64), release (64) }, { 60 }, true },
        HeldNoteCase { "MonoReleaseLowerOnlyForgetsIt", Play::Mono, { press (60), press (64), release (60) }, { 64 }, false },
        HeldNoteCase { "MonoReleaseAll", Play::Mono, { press (60), press (64), release (60), release (64) }, {}, false },
        HeldNoteCase { "MonoSameNoteTwiceHeldOnce", Play::Mono, { press (60), press (60), release (60) }, {}, false },
        HeldNoteCase { "MonoWalksBackDownTheStack",
                       Play::Mono, { press (60), press (64), press (67), release (67), release (64) }, { 60 }, true },
        HeldNoteCase { "MonoAllNotesOffForgetsStack",
                       Play::Mono, { press (60), press (64), allNotesOff(), press (67), release (67) }, {}, false },
        HeldNoteCase { "LegatoFirstNoteStarts", Play::Legato, { press (60) }, { 60 }, true },
        HeldNoteCase { "LegatoGlidesWithoutAttack", Play::Legato, { press (60), press (62) }, { 62 }, false },
        HeldNoteCase { "LegatoReleaseTopGlidesBack", Play::Legato, { press (60), press (62), release (62) }, { 60 }, false },
        HeldNoteCase { "LegatoReleaseLowerKeepsTop", Play::Legato, { press (60), press (62), release (60) }, { 62 }, false },
        HeldNoteCase { "LegatoReleaseAll", Play::Legato, { press (60), press (62), release (62), release (60) }, {}, false },
        HeldNoteCase { "LegatoStartsAfterVoiceDiedAway",
                       Play::Legato, { press (60), voicesDieAway(), press (64) }, { 64 }, true },
        HeldNoteCase { "LegatoWinsOverMono", Play::MonoAndLegato, { press (60), press (62) }, { 62 }, false },
        HeldNoteCase { "LegatoAllNotesOffForgetsStack",
                       Play::Legato, { press (60), press (64), allNotesOff(), press (67), release (67) }, {}, false }),
    [] (const ::testing::TestParamInfo<HeldNoteCase>& param) { return std::string (param.param.name); });

TEST (VeskSynthesiserTest, MonoRestartUsesTheLatestVelocity)
{
    SynthUnderTest s;
    s.playAs (Play::Mono);
    // Note 60 is pressed softly and note 64 hard. Releasing 64 brings 60 back, and its restart
    // should carry 0.9, not its own 0.3.
    s.apply (press (60, 0.3f));
    s.apply (press (64, 0.9f));
    s.apply (release (64));

    // Ordering by isKeyDown makes max_element return the first voice whose key is down. If no key
    // is down it returns the first voice, which the assertion below then catches.
    const auto restarted = std::max_element (s.voices.begin(), s.voices.end(),
                                             [] (auto* a, auto* b) { return a->isKeyDown() < b->isKeyDown(); });
    ASSERT_TRUE ((*restarted)->isKeyDown());
    EXPECT_FLOAT_EQ ((*restarted)->lastStartVelocity, 0.9f);
}
