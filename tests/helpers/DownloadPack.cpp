// Downloads one pack into an Instruments folder in a process of its own and prints the result on a line
// ("" on success): tests run it as a user who is not root, or kill it mid-way as a host may be killed.
// Arguments: the Instruments folder, the address, the folder name and, optionally, the bsdtar to use.
#include "content/PackDownload.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    PackDownload::Tools tools;
    if (argc == 5)
        tools.tar = juce::File (juce::String::fromUTF8 (argv[4]));
    const auto result = PackDownload::downloadPack (juce::File (juce::String::fromUTF8 (argv[1])), juce::String::fromUTF8 (argv[2]),
                                                    juce::String::fromUTF8 (argv[3]), false, nullptr, tools);
    std::cout << "result: " << result << std::endl;
    return result.isEmpty() ? 0 : 1;
}
