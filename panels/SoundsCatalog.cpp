#include "panels/SoundsCatalog.h"

namespace
{
    struct Row
    {
        const char* category;
        const char* name;
        const char* url;
        const char* folder;
        const char* licence;
        int sizeMB;
        bool directDownload;
        bool drumKit;
    };

    // Addresses are filled in only where the pack's real public location is known; an entry without
    // one is listed with its download disabled.
    constexpr Row rows[] = {
        { "Pianos", "Grand Piano (Salamander)", "", "Salamander", "CC-BY 3.0", 1300, true, false },
        { "Pianos", "Upright Piano (KW)", "", "UprightKW", "CC0", 72, true, false },
        { "Pianos", "Honky-Tonk (Piano FB)", "", "PianoFB", "CC0", 35, true, false },
        { "Pianos", "Electric Pianos (Wurlitzer/CP80/Pianet)", "", "TolvaneEP", "CC-BY 3.0", 19, true, false },
        { "Pianos", "Rhodes Mk I (jRhodes)", "", "jRhodes", "CC-BY-NC", 18, true, false },
        { "Strings", "Sonatina Symphonic Orchestra (full)", "", "SonatinaSSO", "CC Sampling+", 1300, true, false },
        { "Guitars", "Nylon (Spanish Classical)", "", "NylonGuitar", "CC0", 5, true, false },
        { "Guitars", "Steel-String", "", "SteelGuitar", "CC0", 9, true, false },
        { "Guitars", "Electric (clean)", "", "ElectricGuitar", "CC0", 3, true, false },
        { "Basses", "Finger Bass (FreePats)", "", "FingerBassYR", "CC0", 3, true, false },
        { "Basses", "Picked Bass (FreePats)", "", "PickedBassYR", "CC0", 3, true, false },
        { "Basses", "Growly Jazz Bass", "", "Growlybass", "CC0", 160, true, false },
        { "Basses", "Rickenbacker 4001 (finger / mute / slap)", "", "Rickenbacker4001", "CC-BY-NC-SA", 508, true, false },
        { "Woodwinds", "Recorder", "", "Recorder", "CC0", 6, true, false },
        { "Woodwinds", "Clarinet", "", "Clarinet", "CC0", 10, true, false },
        { "Woodwinds", "Tenor Saxophone", "", "TenorSax", "CC0", 14, true, false },
        { "Reed", "Button Accordion", "", "ButtonAccordion", "CC0", 5, true, false },
        { "Pianos", "Iowa Piano", "", "", "Free Use", 500, false, false },
        { "Pianos", "Versilian Upright No.1", "", "", "Freeware", 250, false, false },
        { "Pianos", "Claustrophobic Piano", "https://www.pianobook.co.uk", "", "Pianobook", 700, false, false },
        { "Pianos", "Soft Piano (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 600, false, false },
        { "Pianos", "Glass Piano (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Pianos", "City Piano (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 650, false, false },
        { "Pianos", "Felt Piano (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Pianos", "Piano in Blue", "", "", "Proprietary", 5000, false, false },
        { "Pianos", "1928 Steinway", "https://www.pianobook.co.uk", "", "Pianobook", 1500, false, false },
        { "Electric Pianos", "Wonder Rhodes", "https://www.pianobook.co.uk", "", "Pianobook", 900, false, false },
        { "Electric Pianos", "mRhodes", "https://www.pianobook.co.uk", "", "Pianobook", 450, false, false },
        { "Electric Pianos", "Nelv's Fender Rhodes", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Electric Pianos", "jRhodes3d (full-length)", "", "", "CC-BY-NC", 160, false, false },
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
        { "Strings", "VSCO 2 CE Strings", "", "", "CC0", 1200, false, false },
        { "Strings", "Virtual Playing Orchestra", "", "", "Mixed CC", 600, false, false },
        { "Strings", "BBCSO Discover", "https://www.spitfireaudio.com", "", "Proprietary", 200, false, false },
        { "Strings", "Frozen Strings (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Strings", "Chamber Strings", "https://www.pianobook.co.uk", "", "Pianobook", 900, false, false },
        { "Strings", "Solo Violin", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "Strings", "Solo Cello", "https://www.pianobook.co.uk", "", "Pianobook", 450, false, false },
        { "Strings", "String Quartet", "https://www.pianobook.co.uk", "", "Pianobook", 800, false, false },
        { "Brass", "VSCO Brass", "", "", "CC0", 400, false, false },
        { "Brass", "Trumpet Ensemble", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Brass", "French Horns", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "Brass", "Trombones", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Brass", "Tuba", "https://www.pianobook.co.uk", "", "Pianobook", 250, false, false },
        { "Woodwinds", "VSCO Woodwinds", "", "", "CC0", 350, false, false },
        { "Woodwinds", "Solo Flute", "https://www.pianobook.co.uk", "", "Pianobook", 150, false, false },
        { "Woodwinds", "Oboe", "https://www.pianobook.co.uk", "", "Pianobook", 180, false, false },
        { "Woodwinds", "Bassoon", "https://www.pianobook.co.uk", "", "Pianobook", 200, false, false },
        { "Choirs", "LABS Choir", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Choirs", "Frozen Choir (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 450, false, false },
        { "Choirs", "Men's Choir", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Choirs", "Women's Choir", "https://www.pianobook.co.uk", "", "Pianobook", 300, false, false },
        { "Choirs", "Chamber Choir", "https://www.pianobook.co.uk", "", "Pianobook", 450, false, false },
        { "Guitars", "Ample Guitar M Lite II", "https://www.amplesound.net", "", "Freeware", 6000, false, false },
        { "Guitars", "Jazz Archtop", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Guitars", "LABS Moon Guitar", "https://labs.spitfireaudio.com", "", "Freeware", 500, false, false },
        { "Basses", "Ample Bass P Lite II", "https://www.amplesound.net", "", "Freeware", 3000, false, false },
        { "Basses", "Upright Bass", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Basses", "Precision Bass", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Basses", "Jazz Bass", "https://www.pianobook.co.uk", "", "Pianobook", 600, false, false },
        { "Basses", "Fretless Bass", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Basses", "Black And Blue (two 5-string basses)", "", "", "CC0", 300, false, false },
        { "Basses", "Fashionbass (Jazz)", "", "", "CC0", 200, false, false },
        { "Basses", "Pastabass (Bass VI)", "", "", "CC0", 200, false, false },
        { "Basses", "Swagbass", "", "", "CC0", 200, false, false },
        { "Basses", "Standard Bass (multi-articulation)", "", "", "Custom", 200, false, false },
        { "Drums", "DRSKit (minimal)", "", "DRSKitMinimal", "CC-BY-SA 3.0", 478, true, true },
        { "Drums", "Skarnel Kit (20% bleed)", "", "SkarnelKit", "CC-BY 3.0", 915, true, true },
        { "Drums", "Torvbrack (large)", "", "Torvbrack", "CC-BY-SA", 1040, true, true },
        { "Drums", "Crocell / full kits (browse — multi-GB)", "https://drumgizmo.org", "", "CC-BY-SA", 0, false, true },
        { "Drums", "DrumGizmo Crocell Kit", "https://drumgizmo.org", "", "Open Source", 1500, false, false },
        { "Drums", "MT Power DrumKit", "https://www.powerdrumkit.com", "", "Freeware", 900, false, false },
        { "Drums", "Vintage Kit", "https://www.pianobook.co.uk", "", "Pianobook", 1200, false, false },
        { "Drums", "Jazz Kit", "https://www.pianobook.co.uk", "", "Pianobook", 900, false, false },
        { "Drums", "Brush Kit", "https://www.pianobook.co.uk", "", "Pianobook", 700, false, false },
        { "Mallets", "Glockenspiel (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 150, false, false },
        { "Mallets", "Music Box (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 200, false, false },
        { "Mallets", "Vibraphone", "https://www.pianobook.co.uk", "", "Pianobook", 400, false, false },
        { "Mallets", "Marimba", "https://www.pianobook.co.uk", "", "Pianobook", 500, false, false },
        { "Mallets", "Celesta", "https://www.pianobook.co.uk", "", "Pianobook", 350, false, false },
        { "World", "Charango (LABS)", "https://labs.spitfireaudio.com", "", "Freeware", 250, false, false },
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

    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }
}

bool isOpenLicence (const juce::String& licence)
{
    return juce::StringArray { "CC0", "CC-BY 3.0", "CC-BY-SA", "CC-BY-SA 3.0", "Open Source" }.contains (licence);
}

const std::vector<CatalogItem>& getCatalog()
{
    static const std::vector<CatalogItem> catalog = []
    {
        std::vector<CatalogItem> items;
        for (const auto& row : rows)
            items.push_back ({ utf8 (row.category), utf8 (row.name), utf8 (row.url), utf8 (row.folder), utf8 (row.licence),
                               isOpenLicence (utf8 (row.licence)), row.sizeMB, row.directDownload, row.drumKit });
        return items;
    }();
    return catalog;
}
