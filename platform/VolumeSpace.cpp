/*
 * Reads the volume's inode counts through statvfs; a failed call, or a volume reporting zero
 * inodes in total, reads as not full.
 */
#include "platform/VolumeSpace.h"

#include <sys/statvfs.h>

namespace Platform
{
    bool isOutOfInodes (const juce::File& file)
    {
        struct statvfs volume {};
        if (::statvfs (file.getFullPathName().toRawUTF8(), &volume) != 0)
            return false;
        return volume.f_files > 0 && volume.f_favail == 0;
    }
}
