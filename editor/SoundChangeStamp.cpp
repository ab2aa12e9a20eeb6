/*
 * Stamps at construction, so a fresh stamp starts out not outlived.
 */
#include "editor/SoundChangeStamp.h"

#include <utility>

SoundChangeStamp::SoundChangeStamp (Count count) : soundChanges (std::move (count))
{
    take();
}
