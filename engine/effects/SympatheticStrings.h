#pragma once

#include <array>
#include <cstddef>
#include <vector>

// Piano-like sympathetic resonance: 24 undamped strings tuned from C2 to B3 and a small soundboard
// network ring along with whatever is played.
class SympatheticStrings
{
public:
    static constexpr int numStrings = 24;
    static constexpr int lowestNote = 36;
    static constexpr int stringCapacity = 2400;
    static constexpr int numBoardLines = 4;
    static constexpr int boardCapacity = 4096;

    void prepare (double sampleRate);
    void reset();
    void setAmount (float newAmount) noexcept { amount = newAmount; }

    // In place; right may be null (mono). Both channels hear the same strings, so one bank serves both.
    void process (float* left, float* right, int numSamples);

    int getStringLength (int index) const noexcept { return strings[(std::size_t) index].length; }
    int getBoardLineLength (int index) const noexcept { return boardLines[(std::size_t) index].length; }

private:
    struct Line
    {
        std::vector<float> buffer;
        int length = 2, position = 0;
        float state = 0.0f;
    };

    // Work is done in pieces of this many samples, each string over the whole piece in turn.
    static constexpr int pieceLength = 256;

    void processPiece (float* left, float* right, int numSamples) noexcept;
    static constexpr int stringsPerGroup = 8;
    static_assert (numStrings % stringsPerGroup == 0);

    void ringStrings (Line* group, int numSamples) noexcept;
    void ringBoard (int numSamples) noexcept;

    std::array<Line, numStrings> strings;
    std::array<Line, numBoardLines> boardLines;
    float amount = 0.0f;

    std::array<float, pieceLength> excitation {}, ringing {}, boardLeft {}, boardRight {};
};
