/*
 * Adds sympathetic resonance to a block. The block's mid signal excites a bank of feedback comb
 * "strings", tuned to consecutive semitones from lowestNote, and four coupled board delay lines;
 * both are added back, scaled by amount. prepare must run before process, because it sizes the
 * buffers that ringStrings and ringBoard index and sets each line's length. reset then zeroes
 * buffers, positions and loop states. ringStrings returns one mono sum for both sides. ringBoard
 * returns four line reads, which process splits between left and right.
 */
#include "engine/SympatheticStrings.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    // These are board delays in milliseconds; at 48 kHz the first is round(465.6) = 466 samples.
    constexpr std::array<double, SympatheticStrings::numBoardLines> boardTimesMs { 9.7, 13.1, 17.3, 23.9 };
    constexpr float stringDamping = 0.52f;
    constexpr float stringFeedback = 0.965f;
    constexpr float boardSmoothing = 0.34f;
    constexpr float boardFeedback = 0.8f;
    // Loud input must not blow up the undamped loops.
    constexpr float loopLimit = 3.0f;
    // At or below this amount, process returns at once and leaves the lines untouched, so their
    // contents stay frozen until the amount rises again.
    constexpr float silentAmount = 0.0001f;
    constexpr float stringMix = 0.4f / 6.0f;
    constexpr float boardMix = 0.18f;

    int stringLength (double sampleRate, int index)
    {
        // The frequency comes from the MIDI number; at 48 kHz note 69 gives 48000 / 440 = 109.09,
        // rounded to 109 samples. Every length is clamped to [2, capacity - 1], so a position
        // never reaches the end of the buffer.
        const auto hz = 440.0 * std::pow (2.0, (index + SympatheticStrings::lowestNote - 69) / 12.0);
        return juce::jlimit (2, SympatheticStrings::stringCapacity - 1, (int) std::lround (sampleRate / hz));
    }
}

void SympatheticStrings::prepare (double sampleRate)
{
    for (size_t i = 0; i < strings.size(); ++i)
    {
        strings[i].length = stringLength (sampleRate, (int) i);
        strings[i].buffer.assign ((size_t) stringCapacity, 0.0f);
    }
    for (size_t j = 0; j < boardLines.size(); ++j)
    {
        boardLines[j].length = juce::jlimit (2, boardCapacity - 1,
                                             (int) std::lround (boardTimesMs[j] * sampleRate / 1000.0));
        boardLines[j].buffer.assign ((size_t) boardCapacity, 0.0f);
    }
    // The buffers are already zero at this point; reset also zeroes every position and loop state,
    // so no line starts partway through its period.
    reset();
}

void SympatheticStrings::reset()
{
    const auto clear = [] (Line& line)
    {
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        line.position = 0;
        line.state = 0.0f;
    };
    for (auto& string : strings)
        clear (string);
    for (auto& line : boardLines)
        clear (line);
}

float SympatheticStrings::ringStrings (float excitation) noexcept
{
    float sum = 0.0f;
    for (auto& string : strings)
    {
        auto& slot = string.buffer[(size_t) string.position];
        const auto y = slot;
        // A one-pole lowpass inside the loop dulls the highs on each pass; with feedback below 1
        // the ring decays.
        string.state += (y - string.state) * stringDamping;
        slot = juce::jlimit (-loopLimit, loopLimit, stringFeedback * string.state + excitation);
        if (++string.position >= string.length)
            string.position = 0;
        // The sum is built from values read before they are overwritten, so a string answers its
        // excitation one period later.
        sum += y;
    }
    return sum;
}

void SympatheticStrings::ringBoard (float excitation, float reads[numBoardLines]) noexcept
{
    float half = 0.0f;
    for (size_t j = 0; j < boardLines.size(); ++j)
    {
        // All four lines are read before any is written, so the mixing below sees the same sample
        // from each.
        reads[j] = boardLines[j].buffer[(size_t) boardLines[j].position];
        half += reads[j];
    }
    // Subtracting half the sum from each read mixes the lines without adding energy; for example,
    // reads {1,0,0,0} become {0.5,-0.5,-0.5,-0.5}.
    half *= 0.5f;

    for (size_t j = 0; j < boardLines.size(); ++j)
    {
        auto& line = boardLines[j];
        line.state = juce::jlimit (-loopLimit, loopLimit,
                                   line.state + boardSmoothing * (boardFeedback * (reads[j] - half) + excitation - line.state));
        line.buffer[(size_t) line.position] = line.state;
        if (++line.position >= line.length)
            line.position = 0;
    }
}

void SympatheticStrings::process (float* left, float* right, int numSamples)
{
    const auto a = amount;
    if (a <= silentAmount)
        return;

    for (int t = 0; t < numSamples; ++t)
    {
        // With a null right channel the input is mono and left is used twice; otherwise the
        // excitation is the average of the two channels.
        const auto excitation = 0.5f * (left[t] + (right != nullptr ? right[t] : left[t]));
        const auto ringing = stringMix * a * ringStrings (excitation);
        float board[numBoardLines];
        ringBoard (excitation, board);

        left[t] += ringing + boardMix * a * (board[2] + board[0]);
        if (right != nullptr)
            right[t] += ringing + boardMix * a * (board[3] + board[1]);
    }
}
