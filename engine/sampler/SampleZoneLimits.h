#pragma once

#include "engine/sampler/SampleZone.h"

// Brings every field of a zone from any source (files, host state, importers, panels) into its range:
// keys and velocities 0..127, finite gain and pan in range, sane round-robin and loop values.
// Limits that depend on the sample's length are applied by the sound that plays it.
SampleZone limitZoneFields (SampleZone zone);
