/*
 * Adds the ringing of 24 tuned feedback delay loops and a four-line board network to the signal,
 * scaled by the amount. Each block is cut into pieces of at most 256 samples. In each piece the
 * channels are averaged into an excitation, and every string loop adds its delayed output into one
 * shared sum. The board loops then produce a left and a right tap, and both are mixed onto the
 * untouched input. prepare must run first, because it sizes the buffers that the loops index into.
 */
#include "engine/effects/SympatheticStrings.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr std::array<double, SympatheticStrings::numBoardLines> boardTimesMs { 9.7, 13.1, 17.3, 23.9 };
    constexpr float stringDamping = 0.52f;
    constexpr float stringFeedback = 0.965f;
    constexpr float boardSmoothing = 0.34f;
    constexpr float boardFeedback = 0.8f;
    // Loud input must not blow up the undamped loops.
    constexpr float loopLimit = 3.0f;
    constexpr float silentAmount = 0.0001f;
    constexpr float stringMix = 0.4f / 6.0f;
    constexpr float boardMix = 0.18f;

    // Loop length in samples for a string index, one semitone per index upward from MIDI note 36.
    // Index 0 is about 65.41 Hz, so at 48 kHz 48000 / 65.41 rounds to 734 samples; the result is
    // held to 2..2399 so it fits the buffer.
    int stringLength (double sampleRate, int index)
    {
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
        // 9.7 ms at 48 kHz is 465.6 samples, rounded to 466.
        boardLines[j].length = juce::jlimit (2, boardCapacity - 1,
                                             (int) std::lround (boardTimesMs[j] * sampleRate / 1000.0));
        boardLines[j].buffer.assign ((size_t) boardCapacity, 0.0f);
    }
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

// The strings do not feed each other, so a few at a time run over the whole piece, in stretches that
// end where one of their loops wraps. A lone string's damping filter is a chain of dependent steps;
// several side by side keep the processor busy. Their outputs are summed in string order, exactly as
// when all strings advance together sample by sample.
void SympatheticStrings::ringStrings (Line* group, int numSamples) noexcept
{
    float* slots[stringsPerGroup];
    float states[stringsPerGroup];
    for (int k = 0; k < stringsPerGroup; ++k)
        states[k] = group[k].state;

    for (int t = 0; t < numSamples;)
    {
        // A stretch stops at the first wrap among the group's eight loops, so within it each
        // loop's samples lie contiguously from its position. With 100 samples left and loops 30
        // and 500 short of their ends, the stretch is 30.
        auto stretch = numSamples - t;
        for (int k = 0; k < stringsPerGroup; ++k)
        {
            stretch = std::min (stretch, group[k].length - group[k].position);
            slots[k] = group[k].buffer.data() + group[k].position;
        }
        const auto* const input = excitation.data() + t;
        auto* const sum = ringing.data() + t;
        for (int i = 0; i < stretch; ++i)
        {
            auto total = sum[i];
            for (int k = 0; k < stringsPerGroup; ++k)
            {
                // The sample read was written one loop length ago. It is replaced by its one-pole
                // lowpassed value times 0.965 plus the new input, clamped to ±3.
                const auto y = slots[k][i];
                states[k] += (y - states[k]) * stringDamping;
                slots[k][i] = juce::jlimit (-loopLimit, loopLimit, stringFeedback * states[k] + input[i]);
                total += y;
            }
            sum[i] = total;
        }
        t += stretch;
        for (int k = 0; k < stringsPerGroup; ++k)
            if ((group[k].position += stretch) >= group[k].length)
                group[k].position = 0;
    }

    for (int k = 0; k < stringsPerGroup; ++k)
        group[k].state = states[k];
}

void SympatheticStrings::ringBoard (int numSamples) noexcept
{
    for (int t = 0; t < numSamples; ++t)
    {
        float reads[numBoardLines];
        float half = 0.0f;
        for (size_t j = 0; j < boardLines.size(); ++j)
        {
            reads[j] = boardLines[j].buffer[(size_t) boardLines[j].position];
            half += reads[j];
        }
        // Subtracting half the sum of the four reads from each read is the Householder reflection
        // I − (2/4)·ones, which mixes the lines without changing their total energy.
        half *= 0.5f;

        for (size_t j = 0; j < boardLines.size(); ++j)
        {
            auto& line = boardLines[j];
            // Each state moves 0.34 of the way toward the mixed feedback plus the excitation,
            // which smooths and damps the board.
            line.state = juce::jlimit (-loopLimit, loopLimit,
                                       line.state + boardSmoothing * (boardFeedback * (reads[j] - half)
                                                                      + excitation[(size_t) t] - line.state));
            line.buffer[(size_t) line.position] = line.state;
            if (++line.position >= line.length)
                line.position = 0;
        }
        boardLeft[(size_t) t] = reads[2] + reads[0];
        boardRight[(size_t) t] = reads[3] + reads[1];
    }
}

void SympatheticStrings::processPiece (float* left, float* right, int numSamples) noexcept
{
    const auto a = amount;
    for (int t = 0; t < numSamples; ++t)
    {
        // A null right channel makes the excitation the left channel alone.
        excitation[(size_t) t] = 0.5f * (left[t] + (right != nullptr ? right[t] : left[t]));
        ringing[(size_t) t] = 0.0f;
    }
    for (int first = 0; first < numStrings; first += stringsPerGroup)
        ringStrings (strings.data() + first, numSamples);
    ringBoard (numSamples);

    for (int t = 0; t < numSamples; ++t)
    {
        const auto stringOutput = stringMix * a * ringing[(size_t) t];
        left[t] += stringOutput + boardMix * a * boardLeft[(size_t) t];
        if (right != nullptr)
            right[t] += stringOutput + boardMix * a * boardRight[(size_t) t];
    }
}

void SympatheticStrings::process (float* left, float* right, int numSamples)
{
    // Below the threshold nothing runs; the loops keep their contents and states frozen until the
    // amount rises again.
    if (amount <= silentAmount)
        return;

    for (int start = 0; start < numSamples; start += pieceLength)
        processPiece (left + start, right != nullptr ? right + start : nullptr,
                      std::min (pieceLength, numSamples - start));
}
