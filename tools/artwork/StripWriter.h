#pragma once

#include "FilmstripImageSet.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

/**
    Renders a control's 128 frames and writes them as four quarter strips of 32 cells each, side by
    side, named stem + "_q1.png" .. stem + "_q4.png": the layout the editor's image set reads; and
    strips of a picture's few states.
*/
class StripWriter
{
public:
    /** Draws one frame into a cleared cell image of the strip's cell size. */
    using FramePainter = std::function<void(juce::Image& cell, int frame)>;

    static constexpr int framesPerQuarter = 32;
    static constexpr int quarters = 4;

    /** Renders and writes the four files into `folder`; false if a file could not be written. */
    static bool write(const juce::File& folder, const juce::String& stem,
                      FilmstripImageSet::Resolution resolution, juce::Point<int> cellSize,
                      const FramePainter& paintFrame);

    /** Renders `numCells` cells side by side into one strip and writes it as `file`; false if it
        could not be written. */
    static bool writeCells(const juce::File& file, int numCells, juce::Point<int> cellSize,
                           const FramePainter& paintCell);

    /** Writes an image as PNG, replacing any older file; false on failure. */
    static bool writePng(const juce::Image& image, const juce::File& file);
};
