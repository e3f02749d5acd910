#include "StripWriter.h"

#include "FastPng.h"

bool StripWriter::write(const juce::File& folder, const juce::String& stem,
                        FilmstripImageSet::Resolution resolution, juce::Point<int> cellSize,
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
        const auto name = FilmstripImageSet::fileName(stem + "_q" + juce::String(quarter + 1), resolution);
        if (!writePng(strip, folder.getChildFile(name)))
            return false;
    }
    return true;
}

bool StripWriter::writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && FastPng::write(image, stream);
}
