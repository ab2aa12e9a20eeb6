#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One downloadable pack of the built-in catalogue.
struct CatalogItem
{
    juce::String category;
    juce::String name;
    juce::String url;      // the archive for direct entries, else a web page; empty when none is known
    juce::String folder;   // pack folder under the Instruments folder; empty for web pages
    juce::String licence;
    bool openLicence = false;
    int sizeMB = 0;
    bool directDownload = false;
    bool drumKit = false;
};

// The 102 entries in their fixed order, built once.
const std::vector<CatalogItem>& getCatalog();

// The licences under which a pack may be shared freely.
bool isOpenLicence (const juce::String& licence);
