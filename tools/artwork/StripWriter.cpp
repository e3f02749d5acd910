#include "StripWriter.h"

bool StripWriter::write(const juce::File& folder, const juce::String& stem, juce::Point<int> cellSize,
                        const FramePainter& paintFrame)
{
    for (int quarter = 0; quarter < quarters; ++quarter)
    {
        juce::Image strip(juce::Image::ARGB, cellSize.x * framesPerQuarter, cellSize.y, true);
        {
            juce::Graphics g(strip);
            for (int cell = 0; cell < framesPerQuarter; ++cell)
            {
                juce::Image frame(juce::Image::ARGB, cellSize.x, cellSize.y, true);
                paintFrame(frame, quarter * framesPerQuarter + cell);
                g.drawImageAt(frame, cell * cellSize.x, 0);
            }
        }
        if (!writePng(strip, folder.getChildFile(stem + "_q" + juce::String(quarter + 1) + ".png")))
            return false;
    }
    return true;
}

bool StripWriter::writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}
