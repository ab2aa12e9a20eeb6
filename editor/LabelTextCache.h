#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

// The laid-out line of each label's text, kept while its text, font, size and justification stay.
// The framework keeps the last 128 laid-out texts for the whole program; one repaint of the editor
// draws several hundred (captions and value boxes, each with its shadow), so without this every
// full repaint, a page switch above all, would lay each of them out again.
class LabelTextCache
{
public:
    using FontFitter = juce::Font (*) (juce::Font font, const juce::String& text, int width);

    // The text in the font that fit makes of the label's font for the width, laid out in (0, 0,
    // width, height) as Graphics::drawText lays out a line without ellipsis.
    const juce::GlyphArrangement& lineFor (const juce::Label& label, const juce::String& text, const juce::Font& font,
                                           juce::Rectangle<int> area, juce::Justification justification, FontFitter fit);

    // Labels come and go (a slider makes its value box again when its style changes); the lines of
    // gone labels are dropped all at once when this many are kept.
    static constexpr size_t maxLines = 2048;

private:
    struct Line
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<int> area;
        int justification = 0;
        juce::GlyphArrangement glyphs;
    };
    std::unordered_map<const juce::Label*, Line> lines;
};
