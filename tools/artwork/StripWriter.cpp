/*
 * Paints cells one at a time and joins them left to right into PNG strips. write() hands each
 * quarter to writeCells() with a painter that shifts the index, and writePng() encodes the result.
 * The first failure stops the run, leaving strips already written in place.
 */
#include "StripWriter.h"

#include "FastPng.h"

bool StripWriter::write(const juce::File& folder, const juce::String& stem,
                        FilmstripImageSet::Resolution resolution, juce::Point<int> cellSize,
                        const FramePainter& paintFrame)
{
    for (int quarter = 0; quarter < quarters; ++quarter)
    {
        const auto name = FilmstripImageSet::fileName(stem + "_q" + juce::String(quarter + 1), resolution);
        // The painter sees frame numbers, not cell numbers: quarter 2, cell 5 asks for frame 2 *
        // 32 + 5 = 69, stored in "_q3".
        if (!writeCells(folder.getChildFile(name), framesPerQuarter, cellSize,
                        [&](juce::Image& cell, int index)
                        { paintFrame(cell, quarter * framesPerQuarter + index); }))
            return false;
    }
    return true;
}

bool StripWriter::writeCells(const juce::File& file, int numCells, juce::Point<int> cellSize,
                             const FramePainter& paintCell)
{
    juce::Image strip(juce::Image::ARGB, cellSize.x * numCells, cellSize.y, true);
    {
        juce::Graphics g(strip);
        for (int index = 0; index < numCells; ++index)
        {
            juce::Image cell(juce::Image::ARGB, cellSize.x, cellSize.y, true);
            paintCell(cell, index);
            g.drawImageAt(cell, index * cellSize.x, 0);
        }
    }
    return writePng(strip, file);
}

bool StripWriter::writePng(const juce::Image& image, const juce::File& file)
{
    // A JUCE file stream appends to an existing file, so the old one goes first.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && FastPng::write(image, stream);
}
