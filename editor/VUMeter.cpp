/*
 * Paints the whole meter on each paint call: a dark case, a cream face with shaded edges, a scale
 * arc ending in red, eleven ticks, a VU label, then the needle and its hub on top. All geometry
 * scales with the component's size and pivots on a point near the bottom centre. Ticks and needle
 * share one convention: angle 0 at twelve o'clock, growing clockwise.
 */
#include "editor/VUMeter.h"

float VUMeter::needleAngle (float levelToShow)
{
    // Clamps to 0..1, then maps linearly onto the sweep: level 0 gives -0.9076, 0.5 gives 0
    // (straight up), 1 gives 0.9076, and 1.7 is drawn as 1.
    return juce::jlimit (0.0f, 1.0f, levelToShow) * scaleSpan + scaleStart;
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (juce::Colour (0xff0c0c0c));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 5.0f);

    // The face is inset 3 px on every side; jmax keeps its size at zero when the component is
    // under 6 px.
    const float faceWidth = juce::jmax (width - 6.0f, 0.0f);
    const float faceHeight = juce::jmax (height - 6.0f, 0.0f);
    const juce::Rectangle<float> face (3.0f, 3.0f, faceWidth, faceHeight);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc3b888), 3.0f + faceWidth / 2.0f, 3.0f,
                                             juce::Colour (0xff93835a), 3.0f + faceWidth / 2.0f, 3.0f + faceHeight,
                                             false));
    g.fillRoundedRectangle (face, 3.0f);
    // A radial gradient, clear at the face's centre and darkening towards its lower-left corner,
    // is laid over the linear fill to shade the edges.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, face.getCentreX(), face.getCentreY(),
                                             juce::Colour (0x66241a0c), 3.0f, 3.0f + faceHeight, true));
    g.fillRoundedRectangle (face, 3.0f);

    const float cx = width / 2.0f;
    // The pivot sits 7 px above the bottom. At a height of 40, the needle length is 31.2 and the
    // scale radius 29.95, so from a pivot at y 33 the arc's top reaches about y 3.
    const float cy = height - 7.0f;
    const float needleLength = 0.78f * height;
    const float scaleRadius = 0.96f * needleLength;
    const juce::PathStrokeType scaleStroke (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path scale;
    // A dark arc runs from the scale's start to the red zone; the red arc continues from there to
    // the sweep's end with a thicker stroke.
    scale.addCentredArc (cx, cy, scaleRadius, scaleRadius, 0.0f, scaleStart, redZoneStart, true);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.strokePath (scale, scaleStroke);

    juce::Path redZone;
    redZone.addCentredArc (cx, cy, scaleRadius, scaleRadius, 0.0f, redZoneStart, scaleStart + scaleSpan, true);
    g.setColour (juce::Colour (0xff8f2218));
    g.strokePath (redZone, juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (juce::Colour (0xff2a2a2a));
    for (int i = 0; i <= 10; ++i)
    {
        // Ticks split the sweep into tenths; ticks 0, 5 and 10 (both ends and the middle) are
        // longer and thicker.
        const float angle = (float) i / 10.0f * scaleSpan + scaleStart;
        const bool major = i % 5 == 0;
        const float inner = scaleRadius - (major ? 9.0f : 5.0f);
        // sin gives x and minus cos gives y, because angles run clockwise from twelve o'clock and
        // screen y grows downward.
        g.drawLine (cx + scaleRadius * std::sin (angle), cy - scaleRadius * std::cos (angle),
                    cx + inner * std::sin (angle), cy - inner * std::cos (angle), major ? 1.6f : 1.0f);
    }

    g.setColour (juce::Colour (0xff6b5a3a));
    g.setFont (8.0f);
    g.drawText ("VU", juce::Rectangle<float> (0.0f, height / 2.0f, width, height / 2.0f),
                juce::Justification::centred, true);

    const float angle = needleAngle (level);
    g.setColour (juce::Colour (0xff202020));
    // The needle is drawn to 0.86 of its length, so its tip stops inside the scale arc (0.96),
    // among the ticks.
    g.drawLine (cx, cy, cx + 0.86f * needleLength * std::sin (angle), cy - 0.86f * needleLength * std::cos (angle),
                2.0f);

    // The hub is drawn last, an 8 px circle covering the needle's base.
    const juce::Rectangle<float> hub (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
    g.setColour (juce::Colour (0xff7a1c12));
    g.fillEllipse (hub);
    g.setColour (juce::Colour (0xff111111));
    g.drawEllipse (hub, 1.0f);
}
