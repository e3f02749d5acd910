// ondrel_gui_bench: what the window costs. Loading the pictures with the first plug-in instance and
// with every further one, their decoded memory and their size on disk, the repaint the glow causes
// about 30 times a second while audio plays, and opening the window. Times are wall-clock
// milliseconds on the message thread with JUCE's software renderer; each is the median of several
// runs, since other work on a shared machine only ever slows a run down.
//
// usage: ondrel_gui_bench

#include "FilmstripRenderer.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "SyntheticImages.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <set>
#include <vector>

namespace
{
constexpr int kFurtherInstances = 20;
constexpr int kPaintRuns = 60;
constexpr int kOpenRuns = 15;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

template <typename Work>
double medianMs(int runs, Work&& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = nowMs();
        work();
        times.push_back(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printRow(const std::string& what, double value, const std::string& unit, double target)
{
    std::cout << std::left << std::setw(44) << what << std::right << std::setw(9) << std::fixed
              << std::setprecision(2) << value << " " << std::left << std::setw(3) << unit
              << "  target <= " << std::setprecision(0) << target << " " << unit
              << (value <= target ? "" : "   MISSED") << "\n";
}

/** Bytes of decoded pixels, counting pictures shared between images once. */
double decodedMegabytes(const FilmstripRenderer& images)
{
    std::set<juce::ImagePixelData*> counted;
    double bytes = 0.0;
    const auto add = [&](const juce::Image& image)
    {
        if (image.isValid() && counted.insert(image.getPixelData()).second)
        {
            const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
            bytes += (double)pixels.lineStride * pixels.height;
        }
    };
    add(images.baseImage);
    add(images.glowImage);
    for (int control = 0; control < FilmstripRenderer::numControls; ++control)
        for (int q = 0; q < FilmstripRenderer::numQuarters; ++q)
        {
            add(images.strips[(size_t)control][(size_t)q]);
            add(images.shadowStrips[(size_t)control][(size_t)q]);
        }
    return bytes / (1024.0 * 1024.0);
}

double pngMegabytes(const juce::File& folder)
{
    double bytes = 0.0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*.png"))
        bytes += (double)entry.getFileSize();
    return bytes / (1024.0 * 1024.0);
}

/** The repaint a glow step causes: the whole window, its labels and taskbar included. */
double glowTickMs(TLOndrelUnderwaterEffectAudioProcessor& processor, int width, int height)
{
    TLOndrelUnderwaterEffectAudioProcessorEditor editor(processor, processor.apvts);
    editor.setSize(width, height);
    juce::Image window(juce::Image::RGB, width, height, false);
    juce::Graphics g(window);
    editor.paintEntireComponent(g, false); // builds the caches, as the window's first paint does

    float level = 0.5f;
    return medianMs(kPaintRuns,
                    [&]
                    {
                        level = level > 0.5f ? 0.45f : 0.55f;
                        editor.setGlowLevel(level);
                        editor.paintEntireComponent(g, false);
                    });
}

double openEditorMs(TLOndrelUnderwaterEffectAudioProcessor& processor)
{
    return medianMs(kOpenRuns,
                    [&]
                    {
                        TLOndrelUnderwaterEffectAudioProcessorEditor editor(processor, processor.apvts);
                        juce::Image window(juce::Image::RGB, editor.getWidth(), editor.getHeight(), false);
                        juce::Graphics g(window);
                        editor.paintEntireComponent(g, false);
                    });
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto firstStart = nowMs();
    auto first = std::make_unique<TLOndrelUnderwaterEffectAudioProcessor>();
    const auto firstMs = nowMs() - firstStart;

    std::vector<std::unique_ptr<TLOndrelUnderwaterEffectAudioProcessor>> further;
    const auto furtherStart = nowMs();
    for (int i = 0; i < kFurtherInstances; ++i)
        further.push_back(std::make_unique<TLOndrelUnderwaterEffectAudioProcessor>());
    const auto furtherMs = (nowMs() - furtherStart) / kFurtherInstances;

    const auto resources = FilmstripRenderer::findResourceFolder(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile));
    const auto hasArtwork = first->filmstripRenderer.baseImage.isValid();
    std::cout << "Pictures: "
              << (hasArtwork ? resources.getFullPathName()
                             : "none found in " + resources.getFullPathName() +
                                   "; timing synthetic ones of the artwork's sizes")
              << "\n\n";

    printRow("first plug-in instance, with its pictures", firstMs, "ms", 150);
    printRow("each further instance (of " + std::to_string(kFurtherInstances) + ")", furtherMs, "ms", 5);

    if (!hasArtwork)
        SyntheticImages::realistic().fill(first->filmstripRenderer);
    printRow("decoded pictures per process", decodedMegabytes(first->filmstripRenderer), "MB", 128);
    if (hasArtwork)
        printRow("PNG files per bundle", pngMegabytes(resources), "MB", 12);

    printRow("glow tick, whole window 1152 x 647", glowTickMs(*first, 1152, 647), "ms", 4);
    printRow("glow tick, whole window 1920 x 1079", glowTickMs(*first, 1920, 1079), "ms", 10);
    printRow("opening the window (construct, first paint)", openEditorMs(*first), "ms", 50);
    return 0;
}
