/*
 * Holds a fixed table of sound libraries, some downloadable and some only browsable, and turns it
 * once into the catalog of CatalogItem values that the rest of the program reads. The table is a
 * constexpr array of plain C-string rows inside an anonymous namespace, so it sits in static
 * storage and only this file can see it. getCatalog converts every text field to juce::String
 * through utf8, adds whether the licence counts as open by asking isOpenLicence, and caches the
 * result in a function-local static. Callers always get a reference to that one vector, and its
 * items keep the table's order. The same category appears in several separate runs of the table,
 * so any grouping by category is left to whoever reads the catalog.
 */
#include "panels/SoundsCatalog.h"

namespace
{
    // One catalog entry in a form that can be set up at compile time: every text field points at a
    // string literal with static storage, so a row owns nothing and needs no destruction.
    struct Row
    {
        // Category text that rows share; equal categories are scattered through the table, so rows
        // belong together by matching text, not by position.
        const char* category;
        // Display name; some names hold non-ASCII characters such as the em dash in one drum row,
        // which is why getCatalog decodes every field as UTF-8.
        const char* name;
        // Copied into the catalog item as it stands; some rows leave it empty, and nothing here
        // checks its form.
        const char* url;
        // In the table this is filled on exactly the rows whose directDownload is true, and empty
        // on every other row.
        const char* folder;
        // Compared verbatim by isOpenLicence, so the exact spelling and spacing decide whether the
        // item is marked open.
        const char* licence;
        // Passed through unchanged as an int; one browse-only drum row gives 0, so a reader of the
        // catalog can meet a zero size.
        int sizeMB;
        // Copied unchanged; it is true only on rows that also name a folder.
        bool directDownload;
        // True on just four rows, all in the Drums category; other Drums rows leave it false, so
        // the category alone does not tell whether a row is a kit.
        bool drumKit;
    };

    // Each address is the one the publisher gives on its own pages or repositories; an entry whose
    // location could not be confirmed has none and is listed with its button disabled. Rickenbacker
    // 4001 is published only as a repository page, so it opens that page instead of downloading.
    constexpr Row rows[] = {
        { "Pianos", "Grand Piano (Salamander)", "https://freepats.zenvoid.org/Piano/SalamanderGrandPiano/SalamanderGrandPianoV3+20161209_48khz24bit.tar.xz", "Salamander", "CC-BY 3.0", 1300, true, false },
        { "Pianos", "Upright Piano (KW)", "https://freepats.zenvoid.org/Piano/UprightPianoKW/UprightPianoKW-SFZ+FLAC-20220221.7z", "UprightKW", "CC0", 72, true, false },
        { "Pianos", "Honky-Tonk (Piano FB)", "https://github.com/freepats/old-piano-FB/releases/download/2020-04-01/PianoFB-SFZ+FLAC-20200401.7z", "PianoFB", "CC0", 35, true, false },
        { "Pianos", "Electric Pianos (Wurlitzer/CP80/Pianet)", "https://github.com/sfzinstruments/GregSullivan.E-Pianos/archive/refs/heads/master.zip", "TolvaneEP", "CC-BY 3.0", 19, true, false },
        { "Pianos", "Rhodes Mk I (jRhodes)", "https://github.com/sfzinstruments/jlearman.jRhodes3c/archive/refs/heads/master.zip", "jRhodes", "CC-BY-NC", 18, true, false },
        { "Strings", "Sonatina Symphonic Orchestra (full)", "https://github.com/peastman/sso/archive/refs/tags/v4.0.zip", "SonatinaSSO", "CC Sampling+", 1300, true, false },
        { "Guitars", "Nylon (Spanish Classical)", "https://freepats.zenvoid.org/Guitar/SpanishClassicalGuitar/SpanishClassicalGuitar-SFZ+FLAC-20190618.7z", "NylonGuitar", "CC0", 5, true, false },
        { "Guitars", "Steel-String", "https://freepats.zenvoid.org/Guitar/FSS-SteelStringGuitar/FSS-SteelStringGuitar-SFZ-20200521.tar.xz", "SteelGuitar", "CC0", 9, true, false },
        { "Guitars", "Electric (clean)", "https://github.com/freepats/electric-guitar-FSBS-clean/releases/download/2026-08-07/EGuitarFSBS-clean-bridge-small-SFZ+FLAC-20260807.7z", "ElectricGuitar", "CC0", 3, true, false },
        { "Basses", "Finger Bass (FreePats)", "https://github.com/freepats/electric-bass-YR/releases/download/2019-09-30/FingerBassYR-SFZ+FLAC-20190930.7z", "FingerBassYR", "CC0", 3, true, false },
        { "Basses", "Picked Bass (FreePats)", "https://github.com/freepats/electric-bass-YR/releases/download/2019-09-30/PickedBassYR-SFZ+FLAC-20190930.7z", "PickedBassYR", "CC0", 3, true, false },
        { "Basses", "Growly Jazz Bass", "https://github.com/sfzinstruments/karoryfer.growlybass/releases/download/v1.002/Karoryfer.Growlybass.v1.002.zip", "Growlybass", "CC0", 160, true, false },
        { "Basses", "Rickenbacker 4001 (finger / mute / slap)", "https://github.com/sfzinstruments/Project16Rickenbacker4001/", "", "CC-BY-NC-SA", 508, false, false },
        { "Woodwinds", "Recorder", "https://freepats.zenvoid.org/Wind/Recorder1/Recorder-SFZ+FLAC-20201205.7z", "Recorder", "CC0", 6, true, false },
        { "Woodwinds", "Clarinet", "https://freepats.zenvoid.org/Reed/Clarinet1/Clarinet-SFZ-20190818.tar.xz", "Clarinet", "CC0", 10, true, false },
        { "Woodwinds", "Tenor Saxophone", "https://freepats.zenvoid.org/Reed/TenorSaxophone/TenorSaxophone-SFZ-20200717.tar.xz", "TenorSax", "CC0", 14, true, false },
        { "Reed", "Button Accordion", "https://github.com/freepats/button-accordion-HN/releases/download/2024-03-29/ButtonAccordionHN-SFZ+FLAC-20240329.7z", "ButtonAccordion", "CC0", 5, true, false },
        { "Pianos", "Iowa Piano", "https://theremin.music.uiowa.edu/MISpiano.html", "", "Free Use", 500, false, false },
        { "Pianos", "Versilian Upright No.1", "", "", "Freeware", 250, false, false },
        { "Pianos", "Claustrophobic Piano", "https://www.pianobook.co.uk", "", "Pianobook", 700, false, false },
        { "Pianos", "Soft Piano (LABS)", "https://labs.spitfireaudio.com/packs/soft-piano", "", "Freeware", 600, false, false },
        { "Pianos", "Glass Piano (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Pianos", "City Piano (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 650, false, false },
        { "Pianos", "Felt Piano (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Pianos", "Piano in Blue", "", "", "Proprietary", 5000, false, false },
        { "Pianos", "1928 Steinway", "https://www.pianobook.co.uk", "", "Pianobook", 1500, false, false },
        { "Electric Pianos", "Wonder Rhodes", "https://www.pianobook.co.uk", "", "Pianobook", 900, false, false },
        { "Electric Pianos", "mRhodes", "https://www.pianobook.co.uk", "", "Pianobook", 450, false, false },
        { "Electric Pianos", "Nelv's Fender Rhodes", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Electric Pianos", "jRhodes3d (full-length)", "https://github.com/sfzinstruments/jlearman.jRhodes3d/", "", "CC-BY-NC", 160, false, false },
        { "Electric Pianos", "LABS Electric Piano", "https://labs.spitfireaudio.com", "", "Freeware", 350, false, false },
        { "Electric Pianos", "Wurlitzer 200A", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Electric Pianos", "Vintage EP", "https://www.pianobook.co.uk", "", "Pianobook", 400, false, false },
        { "Electric Pianos", "Suitcase EP", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Organs", "Pipe Organ (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 700, false, false },
        { "Organs", "Cathedral Organ", "https://www.pianobook.co.uk", "", "Pianobook", 1200, false, false },
        { "Organs", "Hammond B3", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Organs", "Gospel Organ", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "Organs", "Jazz Organ", "https://www.pianobook.co.uk", "", "Pianobook", 250, false, false },
        { "Organs", "Theatre Organ", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Strings", "VSCO 2 CE Strings", "https://versilian-studios.com/vsco-community/", "", "CC0", 1200, false, false },
        { "Strings", "Virtual Playing Orchestra", "", "", "Mixed CC", 600, false, false },
        { "Strings", "BBCSO Discover", "https://www.spitfireaudio.com/bbc-symphony-orchestra-discover", "", "Proprietary", 200, false, false },
        { "Strings", "Frozen Strings (LABS)", "https://labs.spitfireaudio.com/packs/frozen-strings", "", "Freeware", 500, false, false },
        { "Strings", "Chamber Strings", "https://www.pianobook.co.uk", "", "Pianobook", 900, false, false },
        { "Strings", "Solo Violin", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "Strings", "Solo Cello", "https://www.pianobook.co.uk", "", "Pianobook", 450, false, false },
        { "Strings", "String Quartet", "https://www.pianobook.co.uk", "", "Pianobook", 800, false, false },
        { "Brass", "VSCO Brass", "https://versilian-studios.com/vsco-community/", "", "CC0", 400, false, false },
        { "Brass", "Trumpet Ensemble", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Brass", "French Horns", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "Brass", "Trombones", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Brass", "Tuba", "https://www.pianobook.co.uk", "", "Pianobook", 250, false, false },
        { "Woodwinds", "VSCO Woodwinds", "https://versilian-studios.com/vsco-community/", "", "CC0", 350, false, false },
        { "Woodwinds", "Solo Flute", "https://www.pianobook.co.uk", "", "Pianobook", 150, false, false },
        { "Woodwinds", "Oboe", "https://www.pianobook.co.uk", "", "Pianobook", 180, false, false },
        { "Woodwinds", "Bassoon", "https://www.pianobook.co.uk", "", "Pianobook", 200, false, false },
        { "Choirs", "LABS Choir", "https://labs.spitfireaudio.com/packs/choir", "", "Freeware", 500, false, false },
        { "Choirs", "Frozen Choir (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 450, false, false },
        { "Choirs", "Men's Choir", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Choirs", "Women's Choir", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Choirs", "Chamber Choir", "https://www.pianobook.co.uk", "", "Pianobook", 450, false, false },
        { "Guitars", "Ample Guitar M Lite II", "https://www.amplesound.net/en/pro-pd.asp?id=7", "", "Freeware", 6000, false, false },
        { "Guitars", "Jazz Archtop", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Guitars", "LABS Moon Guitar", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Basses", "Ample Bass P Lite II", "https://www.amplesound.net/en/pro-pd.asp?id=19", "", "Freeware", 3000, false, false },
        { "Basses", "Upright Bass", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Basses", "Precision Bass", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Basses", "Jazz Bass", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Basses", "Fretless Bass", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Basses", "Black And Blue (two 5-string basses)", "https://shop.karoryfer.com/pages/free-black-and-blue-basses", "", "CC0", 300, false, false },
        { "Basses", "Fashionbass (Jazz)", "https://shop.karoryfer.com/pages/free-fashionbass", "", "CC0", 200, false, false },
        { "Basses", "Pastabass (Bass VI)", "https://shop.karoryfer.com/pages/free-pastabass", "", "CC0", 200, false, false },
        { "Basses", "Swagbass", "https://shop.karoryfer.com/pages/free-swagbass", "", "CC0", 200, false, false },
        { "Basses", "Standard Bass (multi-articulation)", "https://unreal-instruments.wixsite.com/unreal-instruments/standard-bass", "", "Custom", 200, false, false },
        { "Drums", "DRSKit (minimal)", "", "DRSKitMinimal", "CC-BY-SA 3.0", 478, true, true },
        { "Drums", "Skarnel Kit (20% bleed)", "", "SkarnelKit", "CC-BY 3.0", 915, true, true },
        { "Drums", "Torvbrack (large)", "", "Torvbrack", "CC-BY-SA", 1040, true, true },
        { "Drums", "Crocell / full kits (browse — multi-GB)", "https://drumgizmo.org/wiki/doku.php?id=kits", "", "CC-BY-SA", 0, false, true },
        { "Drums", "DrumGizmo Crocell Kit", "https://drumgizmo.org/wiki/doku.php?id=kits:crocellkit", "", "Open Source", 1500, false, false },
        { "Drums", "MT Power DrumKit", "https://www.powerdrumkit.com/", "", "Freeware", 900, false, false },
        { "Drums", "Vintage Kit", "https://www.pianobook.co.uk", "", "Pianobook", 1200, false, false },
        { "Drums", "Jazz Kit", "https://www.pianobook.co.uk", "", "Pianobook", 900, false, false },
        { "Drums", "Brush Kit", "https://www.pianobook.co.uk", "", "Pianobook", 700, false, false },
        { "Mallets", "Glockenspiel (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 150, false, false },
        { "Mallets", "Music Box (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 200, false, false },
        { "Mallets", "Vibraphone", "https://www.pianobook.co.uk", "", "Pianobook", 400, false, false },
        { "Mallets", "Marimba", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Mallets", "Celesta", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "World", "Charango (LABS)", "https://labs.spitfireaudio.com/packs/charango", "", "Freeware", 250, false, false },
        { "World", "Dulcimer (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 300, false, false },
        { "World", "Mandolin (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 300, false, false },
        { "World", "Oud", "https://www.pianobook.co.uk", "", "Pianobook", 400, false, false },
        { "World", "Erhu", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "World", "Koto", "https://www.pianobook.co.uk", "", "Pianobook", 400, false, false },
        { "World", "Shamisen", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "World", "Duduk", "https://www.pianobook.co.uk", "", "Pianobook", 250, false, false },
        { "Atmospheres", "Tape Orchestra (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Atmospheres", "Arctic Swells (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 450, false, false },
        { "Atmospheres", "Amplified Cello Quartet (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 600, false, false },
        { "Atmospheres", "Drone Strings", "https://www.pianobook.co.uk", "", "Pianobook", 800, false, false },
        { "Atmospheres", "Cinematic Textures", "https://www.pianobook.co.uk", "", "Pianobook", 1200, false, false },
    };

    // Builds a juce::String from a row's null-terminated text, reading the bytes as UTF-8.
    juce::String utf8 (const char* text)
    {
        // JUCE's plain const char* constructor treats its input as ASCII, so a multi-byte
        // character such as the em dash would be misread; wrapping the pointer in CharPointer_UTF8
        // makes JUCE decode those bytes as UTF-8.
        return juce::String (juce::CharPointer_UTF8 (text));
    }
}

// Decides by exact, case-sensitive membership in a fixed list of five licence names; unlike the
// helpers above it sits outside the anonymous namespace, so it has external linkage.
bool isOpenLicence (const juce::String& licence)
{
    // Worked cases from the table: CC0, CC-BY 3.0, CC-BY-SA and CC-BY-SA 3.0 match, while
    // CC-BY-NC, CC-BY-NC-SA, CC Sampling+, Mixed CC, Freeware, Pianobook and Proprietary do not,
    // and a stray space or a different case also fails. The StringArray is built afresh on every
    // call.
    return juce::StringArray { "CC0", "CC-BY 3.0", "CC-BY-SA", "CC-BY-SA 3.0", "Open Source" }.contains (licence);
}

// Returns the same vector on every call; it is built on first use and lives until the program
// exits, so callers may keep the reference or iterators into it.
const std::vector<CatalogItem>& getCatalog()
{
    // A function-local static is initialised only once, and C++ makes that first initialisation
    // thread-safe, so threads that call this at the same moment all wait for and then share one
    // finished vector.
    static const std::vector<CatalogItem> catalog = []
    {
        // Filled in table order, and that order becomes the catalog's order.
        std::vector<CatalogItem> items;
        // One item per row; the braced values fill CatalogItem in the order category, name, url,
        // folder, licence, open flag, size, directDownload, drumKit, so a field added to
        // CatalogItem needs its value inserted at the matching position. The licence text is
        // converted twice, once to be stored and once for the open check.
        for (const auto& row : rows)
            items.push_back ({ utf8 (row.category), utf8 (row.name), utf8 (row.url), utf8 (row.folder), utf8 (row.licence),
                               isOpenLicence (utf8 (row.licence)), row.sizeMB, row.directDownload, row.drumKit });
        // After this lambda runs, nothing in this file reads the rows table again; every later
        // caller sees only the cached vector.
        return items;
    }();
    return catalog;
}
