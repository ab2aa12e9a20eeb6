#pragma once

#include <juce_graphics/juce_graphics.h>

// The files compiled into the program (backgrounds, section skins, control images, drum icons, the
// AI generator's system prompt).
// Resource names are the file names made into identifiers ("knob_macro.png" is "knob_macro_png").

// The bytes and byte count of the resource with that resource name; nullptr and 0 for a null or
// empty name or one that is not compiled in.
const char* findEmbeddedResource (const char* resourceName, int& byteCount);

// The bytes and byte count of the first resource with that file name (case-sensitive); nullptr and 0
// when no compiled-in file has that name.
const char* findEmbeddedResourceByFileName (const juce::String& fileName, int& byteCount);

// The decoded image of the first resource with that file name (case-sensitive), shared through the
// image cache; a null image when no file has that name or its data does not decode.
juce::Image loadEmbeddedImage (const juce::String& fileName);
