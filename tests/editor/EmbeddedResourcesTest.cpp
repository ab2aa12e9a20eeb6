/*
 * Checks the resources built into the program against the files under the source tree's resources
 * folder: each one is found under its resource name with the same bytes, images decode at their
 * listed sizes and alpha, and drum icons parse and draw. One table lists every embedded file once,
 * and each test walks it, picking the entries of the kind it checks.
 */
#include "editor/EmbeddedResources.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    enum class Kind { image, icon, text };

    // One embedded file: the name it is looked up by in the resource table, the name of its file
    // on disk and as given to the image loader, and what it holds.
    struct EmbeddedFile
    {
        const char* resourceName;
        const char* fileName;
        Kind kind;
        // Icons and text have 0 for both, and the image test skips them.
        int width, height; // images only
        bool hasAlpha;
    };

    // The twenty icons (35 to 53 and 60) fill the 5 by 4 sheet of the drawing test exactly.
    const EmbeddedFile embeddedFiles[] = {
        { "background_sharp_png", "background_sharp.png", Kind::image, 1536, 1024, false },
        { "woodbackground2_png", "wood-background-2.png", Kind::image, 1536, 1024, false },
        { "background1280x900faded_png", "background1280x900-faded.png", Kind::image, 1459, 1016, false },
        { "knob_macro_png", "knob_macro.png", Kind::image, 58, 58, true },
        { "fader_cap_png", "fader_cap.png", Kind::image, 32, 48, true },
        { "btn_off_png", "btn_off.png", Kind::image, 73, 39, true },
        { "btn_on_png", "btn_on.png", Kind::image, 73, 39, true },
        { "_35acousticbassdrum_svg", "35-acoustic-bass-drum.svg", Kind::icon, 0, 0, false },
        { "_36bassdrum1_svg", "36-bass-drum-1.svg", Kind::icon, 0, 0, false },
        { "_37sidestick_svg", "37-side-stick.svg", Kind::icon, 0, 0, false },
        { "_38acousticsnare_svg", "38-acoustic-snare.svg", Kind::icon, 0, 0, false },
        { "_39handclap_svg", "39-hand-clap.svg", Kind::icon, 0, 0, false },
        { "_40electricsnare_svg", "40-electric-snare.svg", Kind::icon, 0, 0, false },
        { "_41lowfloortom_svg", "41-low-floor-tom.svg", Kind::icon, 0, 0, false },
        { "_42closedhihat_svg", "42-closed-hi-hat.svg", Kind::icon, 0, 0, false },
        { "_43highfloortom_svg", "43-high-floor-tom.svg", Kind::icon, 0, 0, false },
        { "_44pedalhihat_svg", "44-pedal-hi-hat.svg", Kind::icon, 0, 0, false },
        { "_45lowtom_svg", "45-low-tom.svg", Kind::icon, 0, 0, false },
        { "_46openhihat_svg", "46-open-hi-hat.svg", Kind::icon, 0, 0, false },
        { "_47lowmidtom_svg", "47-low-mid-tom.svg", Kind::icon, 0, 0, false },
        { "_48himidtom_svg", "48-hi-mid-tom.svg", Kind::icon, 0, 0, false },
        { "_49crashcymbal1_svg", "49-crash-cymbal-1.svg", Kind::icon, 0, 0, false },
        { "_50hightom_svg", "50-high-tom.svg", Kind::icon, 0, 0, false },
        { "_51ridecymbal1_svg", "51-ride-cymbal-1.svg", Kind::icon, 0, 0, false },
        { "_52chinesecymbal_svg", "52-chinese-cymbal.svg", Kind::icon, 0, 0, false },
        { "_53ridebell_svg", "53-ride-bell.svg", Kind::icon, 0, 0, false },
        { "_60hibongo_svg", "60-hi-bongo.svg", Kind::icon, 0, 0, false },
        { "panel_navy_png", "panel_navy.png", Kind::image, 38, 75, false },
        { "panel_teal_png", "panel_teal.png", Kind::image, 38, 75, false },
        { "panel_purple_png", "panel_purple.png", Kind::image, 38, 75, false },
        { "panel_maroon_png", "panel_maroon.png", Kind::image, 38, 75, false },
        { "panel_bronze_png", "panel_bronze.png", Kind::image, 38, 75, false },
        { "panel_charcoal_png", "panel_charcoal.png", Kind::image, 38, 75, false },
        { "panel_brushed_dark_png", "panel_brushed_dark.png", Kind::image, 45, 33, false },
        { "panel_carbon_png", "panel_carbon.png", Kind::image, 45, 33, false },
        { "ai_system_prompt_txt", "ai_system_prompt.txt", Kind::text, 0, 0, false },
    };

    juce::File sourceFile (const char* fileName)
    {
        // AMBREL_SOURCE_DIR must be defined at build time for the tests to find the source files.
        return juce::File (AMBREL_SOURCE_DIR).getChildFile ("resources").getChildFile (fileName);
    }

    bool isIcon (const EmbeddedFile& file) { return file.kind == Kind::icon; }
}

TEST (EmbeddedResourcesTest, EveryFileIsFoundUnderItsResourceNameWithTheBytesOfOurOwnFile)
{
    for (const auto& file : embeddedFiles)
    {
        SCOPED_TRACE (file.resourceName);
        int byteCount = -1;
        // Returns the bytes and writes their count through the reference.
        const char* data = findEmbeddedResource (file.resourceName, byteCount);
        ASSERT_NE (data, nullptr);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (sourceFile (file.fileName).loadFileAsData (onDisk));
        // Size is compared before content so that the memcmp below reads only bytes both sides
        // have.
        EXPECT_EQ ((size_t) byteCount, onDisk.getSize());
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0);
    }
}

TEST (EmbeddedResourcesTest, UnknownNullAndEmptyNamesFindNothing)
{
    // Besides null and empty, these are the file name, the resource name in capitals and the
    // resource name one letter short, so only an exact resource name may match.
    for (const char* name : { (const char*) nullptr, "", "knob_macro.png", "KNOB_MACRO_PNG", "knob_macro_pn" })
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        // The count starts at a non-zero value so the test shows the lookup writes 0 on failure
        // rather than leaving it alone.
        int byteCount = 99;
        EXPECT_EQ (findEmbeddedResource (name, byteCount), nullptr);
        EXPECT_EQ (byteCount, 0);
    }
}

TEST (EmbeddedResourcesTest, ImagesDecodeAtTheirSizesAndKinds)
{
    for (const auto& file : embeddedFiles)
    {
        if (file.kind != Kind::image)
            continue;
        SCOPED_TRACE (file.fileName);
        const auto image = loadEmbeddedImage (file.fileName);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), file.width);
        EXPECT_EQ (image.getHeight(), file.height);
        // The large backgrounds and the panels are opaque, while the knob, fader cap and buttons
        // carry alpha.
        EXPECT_EQ (image.hasAlphaChannel(), file.hasAlpha);
    }
}

TEST (EmbeddedResourcesTest, ImageLookupIsByExactFileNameAndShared)
{
    EXPECT_TRUE (loadEmbeddedImage ("btn_on.png").isValid());
    // Image lookup is by the exact file name: wrong case, the resource name, an empty name, an
    // icon and the text file all give an invalid image.
    EXPECT_FALSE (loadEmbeddedImage ("BTN_ON.PNG").isValid());
    EXPECT_FALSE (loadEmbeddedImage ("btn_on_png").isValid());
    EXPECT_FALSE (loadEmbeddedImage ("").isValid());
    EXPECT_FALSE (loadEmbeddedImage ("36-bass-drum-1.svg").isValid()); // an icon is no bitmap
    EXPECT_FALSE (loadEmbeddedImage ("ai_system_prompt.txt").isValid());
    // Two loads of the same name share pixel data, so the image is decoded once and reused.
    EXPECT_EQ (loadEmbeddedImage ("knob_macro.png").getPixelData(), loadEmbeddedImage ("knob_macro.png").getPixelData());
}

// Every icon parses as a drawing and puts dark strokes into its 128 x 128 box. The icons are laid out
// on one sheet in the test folder so they can be looked at.
TEST (EmbeddedResourcesTest, DrumIconsParseAndDraw)
{
    constexpr int cell = 128;
    juce::Image sheet (juce::Image::ARGB, cell * 5, cell * 4, true);
    juce::Graphics sheetGraphics (sheet);
    sheetGraphics.fillAll (juce::Colours::white);

    int index = 0;
    for (const auto& file : embeddedFiles)
    {
        if (! isIcon (file))
            continue;
        SCOPED_TRACE (file.fileName);
        int byteCount = 0;
        const char* data = findEmbeddedResource (file.resourceName, byteCount);
        // The icons are drawings, not bitmaps, so they are parsed from their bytes as drawables.
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) byteCount);
        ASSERT_NE (drawable, nullptr);

        juce::Image icon (juce::Image::ARGB, cell, cell, true);
        {
            juce::Graphics g (icon);
            drawable->drawWithin (g, { 0.0f, 0.0f, (float) cell, (float) cell }, juce::RectanglePlacement::centred,
                                  1.0f);
        }
        int inked = 0;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                inked += icon.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        EXPECT_GT (inked, 400);
        // An icon must cover more than 400 pixels yet less than a third of the 16384 in its cell,
        // which rules out a blank icon and one that floods its box.
        EXPECT_LT (inked, cell * cell / 3);

        // Icons are placed row by row, five to a row: the seventh lands in column 1 of row 1.
        sheetGraphics.drawImageAt (icon, (index % 5) * cell, (index / 5) * cell);
        ++index;
    }
    EXPECT_EQ (index, 20);

    EXPECT_TRUE (testing_support::saveSnapshot (sheet, "drum-icons.png").existsAsFile());
}
