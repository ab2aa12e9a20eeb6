/*
 * Holds the editor's control table: for each listed parameter its style, page group, caption,
 * caption and control rectangles, tooltip and, for combos, the item texts. The table is built once
 * from four hand-written parts joined in a fixed order. controls() returns the table, find() looks
 * a parameter up in it, and synthSections() derives the titled panels from SectionPainter's panel
 * list. Rectangles are in absolute editor coordinates. A caption box usually sits directly above
 * its control, as with OSC2_PITCH, whose 11-pixel caption starts at y 236 and whose knob starts at
 * 236 + 11 = 247.
 */
#include "editor/ControlLayout.h"
#include "editor/SectionPainter.h"

#include <array>

namespace
{
    using Style = ControlStyle;
    using Group = ControlGroup;
    using Box = juce::Rectangle<int>;

    // Both values go into specs' trailing fields. The Delay Sync and Gate On toggles pass
    // stripToggleText, and only Gate On also passes gateTick.
    constexpr juce::uint32 stripToggleText = 0xffc0a070;
    constexpr juce::uint32 gateTick = 0xff63d36e;

    // Both oscillator combos share this list. Its order must match the waveform parameters' choice
    // order, because ChoiceComboAttachment selects by position: item index 4 shows choice 4, and
    // the ninth entry is choice 8.
    const juce::StringArray oscillatorItems { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain",
                                              "Organ", "Resynth", "String" };

    // Reads the bytes as UTF-8, so the multi-byte escapes in the drawbar captions form whole
    // characters rather than separate bytes.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Controls shown on every page: the mono switch and four big macro knobs. They come first in
    // controls(), so for the MACRO_ IDs, which the Synth section lists again as faders, find()
    // returns these big knobs.
    std::vector<ControlSpec> topStrip()
    {
        // Each entry is positional: parameter ID, caption, style, group, caption rectangle,
        // control rectangle, tooltip, then optional items and further fields. Entries that stop
        // early leave the rest at their defaults.
        return {
            { "MONO_MODE", "Mono", Style::toggle, Group::everyPage, {}, { 916, 16, 58, 26 },
              "Monophonic: each note silences the previous one" },
            { "MACRO_BRIGHT", "BRIGHT", Style::bigKnob, Group::everyPage, {}, { 360, 69, 68, 68 },
              "Brightness macro: opens/closes the filter" },
            { "MACRO_MOTION", "MOTION", Style::bigKnob, Group::everyPage, {}, { 480, 69, 68, 68 },
              "Motion macro: scales all LFO/vibrato depth" },
            { "MACRO_SPACE", "SPACE", Style::bigKnob, Group::everyPage, {}, { 805, 69, 68, 68 },
              "Space macro: scales reverb + delay" },
            { "MACRO_PRESENCE", "PRESENCE", Style::bigKnob, Group::everyPage, {}, { 930, 69, 68, 68 },
              "Presence macro: drive + compression + treble" },
        };
    }

    // The Synth page's panels from sources through filter, both envelopes, LFO and performance,
    // followed by the macro faders, which a loop appends.
    std::vector<ControlSpec> synthSectionControls()
    {
        std::vector<ControlSpec> specs {
            // SOURCES: the two oscillator combos show without their captions.
            { "OSC_WAVEFORM", "OSC 1", Style::combo, Group::synthPage, {}, { 30, 172, 150, 22 }, {},
              oscillatorItems },
            { "OSC2_WAVEFORM", "OSC 2", Style::combo, Group::synthPage, {}, { 30, 198, 150, 22 }, {},
              oscillatorItems },
            { "OSC2_PITCH", "PITCH", Style::knob, Group::synthPage, { 34, 236, 40, 11 }, { 34, 247, 40, 40 },
              "Osc 2 pitch (semitones)" },
            { "OSC2_FINE", "FINE", Style::knob, Group::synthPage, { 82, 236, 40, 11 }, { 82, 247, 40, 40 },
              "Osc 2 fine tune (cents)" },
            { "OSC_MIX", "MIX", Style::knob, Group::synthPage, { 130, 236, 40, 11 }, { 130, 247, 40, 40 },
              "Balance between Osc 1 and Osc 2" },
            { "DETUNE", "DETUNE", Style::knob, Group::synthPage, { 34, 312, 40, 11 }, { 34, 323, 40, 40 },
              "Detune between the oscillators (thickness)" },
            { "SUB_LEVEL", "SUB", Style::knob, Group::synthPage, { 82, 312, 40, 11 }, { 82, 323, 40, 40 },
              "Sub oscillator (one octave down) level" },
            { "NOISE_LEVEL", "NOISE", Style::knob, Group::synthPage, { 130, 312, 40, 11 }, { 130, 323, 40, 40 },
              "White-noise level" },

            // FILTER
            { "FILTER_CUTOFF", "CUTOFF", Style::fader, Group::synthPage, { 208, 180, 40, 11 },
              { 214, 191, 28, 150 }, "Filter cutoff frequency" },
            { "FILTER_RESONANCE", "RESO", Style::fader, Group::synthPage, { 250, 180, 40, 11 },
              { 256, 191, 28, 150 }, "Filter resonance / emphasis" },
            { "FILTER_DRIVE", "DRIVE", Style::fader, Group::synthPage, { 292, 180, 40, 11 },
              { 298, 191, 28, 150 }, "Filter drive (saturation into the filter)" },
            { "FILTER_KEYTRACK", "KEY TRK", Style::fader, Group::synthPage, { 334, 180, 40, 11 },
              { 340, 191, 28, 150 }, "Filter follows the played pitch" },
            { "FILTER_TYPE", "TYPE", Style::combo, Group::synthPage, { 206, 348, 190, 10 }, { 206, 359, 190, 20 },
              {}, { "LP24", "LP12", "HP24", "HP12", "BP24", "Notch" } },

            // AMP ENV
            { "ATTACK", "ATK", Style::fader, Group::synthPage, { 422, 180, 40, 11 }, { 428, 191, 28, 170 },
              "Amp attack time" },
            { "DECAY", "DEC", Style::fader, Group::synthPage, { 466, 180, 40, 11 }, { 472, 191, 28, 170 },
              "Amp decay time" },
            { "SUSTAIN", "SUS", Style::fader, Group::synthPage, { 510, 180, 40, 11 }, { 516, 191, 28, 170 },
              "Amp sustain level" },
            { "RELEASE", "REL", Style::fader, Group::synthPage, { 554, 180, 40, 11 }, { 560, 191, 28, 170 },
              "Amp release time" },

            // FILTER ENV
            { "FILT_ATTACK", "ATK", Style::fader, Group::synthPage, { 618, 180, 38, 11 }, { 624, 191, 26, 170 },
              "Filter-envelope attack" },
            { "FILT_DECAY", "DEC", Style::fader, Group::synthPage, { 652, 180, 38, 11 }, { 658, 191, 26, 170 },
              "Filter-envelope decay" },
            { "FILT_SUSTAIN", "SUS", Style::fader, Group::synthPage, { 686, 180, 38, 11 }, { 692, 191, 26, 170 },
              "Filter-envelope sustain" },
            { "FILT_RELEASE", "REL", Style::fader, Group::synthPage, { 720, 180, 38, 11 }, { 726, 191, 26, 170 },
              "Filter-envelope release" },
            { "FILTER_ENV_AMT", "AMOUNT", Style::fader, Group::synthPage, { 754, 180, 38, 11 },
              { 760, 191, 26, 170 }, "How much the envelope moves the cutoff (+/-)" },

            // LFO
            { "LFO1_RATE", "RATE", Style::knob, Group::synthPage, { 824, 182, 48, 11 }, { 824, 193, 48, 48 },
              "LFO rate" },
            { "LFO1_DEPTH", "DEPTH", Style::knob, Group::synthPage, { 880, 182, 48, 11 }, { 880, 193, 48, 48 },
              "LFO depth" },
            { "LFO1_WAVE", "WAVE", Style::combo, Group::synthPage, { 820, 274, 114, 10 }, { 820, 285, 114, 20 },
              {}, { "Sine", "Tri", "Saw", "Square", "S&H" } },
            { "LFO1_DEST", "DEST", Style::combo, Group::synthPage, { 820, 316, 114, 10 }, { 820, 327, 114, 20 },
              {}, { "Filter", "Pitch", "Both" } },

            // PERFORMANCE
            { "VIBRATO_RATE", "VIB R", Style::knob, Group::synthPage, { 958, 182, 40, 11 }, { 958, 193, 40, 40 },
              "Vibrato rate" },
            { "VIBRATO_DEPTH", "VIB D", Style::knob, Group::synthPage, { 1006, 182, 40, 11 },
              { 1006, 193, 40, 40 }, "Vibrato depth" },
            { "GLIDE_TIME", "GLIDE", Style::knob, Group::synthPage, { 1054, 182, 40, 11 }, { 1054, 193, 40, 40 },
              "Glide / portamento time" },
            { "VELOCITY_DEPTH", "VEL DEPTH", Style::knob, Group::synthPage, { 958, 248, 40, 11 },
              { 958, 259, 40, 40 }, "How much velocity affects volume" },
            { "VELOCITY_TO_FILTER", "VEL>FLT", Style::knob, Group::synthPage, { 1006, 248, 40, 11 },
              { 1006, 259, 40, 40 }, "Velocity opens the filter" },
            { "GLIDE_MODE", "PORTA", Style::combo, Group::synthPage, { 958, 318, 170, 10 }, { 958, 329, 170, 20 },
              "Portamento: Off, On (every note), or Legato (only overlapping notes)", { "Off", "On", "Legato" } },
        };

        // MACROS: four small faders side by side.
        const std::array<std::pair<const char*, const char*>, 4> macros {
            { { "MACRO_BRIGHT", "BRT" }, { "MACRO_MOTION", "MOT" }, { "MACRO_SPACE", "SPC" },
              { "MACRO_PRESENCE", "PRS" } }
        };
        // Steps 26 pixels per fader. i = 0 puts the caption box at x 1147 and the fader at 1156,
        // and i = 3 puts them at 1225 and 1234. The 9-pixel offset centres the 18-wide fader in
        // its 36-wide caption box, so neighbouring caption boxes overlap by 10 pixels. These
        // entries reuse the top strip's MACRO_ IDs and so drive the same parameters as the big
        // knobs.
        for (int i = 0; i < (int) macros.size(); ++i)
            specs.push_back ({ macros[(size_t) i].first, macros[(size_t) i].second, Style::macroFader,
                               Group::synthPage, { 1147 + 26 * i, 170, 36, 11 }, { 1156 + 26 * i, 184, 18, 150 } });
        return specs;
    }

    // Effect rows around y 450 to 560: advanced-group engine and tone knobs mixed with Synth page
    // effects, then the arp, strum and tremolo strip. Strip combos and sliders carry no caption
    // text or caption box and sit right after their toggle, as ARP_MODE at x 507 follows ARP_ON,
    // which ends at 463 + 42 = 505. Strip sliders pass further positional values after an empty
    // item list.
    std::vector<ControlSpec> effectRows()
    {
        return {
            // ENGINE
            { "FM_AMOUNT", "FM", Style::knob, Group::advanced, { 32, 452, 26, 11 }, { 32, 463, 26, 26 },
              "FM amount: osc 2 frequency-modulates osc 1 (metallic/bell/growl)" },
            { "SYNC_AMOUNT", "SYNC", Style::knob, Group::advanced, { 62, 452, 26, 11 }, { 62, 463, 26, 26 },
              "Hard sync amount (aggressive sweeping timbre)" },
            { "OCTAVE_LEVEL", "OCT", Style::knob, Group::advanced, { 92, 452, 26, 11 }, { 92, 463, 26, 26 },
              "Octave-up 'air' layer level" },
            { "PULSE_WIDTH", "PWM", Style::knob, Group::advanced, { 122, 452, 26, 11 }, { 122, 463, 26, 26 },
              "Pulse width of the square/pulse oscillators" },
            { "WT_POSITION", "WT", Style::knob, Group::advanced, { 152, 452, 26, 11 }, { 152, 463, 26, 26 },
              "Wavetable frame position (when an oscillator is set to Wavetable)" },

            // QUICK FX
            { "DRIVE", "DRIVE", Style::knob, Group::synthPage, { 206, 450, 40, 11 }, { 206, 461, 40, 40 },
              "Master drive / saturation" },
            { "CHORUS_RATE", "RATE", Style::knob, Group::synthPage, { 252, 450, 40, 11 }, { 252, 461, 40, 40 },
              "Chorus rate" },
            { "CHORUS_DEPTH", "DEPTH", Style::knob, Group::synthPage, { 298, 450, 40, 11 }, { 298, 461, 40, 40 },
              "Chorus depth" },
            { "CHORUS_MIX", "MIX", Style::knob, Group::synthPage, { 344, 450, 40, 11 }, { 344, 461, 40, 40 },
              "Chorus mix" },

            // REVERB
            { "REVERB_SIZE", "SIZE", Style::knob, Group::synthPage, { 412, 452, 32, 11 }, { 412, 463, 32, 32 },
              "Reverb size / decay" },
            { "REVERB_MIX", "MIX", Style::knob, Group::synthPage, { 448, 452, 32, 11 }, { 448, 463, 32, 32 },
              "Reverb mix" },
            { "REVERB_SHIMMER", "SHIMMER", Style::knob, Group::advanced, { 484, 452, 32, 11 },
              { 484, 463, 32, 32 }, "Reverb shimmer: octave-up bloom in the reverb tail (ethereal)" },

            // DELAY: the beats knob lies on the time knob and shares its caption; one shows at a time.
            { "DELAY_TIME", "TIME", Style::knob, Group::synthPage, { 548, 450, 40, 11 }, { 548, 461, 40, 40 },
              "Delay time" },
            { "DELAY_DIVISION", {}, Style::knob, Group::synthPage, {}, { 548, 461, 40, 40 },
              "Delay length in beats (when synced)" },
            { "DELAY_FEEDBACK", "FDBK", Style::knob, Group::synthPage, { 596, 450, 40, 11 }, { 596, 461, 40, 40 },
              "Delay feedback" },
            { "DELAY_MIX", "MIX", Style::knob, Group::synthPage, { 644, 450, 40, 11 }, { 644, 461, 40, 40 },
              "Delay mix" },
            { "DELAY_SYNC", "Sync", Style::toggle, Group::synthPage, {}, { 548, 504, 70, 16 }, {}, {},
              stripToggleText },

            // ADV TONE
            { "BODY", "BODY", Style::knob, Group::advanced, { 734, 452, 36, 11 }, { 734, 463, 36, 36 },
              "Body resonance: woody instrument-shell colour (comb resonator)" },
            { "STRING_DISPERSION", "DISP", Style::knob, Group::advanced, { 776, 452, 36, 11 }, { 776, 463, 36, 36 },
              "String inharmonicity (String osc): 0 = harmonic guitar/pluck, up = stiff struck PIANO string "
              "(too high = bell)" },
            { "PIANO_RESONANCE", "RESO", Style::knob, Group::advanced, { 818, 452, 36, 11 }, { 818, 463, 36, 36 },
              "Sympathetic resonance: tuned strings ring along with what you play (piano soundboard cloud)" },
            { "TREMOLO_VOL_RAND", "T RND", Style::knob, Group::advanced, { 860, 452, 36, 11 },
              { 860, 463, 36, 36 },
              "Tremolo repeat level: how loud the re-plucks are after the first strike (0 = repeats silent)" },

            // MASTER
            { "GAIN", "VOLUME", Style::knob, Group::synthPage, { 918, 452, 26, 11 }, { 918, 463, 26, 26 },
              "Master volume" },
            { "COMP_AMOUNT", "COMP", Style::knob, Group::synthPage, { 946, 452, 26, 11 }, { 946, 463, 26, 26 },
              "Master compression amount" },
            { "STEREO_WIDTH", "WIDTH", Style::knob, Group::synthPage, { 974, 452, 26, 11 }, { 974, 463, 26, 26 },
              "Stereo width (bass kept mono)" },
            { "MASTER_TUNE", "TUNE", Style::knob, Group::synthPage, { 1002, 452, 26, 11 }, { 1002, 463, 26, 26 },
              "Master tune (cents)" },
            { "EQ_LOW", "EQ LO", Style::knob, Group::synthPage, { 1030, 452, 26, 11 }, { 1030, 463, 26, 26 },
              "Low shelf EQ (+/- dB)" },
            { "EQ_HIGH", "EQ HI", Style::knob, Group::synthPage, { 1058, 452, 26, 11 }, { 1058, 463, 26, 26 },
              "High shelf EQ (+/- dB)" },

            // GATE: the step grid beside it writes its own parameters.
            { "GATE_ON", "On", Style::toggle, Group::synthPage, {}, { 338, 558, 46, 18 },
              "Enable the gate for this preset", {}, stripToggleText, gateTick },

            // ARP  /  STRUM  /  TREMOLO
            { "ARP_ON", "Arp", Style::toggle, Group::synthPage, {}, { 463, 556, 42, 18 },
              "Arpeggiator: held chord -> stepped note sequence (BPM-synced)" },
            { "ARP_MODE", {}, Style::stripCombo, Group::synthPage, {}, { 507, 556, 78, 18 }, "Arp pattern",
              { "Up", "Down", "Up/Down", "Random", "As Played" } },
            { "ARP_RATE", {}, Style::stripCombo, Group::synthPage, {}, { 587, 556, 44, 18 },
              "Arp rate (synced to host tempo)", { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" } },
            { "STRUM_ON", "Strum", Style::toggle, Group::synthPage, {}, { 645, 556, 48, 18 },
              "Strum: spread a chord's notes over a short time" },
            { "STRUM_DIR", {}, Style::stripCombo, Group::synthPage, {}, { 695, 556, 46, 18 }, "Strum direction",
              { "Up", "Down", "Alt" } },
            { "STRUM_TIME", {}, Style::stripSlider, Group::synthPage, {}, { 743, 556, 44, 18 },
              "Strum time (ms between notes)", {}, 0, 0, 36 },
            { "TREMOLO_ON", "Tremolo", Style::toggle, Group::synthPage, {}, { 803, 556, 58, 18 },
              "Tremolo pluck: a held note becomes a rapid pluck stream. Motion macro = intensity." },
            { "TREMOLO_RATE", {}, Style::stripSlider, Group::synthPage, {}, { 863, 556, 56, 18 },
              "Tremolo rate (Hz)", {}, 0, 0, 38 },
        };
    }

    // The lower strip: pick and noise knobs, then nine drawbars generated in a loop, then the
    // global, second-LFO, pitch-envelope, filter-model and Leslie controls, joined in that order.
    std::vector<ControlSpec> lowerStrip()
    {
        std::vector<ControlSpec> specs {
            // PICK & NOISE
            { "ATTACK_NOISE", "PICK", Style::knob, Group::advanced, { 248, 636, 38, 11 }, { 248, 647, 38, 38 },
              "Pick/finger attack level: scrape + a sharp release click at note onset (independent of the amp "
              "envelope)" },
            { "ATTACK_NOISE_DECAY", "PK SCRP", Style::knob, Group::advanced, { 292, 636, 38, 11 },
              { 292, 647, 38, 38 }, "Pick scrape length (3-120 ms)" },
            { "ATTACK_NOISE_TONE", "PK HARD", Style::knob, Group::advanced, { 336, 636, 38, 11 },
              { 336, 647, 38, 38 },
              "Pick hardness: soft nylon (warm scrape, little click) -> metal (bright, big TK click)" },
            { "FRET_NOISE", "FRET", Style::knob, Group::advanced, { 380, 636, 38, 11 }, { 380, 647, 38, 38 },
              "Fret buzz: gritty metallic string-against-fret rattle. Completely separate from pick noise." },
            { "SUB_DRIVE", "SUB DRV", Style::knob, Group::advanced, { 248, 706, 38, 11 }, { 248, 717, 38, 38 },
              "Sub saturation: adds harmonics so the sub translates on small speakers" },
            { "VELOCITY_TO_ATTACK", "VEL>ATK", Style::knob, Group::advanced, { 292, 706, 38, 11 },
              { 292, 717, 38, 38 }, "Velocity -> attack: harder hits snap in faster" },
            { "VELOCITY_TO_DRIVE", "VEL>DRV", Style::knob, Group::advanced, { 336, 706, 38, 11 },
              { 336, 717, 38, 38 }, "Velocity -> drive: harder hits add filter grit" },
            { "RELEASE_NOISE", "REL NS", Style::knob, Group::advanced, { 380, 706, 38, 11 }, { 380, 717, 38, 38 },
              "Release-noise: a soft finger-off click as the note lets go (needs some amp release)" },
        };

        // DRAWBARS  (osc = Organ): nine from left to right, coloured like an organ's.
        const std::array<std::pair<const char*, juce::uint32>, 9> drawbars {
            { { "16", 0xff7a4a20 }, { "5\xe2\x85\x93", 0xff7a4a20 }, { "8", 0xffd8c79a }, { "4", 0xffd8c79a },
              { "2\xe2\x85\x94", 0xff2a2a2a }, { "2", 0xffd8c79a }, { "1\xe2\x85\x97", 0xff2a2a2a },
              { "1\xe2\x85\x93", 0xff2a2a2a }, { "1", 0xffd8c79a } }
        };
        // Builds the parameter IDs DRAWBAR_1 to DRAWBAR_9 from the loop index, so the array order
        // is the parameter order. i = 0 gives caption x 434 and bar x 440, and i = 8 gives 714 and
        // 720. Each 24-wide bar sits 6 pixels into its 36-wide caption box. The caption at y 746
        // lies just under the bar, which ends at 638 + 106 = 744.
        for (int i = 0; i < (int) drawbars.size(); ++i)
        {
            const auto caption = utf8 (drawbars[(size_t) i].first);
            // The tooltip appends an apostrophe to the caption, so the first bar reads "Drawbar
            // 16'". The array's colour goes into the field after the empty item list.
            specs.push_back ({ "DRAWBAR_" + juce::String (i + 1), caption, Style::drawbar, Group::advanced,
                               { 434 + 35 * i, 746, 36, 11 }, { 440 + 35 * i, 638, 24, 106 },
                               "Drawbar " + caption + "'", {}, drawbars[(size_t) i].second });
        }

        // Kept as a separate list so that it lands after the drawbars. In the unison combo the
        // items "1" to "7" sit at indices 0 to 6, so choice 0 shows the text "1".
        const std::vector<ControlSpec> rest {
            // GLOBAL
            { "UNISON_VOICES", "UNISON", Style::combo, Group::synthPage, { 779, 636, 100, 10 },
              { 779, 647, 100, 20 }, {}, { "1", "2", "3", "4", "5", "6", "7" } },
            { "UNISON_SPREAD", "SPREAD", Style::knob, Group::synthPage, { 801, 702, 44, 11 }, { 801, 713, 44, 44 },
              "Unison stereo spread / detune width" },

            // LFO 2
            { "LFO2_RATE", "RATE", Style::knob, Group::advanced, { 907, 636, 40, 11 }, { 907, 647, 40, 40 },
              "Second LFO rate" },
            { "LFO2_DEPTH", "DEPTH", Style::knob, Group::advanced, { 953, 636, 40, 11 }, { 953, 647, 40, 40 },
              "Second LFO depth" },
            { "LFO2_WAVE", "WAVE", Style::combo, Group::advanced, { 905, 704, 64, 10 }, { 905, 715, 64, 20 }, {},
              { "Sine", "Triangle", "Saw", "Square", "S&H" } },
            { "LFO2_DEST", "DEST", Style::combo, Group::advanced, { 975, 704, 66, 10 }, { 975, 715, 66, 20 }, {},
              { "Cutoff", "Pitch", "Both", "Osc Mix", "FM", "Tremolo", "PWM", "WT Pos", "Sync" } },

            // PITCH ENV
            { "PITCH_ENV_AMT", "P.ENV", Style::knob, Group::synthPage, { 1075, 636, 46, 11 },
              { 1075, 647, 46, 46 }, "Pitch-envelope amount (attack sweep)" },
            { "PITCH_ENV_DECAY", "P.DEC", Style::knob, Group::synthPage, { 1125, 636, 46, 11 },
              { 1125, 647, 46, 46 }, "Pitch-envelope decay time" },
            { "FILTER_MODEL", "FILTER", Style::combo, Group::advanced, { 1065, 712, 90, 10 }, { 1065, 723, 90, 20 },
              "Filter model: Ladder (warm) or Clean (zero-delay state-variable filter)", { "Ladder", "Clean" } },
            { "LESLIE", "LESLIE", Style::combo, Group::advanced, { 1162, 712, 90, 10 }, { 1162, 723, 90, 20 },
              "Rotary speaker for the organ: Slow (chorale) / Fast (tremolo)", { "Off", "Slow", "Fast" } },
        };
        // Appends these controls after the drawbars, which fixes where they fall in controls().
        specs.insert (specs.end(), rest.begin(), rest.end());
        return specs;
    }

    // Concatenates the four parts top strip first, then synth section, effect rows and lower
    // strip. controls() keeps this order, and find() depends on it when an ID occurs twice.
    std::vector<ControlSpec> buildAll()
    {
        std::vector<ControlSpec> all;
        // Each part function builds a fresh vector; the braced list holds all four, and the loop
        // appends each in turn.
        for (auto&& part : { topStrip(), synthSectionControls(), effectRows(), lowerStrip() })
            all.insert (all.end(), part.begin(), part.end());
        return all;
    }
}

// Built on the first call only, and C++ makes that static initialisation thread-safe. The vector
// is never changed afterwards, so references into it, such as a ComboControl's spec and the
// pointers find() returns, stay valid for the rest of the program.
const std::vector<ControlSpec>& ControlLayout::controls()
{
    static const std::vector<ControlSpec> all = buildAll();
    return all;
}

const std::vector<SectionSpec>& ControlLayout::synthSections()
{
    // The titled panels the editor paints on the Synth page, without the AI strip's plain one.
    static const std::vector<SectionSpec> sections = [] {
        std::vector<SectionSpec> result;
        // Keeps each panel whose skin is not none and copies only its title and bounds. The list
        // is computed once and returned by reference on every later call.
        for (const auto& panel : SectionPainter::panelsOfMode (1))
            if (panel.skin != SectionPainter::Skin::none)
                result.push_back ({ panel.title, panel.bounds });
        return result;
    }();
    return sections;
}

// Linear scan in table order. Returns the first entry with that ID, or nullptr when none has it.
// For the MACRO_ IDs the first entry is the top strip's big knob, never the macro fader.
const ControlSpec* ControlLayout::find (const juce::String& parameterId)
{
    for (const auto& spec : controls())
        if (spec.parameterId == parameterId)
            return &spec;
    return nullptr;
}
