/*
 * Draws and edits a grid of gate steps. Each column is one step, with a retrigger strip on top and
 * three level rows below. hitAt turns a click into a step and a level, and the click handler
 * writes that step's parameter as one gesture. Painting and hit testing share stripHeight and the
 * same equal split of the remaining height into three rows, so a drawn cell and the area that
 * edits it coincide. Every paint reads the raw parameter values again, so the grid shows whatever
 * the parameters hold.
 */
#include "editor/GateStepGrid.h"

namespace
{
    constexpr std::array<juce::uint32, 3> litRowColours { 0xff4a9152, 0xff3a7544, 0xff2c5a36 };
}

GateStepGrid::GateStepGrid (juce::AudioProcessorValueTreeState& parametersToEdit) : parameters (parametersToEdit) {}

float GateStepGrid::stripHeight (float height)
{
    // The strip takes 22% of the height, held between 8 and 16 pixels: a 50-pixel grid gives 11, a
    // 100-pixel grid gives 16.
    return juce::jlimit (8.0f, 16.0f, 0.22f * height);
}

GateStepGrid::Hit GateStepGrid::hitAt (juce::Point<float> point, float width, float height, int steps)
{
    const float strip = stripHeight (height);
    // The columns have equal widths. The clamp sends a click on or past the right edge into the
    // last column, and the +1 makes the step 1-based: with width 320 and 16 steps, x = 45 falls in
    // column 2, which is step 3.
    const int step = juce::jlimit (0, steps - 1, (int) std::floor (point.x / (width / (float) steps))) + 1;
    if (point.y < strip)
        return { step, 0 };

    const int row = juce::jlimit (0, 2, (int) std::floor ((point.y - strip) / ((height - strip) / 3.0f)));
    // Row 0 is the top row, so the level counts down: top is 3, bottom is 1.
    return { step, 3 - row };
}

float GateStepGrid::rawValue (const juce::String& parameterId) const
{
    const auto* value = parameters.getRawParameterValue (parameterId);
    // An unknown id reads as 0, which paint shows as an unlit step with a plain bar.
    return value != nullptr ? value->load() : 0.0f;
}

void GateStepGrid::writeValue (const juce::String& parameterId, float rawValueToWrite)
{
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValueToWrite));
    parameter->endChangeGesture();
}

void GateStepGrid::mouseDown (const juce::MouseEvent& event)
{
    const auto hit = hitAt (event.position, (float) getWidth(), (float) getHeight(), numSteps);
    const auto step = juce::String (hit.step);

    if (hit.level == 0)
    {
        const auto retriggerId = "GATE_RETRIG_" + step;
        if (auto* parameter = parameters.getParameter (retriggerId))
            writeValue (retriggerId, parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    }
    else
    {
        const auto levelId = "GATE_STEP_" + step;
        const int current = juce::roundToInt (rawValue (levelId));
        // Clicking the row that is already lit sets the level to 0, which turns the step off.
        writeValue (levelId, current == hit.level ? 0.0f : (float) hit.level);
    }
    repaint();
}

void GateStepGrid::paint (juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    g.setColour (juce::Colour (0xff15100a));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 3.0f);

    const float stepWidth = width / (float) numSteps;
    const float strip = stripHeight (height);
    const float rowHeight = (height - strip) / 3.0f;
    const float cellWidth = juce::jmax (stepWidth - 2.0f, 0.0f);
    const float stripCellHeight = juce::jmax (strip - 2.0f, 0.0f);
    const float rowCellHeight = juce::jmax (rowHeight - 2.0f, 0.0f);
    const float markWidth = juce::jmax (cellWidth - 3.0f, 0.0f);
    const float markHeight = juce::jmax (stripCellHeight - 3.0f, 0.0f);

    for (int o = 0; o < numSteps; ++o)
    {
        const float x = (float) o * stepWidth + 1.0f;
        const auto step = juce::String (o + 1);
        const int level = juce::roundToInt (rawValue ("GATE_STEP_" + step));
        const bool retrigger = rawValue ("GATE_RETRIG_" + step) >= 0.5f;

        g.setColour (juce::Colour (0xff0e0a06));
        g.fillRoundedRectangle (x, 1.0f, cellWidth, stripCellHeight, 1.5f);
        if (retrigger)
        {
            juce::Path mark;
            mark.addTriangle (x + 1.5f, 2.5f, x + 1.5f + markWidth, 2.5f, x + 1.5f + markWidth / 2.0f,
                              2.5f + markHeight);
            g.setColour (juce::Colour (0xffc89a4a));
            g.fillPath (mark);
        }
        else
        {
            const float barHeight = juce::jmax (2.0f, 0.4f * markHeight);
            g.setColour (juce::Colour (0xff4a93a8));
            g.fillRect (x + 1.5f, 2.5f + (markHeight - barHeight) / 2.0f, markWidth, barHeight);
        }

        for (int i = 0; i < 3; ++i)
        {
            const bool lit = level == 3 - i;
            const auto unlit = o % 4 == 0 ? juce::Colour (0xff140f08) : juce::Colour (0xff231c11);
            g.setColour (lit ? juce::Colour (litRowColours[(size_t) i]) : unlit);
            g.fillRoundedRectangle (x, strip + 1.0f + (float) i * rowHeight, cellWidth, rowCellHeight, 1.5f);
        }

        if (o == currentStep)
        {
            g.setColour (juce::Colour (0xffc8bd86));
            g.drawRoundedRectangle (x, strip + 1.0f, cellWidth, juce::jmax (height - strip - 2.0f, 0.0f), 2.0f, 1.2f);
        }
    }
}
