/*
 * Draws the modulation routing as curved wires from a column of source nodes to a column of
 * destination nodes. Every slot lives only in its MODn_SRC, MODn_DST and MODn_AMT parameters:
 * paint reads them each time, and edits go through setParameterValue, so presets and host
 * automation show up without any local copy. A click on a source arms pendingSource, a click on a
 * destination completes the wire through connectPendingSourceTo, and a click elsewhere selects a
 * wire by hit test. selectedSlot then drives the depth slider's binding and the Remove button. A
 * timer advances a shared phase that moves a dot along each wire.
 */
#include "panels/ModMatrixPanel.h"

namespace
{
    const juce::Colour gold (0xffd4a555);
    const juce::Colour teal (0xff35d0c0);
    const juce::Colour orange (0xffe0902f);
    const juce::Colour frame (0xff3a2e22);
    const juce::Colour nodeFill (0xff2a2018);
    const juce::Colour background (0xf21a1410);

    // At 33 ms a tick, the timer runs about thirty times a second. Adding 0.018 per tick makes one
    // lap of the phase take about 56 ticks, roughly 1.8 s.
    constexpr int timerIntervalMs = 33;
    constexpr float phaseStep = 0.018f;
    // This depth is given only to a wire whose slot amount was near zero.
    constexpr float newWireDepth = 0.5f;

    // Sources stand for the ModSource choices (0, none, has no node), destinations for ModDestination.
    std::vector<ModNode> sourceNodes()
    {
        // These ids are what the _SRC parameters hold. A stored id with no node here makes
        // wireOfSlot drop that slot, so its wire is neither drawn nor clickable.
        return { { 1, "LFO 1" },    { 2, "LFO 2" },     { 3, "Filter Env" }, { 4, "Amp Env" },
                 { 5, "Velocity" }, { 6, "Mod Wheel" }, { 7, "Random" } };
    }

    std::vector<ModNode> destinationNodes()
    {
        // Destination ids start at 0, and 0 is a real destination (Cutoff). Emptiness is judged by
        // the source alone.
        return { { 0, "Cutoff" }, { 1, "Pitch" }, { 2, "Cut+Pitch" }, { 3, "Osc Mix" }, { 4, "FM" }, { 5, "Tremolo" },
                 { 6, "PWM" },    { 7, "WT Pos" }, { 8, "Sync" },      { 9, "Reso" },    { 10, "Amp" } };
    }
}

// Node positions stay unset until resized lays out the two columns.
ModMatrixPanel::ModMatrixPanel (juce::AudioProcessorValueTreeState& parametersToEdit,
                                ParameterFollowers& followersToJoin)
    : parameters (parametersToEdit), followers (followersToJoin), sources (sourceNodes()), destinations (destinationNodes())
{
    depthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The slider spans -1 to 1 in steps of 0.01, since a negative depth inverts the wire.
    depthSlider.setRange (-1.0, 1.0, 0.01);
    depthSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 52, 20);
    depthSlider.setColour (juce::Slider::trackColourId, teal.withAlpha ((juce::uint8) 0xb2));
    depthSlider.setColour (juce::Slider::thumbColourId, gold);
    depthSlider.setColour (juce::Slider::textBoxTextColourId, gold);
    depthSlider.setColour (juce::Slider::textBoxOutlineColourId, frame);
    addAndMakeVisible (depthSlider);

    removeButton.setColour (juce::TextButton::buttonColourId, nodeFill);
    removeButton.setColour (juce::TextButton::textColourOffId, orange);
    removeButton.onClick = [this] { removeSelectedSlot(); };
    addAndMakeVisible (removeButton);

    hintLabel.setText ("Click a source node, then a destination node to wire it. Click a wire to set its depth.",
                       juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, gold.withAlpha ((juce::uint8) 0xa6));
    hintLabel.setJustificationType (juce::Justification::centredLeft);
    hintLabel.setFont (juce::Font (12.0f));
    addAndMakeVisible (hintLabel);

    setOpaque (true);
    // The timer runs for the panel's whole life. timerCallback decides whether a tick repaints.
    startTimer (timerIntervalMs);
}

ModMatrixPanel::~ModMatrixPanel()
{
    stopTimer();
}

juce::String ModMatrixPanel::slotParameter (int slot, const char* suffix)
{
    // Slots are numbered from 1 here, while selectedSlot and wireAt count from 0, so callers add
    // or subtract one; slotParameter (3, "_AMT") gives "MOD3_AMT".
    return "MOD" + juce::String (slot) + suffix;
}

void ModMatrixPanel::setParameterValue (const juce::String& parameterId, float value)
{
    auto* parameter = parameters.getParameter (parameterId);
    // An unknown id is silently ignored.
    if (parameter == nullptr)
        return;

    // The gesture brackets the write so the host records it as one discrete edit. convertTo0to1
    // maps the real value, such as a source id or a depth, into the parameter's normalised range.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

void ModMatrixPanel::setParameterValue (const juce::String& parameterId, int value)
{
    setParameterValue (parameterId, (float) value);
}

float ModMatrixPanel::rawValue (const juce::String& parameterId) const
{
    const auto* value = parameters.getRawParameterValue (parameterId);
    // A missing parameter reads as 0, which the callers treat as an empty slot or zero depth.
    return value != nullptr ? value->load() : 0.0f;
}

int ModMatrixPanel::intValue (const juce::String& parameterId) const
{
    // Truncates toward zero; the ids stored in these parameters are whole numbers.
    return (int) rawValue (parameterId);
}

const ModNode* ModMatrixPanel::findNode (const std::vector<ModNode>& nodes, int id)
{
    for (const auto& node : nodes)
        if (node.id == id)
            return &node;
    return nullptr;
}

const ModNode* ModMatrixPanel::nodeNear (const std::vector<ModNode>& nodes, juce::Point<float> point)
{
    // The nearest node in reach: in the compact layout the nodes sit closer together than the
    // reach, and the first one in reach would often be the neighbour above the one clicked.
    const ModNode* nearest = nullptr;
    // Starting at nodeHitRadius means only nodes in reach count. Because the test is <=, a later
    // node at the same distance replaces an earlier one; of nodes 6 px and 4 px away, the 4 px one
    // wins.
    float nearestDistance = nodeHitRadius;
    for (const auto& node : nodes)
    {
        const float distance = juce::Point<float> (node.x, node.y).getDistanceFrom (point);
        if (distance <= nearestDistance)
        {
            nearest = &node;
            nearestDistance = distance;
        }
    }
    return nearest;
}

juce::Path ModMatrixPanel::wirePath (const ModNode& source, const ModNode& destination)
{
    // Each control point sits 45 % of the horizontal gap in from its end, level with that end, so
    // the wire leaves and enters horizontally. Columns at x 96 and 704 give a reach of 273.6.
    const float reach = 0.45f * (destination.x - source.x);
    juce::Path path;
    path.startNewSubPath (source.x, source.y);
    path.cubicTo (source.x + reach, source.y, destination.x - reach, destination.y, destination.x, destination.y);
    return path;
}

juce::Point<float> ModMatrixPanel::wirePoint (const ModNode& source, const ModNode& destination, float t)
{
    // The control points are the same as in wirePath, so the travelling dots and the click test
    // follow the drawn curve. Changing one means changing both.
    const float reach = 0.45f * (destination.x - source.x);
    const juce::Point<float> p0 (source.x, source.y), p1 (source.x + reach, source.y),
        p2 (destination.x - reach, destination.y), p3 (destination.x, destination.y);
    const float u = 1.0f - t;
    // This is the Bernstein form of the cubic Bezier: t = 0 gives the source, t = 1 the
    // destination, and t = 0.5 gives (p0 + 3 p1 + 3 p2 + p3) / 8.
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

void ModMatrixPanel::layoutNodeColumn (std::vector<ModNode>& nodes, float x)
{
    const bool compact = isCompact();
    const float top = compact ? 34.0f : 44.0f;
    const float bottom = (float) getHeight() - (compact ? 40.0f : 60.0f);
    // The divisor is at least 1, so a one-node column sits at the top instead of dividing by zero.
    // For seven nodes, a top of 44 and a bottom of 340, the nodes are 296 / 6 ≈ 49.3 px apart.
    const auto last = (float) juce::jmax ((int) nodes.size() - 1, 1);
    for (size_t k = 0; k < nodes.size(); ++k)
    {
        nodes[k].x = x;
        nodes[k].y = top + (bottom - top) * (float) k / last;
    }
}

void ModMatrixPanel::resized()
{
    const int width = getWidth(), height = getHeight();
    const bool compact = isCompact();
    const float columnInset = compact ? 46.0f : 96.0f;
    // Node positions are set only here, so paint and hit tests are right only after the first
    // resize.
    layoutNodeColumn (sources, columnInset);
    layoutNodeColumn (destinations, (float) width - columnInset);

    if (compact)
    {
        removeButton.setBounds (width - 56, height - 22, 50, 18);
        depthSlider.setBounds (4, height - 22, width - 64, 18);
        // The compact layout has no room for the hint, so it is hidden and shown again when the
        // full layout returns.
        hintLabel.setVisible (false);
    }
    else
    {
        removeButton.setBounds (width - 96, height - 34, 80, 24);
        // The slider starts at x 150, leaving room on its left for the selected wire's caption,
        // which paint draws at x 16 with a width of 130. The Remove button takes the right end.
        depthSlider.setBounds (150, height - 34, width - 320, 24);
        hintLabel.setBounds (16, height - 56, width - 32, 18);
        hintLabel.setVisible (true);
    }
}

void ModMatrixPanel::updateSlotControls()
{
    const bool hasSlot = selectedSlot >= 0;
    depthSlider.setEnabled (hasSlot);
    removeButton.setEnabled (hasSlot);
    // This is called even with no slot selected, so the slider is unbound and zeroed when the
    // selection goes.
    bindDepthSlider();
}

void ModMatrixPanel::bindDepthSlider()
{
    // The old binding goes first, so showing the new slot's amount writes nothing to the old one.
    depthAttachment.reset();
    // The parameter slot is selectedSlot + 1, because selectedSlot counts from 0.
    auto* amount = selectedSlot >= 0 ? parameters.getParameter (slotParameter (selectedSlot + 1, "_AMT")) : nullptr;
    if (amount == nullptr)
    {
        // Zeroed without notification, so nothing is written anywhere.
        depthSlider.setValue (0.0, juce::dontSendNotification);
        return;
    }
    // The attachment ties the slider to this slot's amount from now on, along with the shared
    // followers.
    depthAttachment = std::make_unique<FollowedSliderAttachment> (*amount, depthSlider, followers);
}

void ModMatrixPanel::connectPendingSourceTo (const ModNode& destination)
{
    // A slot of 0 means none found yet, and each loop stops once one is set.
    int slot = 0;
    // The first pass reuses a slot that already wires this source to this destination, so a pair
    // is never stored twice. The second pass takes the first slot whose source is 0.
    for (int n = 1; n <= numSlots && slot == 0; ++n)
        if (intValue (slotParameter (n, "_SRC")) == pendingSource
            && intValue (slotParameter (n, "_DST")) == destination.id)
            slot = n;
    for (int n = 1; n <= numSlots && slot == 0; ++n)
        if (intValue (slotParameter (n, "_SRC")) == 0)
            slot = n;

    // When every slot holds another pair, nothing is written and the selection is unchanged.
    if (slot > 0)
    {
        setParameterValue (slotParameter (slot, "_SRC"), pendingSource);
        setParameterValue (slotParameter (slot, "_DST"), destination.id);
        // A new wire starts at half depth; an existing wire keeps its depth.
        if (std::abs (rawValue (slotParameter (slot, "_AMT"))) < 0.001f)
            setParameterValue (slotParameter (slot, "_AMT"), newWireDepth);
        // Selecting the slot makes the following updateSlotControls bind the depth slider to this
        // wire.
        selectedSlot = slot - 1;
    }
    // The armed source is cleared even when no slot was free.
    pendingSource = 0;
}

std::optional<ModMatrixPanel::WireEnds> ModMatrixPanel::wireOfSlot (int slot) const
{
    const auto sourceId = intValue (slotParameter (slot, "_SRC"));
    // A source of 0 marks an empty slot, whatever its _DST holds.
    if (sourceId <= 0)
        return {};
    const auto* source = findNode (sources, sourceId);
    const auto* destination = findNode (destinations, intValue (slotParameter (slot, "_DST")));
    if (source == nullptr || destination == nullptr)
        return {};
    return WireEnds { source, destination };
}

int ModMatrixPanel::wireAt (juce::Point<float> point) const
{
    // Slots are tried in order and the first hit wins, so where wires overlap the lower-numbered
    // slot is selected.
    for (int n = 1; n <= numSlots; ++n)
    {
        const auto wire = wireOfSlot (n);
        if (! wire)
            continue;
        const auto& source = wire->source;
        const auto& destination = wire->destination;

        // Counted steps, so the wire's end at t = 1 is always tried.
        for (int i = 0; i <= wireHitSteps; ++i)
        {
            const float t = (float) i / (float) wireHitSteps;
            if (wirePoint (*source, *destination, t).getDistanceFrom (point) <= wireHitDistance)
                return n - 1;
        }
    }
    return -1;
}

void ModMatrixPanel::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.position;
    if (const auto* source = nodeNear (sources, p))
    {
        // Clicking the armed source again disarms it. Arming any source also drops the wire
        // selection.
        pendingSource = pendingSource == source->id ? 0 : source->id;
        selectedSlot = -1;
        updateSlotControls();
        // The rubber-band line starts at the click point until the mouse moves.
        hoverPoint = p;
        repaint();
        return;
    }

    // A destination counts only while a source is armed. Otherwise the click falls through to the
    // wire test below.
    if (const auto* destination = nodeNear (destinations, p); pendingSource > 0 && destination != nullptr)
    {
        connectPendingSourceTo (*destination);
        updateSlotControls();
        repaint();
        return;
    }

    const int wire = wireAt (p);
    if (wire >= 0)
        selectedSlot = wire;
    else
        selectedSlot = -1;
    // A click on empty space selects nothing and disarms any armed source.
    pendingSource = 0;
    updateSlotControls();
    repaint();
}

void ModMatrixPanel::mouseMove (const juce::MouseEvent& event)
{
    // Hover only matters for the rubber-band line, so nothing repaints while no source is armed.
    if (pendingSource <= 0)
        return;
    hoverPoint = event.position;
    repaint();
}

void ModMatrixPanel::mouseExit (const juce::MouseEvent&) {}

void ModMatrixPanel::removeSelectedSlot()
{
    if (selectedSlot < 0)
        return;
    // Setting the source to 0 empties the slot. The amount is zeroed so the next wire placed here
    // starts at newWireDepth instead of this one's depth.
    setParameterValue (slotParameter (selectedSlot + 1, "_SRC"), 0);
    setParameterValue (slotParameter (selectedSlot + 1, "_AMT"), 0.0f);
    selectedSlot = -1;
    updateSlotControls();
    repaint();
}

bool ModMatrixPanel::anyWireInUse() const
{
    // A slot counts as in use by its source alone, even if its ids have no nodes.
    for (int n = 1; n <= numSlots; ++n)
        if (intValue (slotParameter (n, "_SRC")) > 0)
            return true;
    return false;
}

void ModMatrixPanel::timerCallback()
{
    // The phase stays in [0, 1).
    phase += phaseStep;
    if (phase >= 1.0f)
        phase -= 1.0f;

    // Only wires move: with none in use the panel stays as it was drawn. A slot emptied by a preset or the
    // host still gets one repaint, since the parameters changed. A hidden panel's repaint stops at the
    // first hidden component without asking the window system anything (isShowing() would ask whether
    // the window is minimised, a round trip thirty times a second for every open editor).
    const bool wiresNow = anyWireInUse();
    if (wiresNow || wiresShown)
        repaint();
    // Remembering the last state gives exactly one more repaint after the last wire goes.
    wiresShown = wiresNow;
}

void ModMatrixPanel::paint (juce::Graphics& g)
{
    const bool compact = isCompact();
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (background);
    g.setColour (frame);
    // jmax keeps the frame's size non-negative when the panel is tiny.
    g.drawRoundedRectangle (3.0f, 3.0f, juce::jmax (width - 6.0f, 0.0f), juce::jmax (height - 6.0f, 0.0f), 8.0f,
                            1.5f);

    g.setColour (gold);
    if (compact)
    {
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("MODULATION", juce::Rectangle<float> (8.0f, 4.0f, width - 16.0f, 16.0f),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.setFont (juce::Font (17.0f, juce::Font::bold));
        g.drawText (juce::String::fromUTF8 ("MODULATION  \xe2\x9c\xa6  CONSTELLATION"),
                    juce::Rectangle<float> (8.0f, 10.0f, width - 16.0f, 24.0f), juce::Justification::centredLeft,
                    true);
    }

    g.setColour (gold.withAlpha ((juce::uint8) 0x80));
    g.setFont (juce::Font (compact ? 7.5f : 11.0f, juce::Font::bold));
    const float captionY = compact ? 18.0f : 26.0f, captionHeight = compact ? 12.0f : 16.0f;
    g.drawText ("SOURCES", juce::Rectangle<float> (8.0f, captionY, 80.0f, captionHeight),
                juce::Justification::centredLeft, true);
    g.drawText ("DESTINATIONS", juce::Rectangle<float> (width - 90.0f, captionY, 82.0f, captionHeight),
                juce::Justification::centredRight, true);

    // Drawing order matters: wires first, then the rubber-band line, then the nodes, so the nodes
    // cover the wire ends.
    drawWires (g);

    // findNode returns null for a pendingSource of 0, since no source node has id 0.
    if (const auto* pending = findNode (sources, pendingSource); pendingSource > 0 && pending != nullptr)
    {
        juce::Path line;
        line.startNewSubPath (pending->x, pending->y);
        line.lineTo (hoverPoint);
        g.setColour (gold.withAlpha ((juce::uint8) 0x99));
        g.strokePath (line, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    drawNodes (g, sources, true);
    drawNodes (g, destinations, false);

    // The caption appears only in the full layout, in the space left of the depth slider.
    if (! compact && selectedSlot >= 0)
    {
        if (const auto wire = wireOfSlot (selectedSlot + 1))
        {
            const auto* source = wire->source;
            const auto* destination = wire->destination;
            g.setColour (gold);
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText (source->name + juce::String::fromUTF8 ("  \xe2\x86\x92  ") + destination->name,
                        juce::Rectangle<float> (16.0f, height - 34.0f, 130.0f, 24.0f),
                        juce::Justification::centredLeft, true);
        }
    }
}

void ModMatrixPanel::drawWires (juce::Graphics& g)
{
    for (int n = 1; n <= numSlots; ++n)
    {
        const auto wire = wireOfSlot (n);
        if (! wire)
            continue;
        const auto& source = wire->source;
        const auto& destination = wire->destination;

        const float amount = rawValue (slotParameter (n, "_AMT"));
        // The sign picks the colour and the magnitude the width: depth 0.5 gives 3.55 px, and ±1
        // gives 5.8 px.
        const auto colour = amount >= 0.0f ? teal : orange;
        const float wireWidth = std::abs (amount) * 4.5f + 1.3f;
        const auto path = wirePath (*source, *destination);

        // Alpha runs from 0.55 at zero depth to 0.95 at ±1; 0.5 gives 0.75.
        float alpha = juce::jlimit (0.0f, 1.0f, std::abs (amount) * 0.4f + 0.55f);
        // The selected wire gets a wider, faint halo under it and is drawn fully opaque.
        if (n - 1 == selectedSlot)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x40));
            g.strokePath (path, juce::PathStrokeType (wireWidth + 6.0f, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::butt));
            alpha = 1.0f;
        }
        g.setColour (colour.withAlpha (alpha));
        g.strokePath (path, juce::PathStrokeType (wireWidth, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));

        // Dots travel source to destination on positive depths and back on negative ones.
        const float travel = (amount >= 0.0f ? phase : -phase) + 0.16f * (float) (n - 1);
        // Subtracting the floor wraps negative travel too: a phase of 0.3 on the second slot with
        // negative depth gives -0.14, so t = 0.86. The 0.16 offset per slot keeps the dots of
        // different wires apart.
        const float t = travel - std::floor (travel);
        const auto dot = wirePoint (*source, *destination, t);
        g.setColour (colour.brighter (0.4f).withAlpha (alpha));
        g.fillEllipse (juce::Rectangle<float> (5.2f, 5.2f).withCentre (dot));
    }
}

ModMatrixPanel::NameLabel ModMatrixPanel::nameLabelOf (const ModNode& node, int indexInColumn, bool isSource,
                                                       bool compact)
{
    const int x = (int) node.x, y = (int) node.y;
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    // In the full layout, source names sit right of their node and destination names left of
    // theirs.
    if (! compact)
        return isSource ? NameLabel { { x + 14, y - 9, 110, 18 }, left } : NameLabel { { x - 124, y - 9, 110, 18 }, right };
    if (isSource)
        return { { x + 8, y - 6, 50, 12 }, left };
    // In the compact layout, destination names alternate sides by index (odd to the right, even to
    // the left), so neighbours in the tightly packed column do not overlap.
    if (indexInColumn % 2 == 1)
        return { { x + 7, y - 6, 38, 12 }, left };
    return { { x - 58, y - 6, 50, 12 }, right };
}

void ModMatrixPanel::drawNodes (juce::Graphics& g, const std::vector<ModNode>& nodes, bool areSources)
{
    const bool compact = isCompact();
    const float radius = compact ? 4.0f : 7.0f;
    g.setFont (nameFont (compact));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& node = nodes[i];
        // Only a source can be the armed node.
        const bool pending = areSources && node.id == pendingSource;
        const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ node.x, node.y });
        g.setColour (pending ? teal : nodeFill);
        g.fillEllipse (circle);
        g.setColour (pending ? teal.brighter (0.4f) : frame.brighter (0.3f));
        g.drawEllipse (circle, compact ? 0.8f : 1.4f);

        const auto label = nameLabelOf (node, (int) i, areSources, compact);
        g.setColour (gold);
        g.drawText (node.name, label.area, label.justification, true);
    }
}
