/*
 * Polls the processor's zone list on a timer. When the first zone's file path changes, it points
 * the thumbnail at a reader for that file, or clears it. Painting draws the thumbnail over the
 * whole sample length, then four one-pixel lines placed by the start, end and loop parameters'
 * current values. The thumbnail, its cache and the remembered path belong to this component; the
 * destructor stops the timer.
 */
#include "editor/WaveformView.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/sampler/SampleFileReader.h"

namespace
{
    // Source samples summarised by each thumbnail point.
    constexpr int samplesPerThumbnailSample = 512;
}

WaveformView::WaveformView (AmbrelProcessor& processorToWatch)
    : processor (processorToWatch), thumbnail (samplesPerThumbnailSample, processorToWatch.formatManager, thumbnailCache)
{
    startTimer (pollIntervalMs);
}

WaveformView::~WaveformView()
{
    stopTimer();
}

void WaveformView::timerCallback()
{
    pollFirstZone();
    repaint();
}

void WaveformView::pollFirstZone()
{
    juce::String path;
    // The path is copied inside the callback; an empty zone list leaves it empty.
    const auto read = processor.readZonesWithoutWaiting ([&path] (const std::vector<SampleZone>& zones) {
        if (! zones.empty())
            path = zones.front().filePath;
    });
    // A failed read leaves lastSamplePath alone, so the next tick tries again; an unchanged path
    // never reloads. A path whose file gave no reader is still remembered, so it is not retried
    // until the path changes.
    if (! read || path == lastSamplePath)
        return;

    lastSamplePath = path;
    // An empty or relative path yields no file, so no reader is made and the thumbnail is cleared.
    // This is also what happens when the last zone goes away.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    auto reader = file == juce::File() ? nullptr : SampleFileReader (processor.formatManager, file).release();
    if (reader == nullptr)
        thumbnail.clear();
    else
        thumbnail.setReader (reader.release(), juce::FileInputSource (file).hashCode());
}

bool WaveformView::hasThumbnail() const
{
    return thumbnail.getTotalLength() > 0.0;
}

void WaveformView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff15110c));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (0xff3a2e1e));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                            juce::jmax (bounds.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);

    const juce::Rectangle<int> area (6, 6, juce::jmax (getWidth() - 12, 0), juce::jmax (getHeight() - 12, 0));
    if (! hasThumbnail())
    {
        g.setColour (juce::Colour (0xff6a5a40));
        g.setFont (11.0f);
        g.drawText (placeholderText, getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    g.setColour (juce::Colour (0xff2a2014));
    g.fillRect (area);
    g.setColour (juce::Colour (0xffc9a24a));
    // The whole sample, from 0 to its total length, fills the inner area at a vertical zoom of
    // 0.9.
    thumbnail.drawChannels (g, area, 0.0, thumbnail.getTotalLength(), 0.9f);
    drawMarker (g, "SAMPLE_START", juce::Colour (0xd9ffffff), area);
    drawMarker (g, "SAMPLE_END", juce::Colour (0xd9ffffff), area);
    drawMarker (g, "SAMPLE_LOOP_START", juce::Colour (0xcc6fa8ff), area);
    drawMarker (g, "SAMPLE_LOOP_END", juce::Colour (0xcc6fa8ff), area);
}

void WaveformView::drawMarker (juce::Graphics& g, const juce::String& parameterId, juce::Colour colour,
                               juce::Rectangle<int> area)
{
    const auto* value = processor.parameters.getRawParameterValue (parameterId);
    // An unknown parameter id or an area with no height draws nothing.
    if (value == nullptr || area.getHeight() <= 0)
        return;

    // The line's offset is the parameter's raw value times the area's width: width 400 and value
    // 0.25 put it 100 px from the area's left edge.
    const int x = area.getX() + juce::roundToInt ((float) area.getWidth() * value->load());
    g.setColour (colour);
    g.fillRect (x, area.getY(), 1, area.getHeight());
}
