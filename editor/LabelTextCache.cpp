/*
 * Lays out a label's line once and returns the same arrangement until its text, font, area or
 * justification changes.
 */
#include "editor/LabelTextCache.h"

const juce::GlyphArrangement& LabelTextCache::lineFor (const juce::Label& label, const juce::String& text,
                                                       const juce::Font& font, juce::Rectangle<int> area,
                                                       juce::Justification justification, FontFitter fit)
{
    const auto found = lines.find (&label);
    if (found != lines.end())
    {
        const auto& line = found->second;
        if (line.text == text && line.font == font && line.area == area && line.justification == justification.getFlags())
            return line.glyphs;
    }
    else if (lines.size() >= maxLines)
    {
        // A label not yet cached when the map is full empties the whole map, so live labels are
        // laid out again on their next draw, along with the stale ones.
        lines.clear();
    }

    auto& line = lines[&label];
    line.text = text;
    line.font = font;
    line.area = area;
    line.justification = justification.getFlags();
    line.glyphs.clear();
    // The fitter is given two pixels less than the area's width. The line is built at the origin
    // without an ellipsis, and justifyGlyphs then moves it into the area.
    line.glyphs.addCurtailedLineOfText (fit (font, text, area.getWidth() - 2), text, 0.0f, 0.0f,
                                        (float) area.getWidth(), false);
    line.glyphs.justifyGlyphs (0, line.glyphs.getNumGlyphs(), (float) area.getX(), (float) area.getY(),
                               (float) area.getWidth(), (float) area.getHeight(), justification);
    return line.glyphs;
}
