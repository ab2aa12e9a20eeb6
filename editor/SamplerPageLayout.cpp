/*
 * Holds the Sampler page's fixed geometry as function-local static tables, built on the first call
 * and returned by reference, so every caller shares one copy. Rectangles are x, y, width, height
 * in page pixels. An empty caption rectangle marks a control that gets no caption placed. Moved
 * controls name a Synth-page parameter and a style; sample controls pair a caption text with a
 * sample parameter.
 */
#include "editor/SamplerPageLayout.h"

const std::vector<SamplerPlacement>& SamplerPageLayout::movedControls()
{
    using Style = SamplerControlStyle;
    // Captions are centred over their controls: a fader26 caption is 30 wide starting 4 px left of
    // its 22-wide fader (566 against 570), a knob44 caption is 48 wide starting 6 px left of its
    // 36 knob (172 against 178), and a knob48 caption is 52 wide around a 40 knob. DELAY_DIVISION
    // reuses DELAY_TIME's bounds with no caption, since only one of the two is shown at a time.
    static const std::vector<SamplerPlacement> placements {
        // Amplitude envelope beside the waveform.
        { "ATTACK", Style::fader26, { 566, 311, 30, 11 }, { 570, 200, 22, 110 } },
        { "DECAY", Style::fader26, { 590, 311, 30, 11 }, { 594, 200, 22, 110 } },
        { "SUSTAIN", Style::fader26, { 614, 311, 30, 11 }, { 618, 200, 22, 110 } },
        { "RELEASE", Style::fader26, { 638, 311, 30, 11 }, { 642, 200, 22, 110 } },
        // Effects row.
        { "DRIVE", Style::knob48, { 70, 468, 52, 11 }, { 76, 480, 40, 40 } },
        { "CHORUS_RATE", Style::knob44, { 172, 468, 48, 11 }, { 178, 480, 36, 36 } },
        { "CHORUS_DEPTH", Style::knob44, { 220, 468, 48, 11 }, { 226, 480, 36, 36 } },
        { "CHORUS_MIX", Style::knob44, { 268, 468, 48, 11 }, { 274, 480, 36, 36 } },
        { "REVERB_SIZE", Style::knob44, { 350, 468, 48, 11 }, { 356, 480, 36, 36 } },
        { "REVERB_MIX", Style::knob44, { 398, 468, 48, 11 }, { 404, 480, 36, 36 } },
        { "REVERB_SHIMMER", Style::knob44, { 446, 468, 48, 11 }, { 452, 480, 36, 36 } },
        { "DELAY_TIME", Style::knob48, { 536, 468, 52, 11 }, { 542, 480, 40, 40 } },
        // The beats knob takes the time knob's place while Sync is on, as on the Synth page.
        { "DELAY_DIVISION", Style::knob48, {}, { 542, 480, 40, 40 } },
        { "DELAY_FEEDBACK", Style::knob48, { 592, 468, 52, 11 }, { 598, 480, 40, 40 } },
        { "DELAY_MIX", Style::knob48, { 648, 468, 52, 11 }, { 654, 480, 40, 40 } },
        // The tick box alone fits beside the mix knob; its word is a caption under it.
        { "DELAY_SYNC", Style::asPlaced, { 680, 526, 60, 11 }, { 700, 510, 30, 14 } },
        // Master.
        { "EQ_LOW", Style::asPlaced, { 774, 546, 40, 11 }, { 780, 470, 28, 74 } },
        { "EQ_HIGH", Style::asPlaced, { 834, 546, 40, 11 }, { 840, 470, 28, 74 } },
        { "GAIN", Style::knob44, { 914, 468, 48, 11 }, { 920, 480, 36, 36 } },
        { "COMP_AMOUNT", Style::knob44, { 960, 468, 48, 11 }, { 966, 480, 36, 36 } },
        { "STEREO_WIDTH", Style::knob44, { 1006, 468, 48, 11 }, { 1012, 480, 36, 36 } },
        { "MASTER_TUNE", Style::knob44, { 1052, 468, 48, 11 }, { 1058, 480, 36, 36 } },
        // Performance row.
        { "ARP_ON", Style::asPlaced, {}, { 60, 608, 50, 18 } },
        { "ARP_MODE", Style::asPlaced, {}, { 116, 608, 100, 18 } },
        { "ARP_RATE", Style::asPlaced, {}, { 222, 608, 60, 18 } },
        { "STRUM_ON", Style::asPlaced, {}, { 410, 608, 56, 18 } },
        { "STRUM_DIR", Style::asPlaced, {}, { 470, 608, 60, 18 } },
        { "STRUM_TIME", Style::asPlaced, {}, { 536, 608, 60, 18 } },
        { "TREMOLO_ON", Style::asPlaced, {}, { 730, 608, 64, 18 } },
        { "TREMOLO_RATE", Style::asPlaced, {}, { 800, 608, 70, 18 } },
    };
    // Each call returns the same vector.
    return placements;
}

const std::array<SampleControlSpec, 7>& SamplerPageLayout::sampleSliders()
{
    // Two columns of four 18 px rows from y 328, each 16 high, leaving 2 px between rows. Each
    // slider starts 2 px after its 44-wide caption (570 + 44 + 2 = 616), and the right column
    // repeats this at 870 and 916.
    static const std::array<SampleControlSpec, 7> sliders { {
        { "START", "SAMPLE_START", { 570, 328, 44, 16 }, { 616, 328, 204, 16 } },
        { "END", "SAMPLE_END", { 570, 346, 44, 16 }, { 616, 346, 204, 16 } },
        { "LOOP S", "SAMPLE_LOOP_START", { 570, 364, 44, 16 }, { 616, 364, 204, 16 } },
        { "LOOP E", "SAMPLE_LOOP_END", { 570, 382, 44, 16 }, { 616, 382, 204, 16 } },
        { "TUNE", "SAMPLE_TUNE", { 870, 328, 44, 16 }, { 916, 328, 204, 16 } },
        { "PAN", "SAMPLE_PAN", { 870, 346, 44, 16 }, { 916, 346, 204, 16 } },
        { "LEVEL", "SAMPLE_LEVEL", { 870, 364, 44, 16 }, { 916, 364, 204, 16 } },
    } };
    return sliders;
}

const std::array<SampleControlSpec, 2>& SamplerPageLayout::sampleToggles()
{
    // The toggles fill the right column's fourth row (y 382) beside LEVEL's column, 80 wide and 90
    // px apart.
    static const std::array<SampleControlSpec, 2> toggles { {
        { "Reverse", "SAMPLE_REVERSE", {}, { 870, 382, 80, 16 } },
        { "One-Shot", "SAMPLE_ONESHOT", {}, { 960, 382, 80, 16 } },
    } };
    return toggles;
}
