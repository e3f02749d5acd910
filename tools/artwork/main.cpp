#include "ArtworkGenerator.h"

#include <iostream>

/*  ondrel-artwork OUTPUT_FOLDER FONT_FILE

    Draws the editor's pictures into OUTPUT_FOLDER (created if needed). The output depends only on
    this program and the font, byte for byte, so the build can regenerate it at will.
*/
int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: ondrel-artwork OUTPUT_FOLDER FONT_FILE\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const ArtFont font(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    if (!font.isValid())
    {
        std::cerr << "ondrel-artwork: cannot read the font " << argv[2] << "\n";
        return 2;
    }
    if (!output.createDirectory() || !ArtworkGenerator(font).writeAll(output))
    {
        std::cerr << "ondrel-artwork: cannot write into " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
