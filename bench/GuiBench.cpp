// ondrel_gui_bench: what the window costs. Creating plug-in instances (which decode no picture),
// opening the first window at each screen scale (which decodes its pictures) and reopening it once
// closed, the pictures' decoded memory and size on disk at each resolution, and at screen scales 1
// and 2 the repaint the glow causes about 30 times a second while audio plays and a step of a drag of
// the window's corner. Times are milliseconds of CPU time of the message thread, with JUCE's software
// renderer, except where a row says "all threads" or "wall": repeated ones give the fastest of several
// runs, since other work on a shared machine only ever slows a run down.
//
// usage: ondrel_gui_bench

#include "BenchSupport.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "SharedImageSet.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <limits>
#include <set>
#include <vector>

namespace
{
constexpr int kFurtherInstances = 20;
constexpr int kPaintRuns = 60;
constexpr int kOpenRuns = 15;
constexpr int kResizeRuns = 3;
constexpr int kRebuildRuns = 3;

constexpr int kOpenWidth = 1152, kOpenHeight = 647;
constexpr int kLargestWidth = 1920, kLargestHeight = 1079;
constexpr int kResizeStep = 48; // pixels of width per step of the drag

/** What the window may cost at one screen scale, in milliseconds: the glow repaints about 30 times a
    second while audio plays, and a drag should follow the mouse at 15 to 30 steps a second. */
struct WindowTargets
{
    double glowTickOpen, glowTickLargest, resizeStep;
};
constexpr WindowTargets kScaleOneTargets{4.0, 10.0, 30.0};
// Four times the pixels: three times the time (the glow's blend dominates and the copy grows less).
constexpr WindowTargets kScaleTwoTargets{12.0, 30.0, 60.0};

using Editor = TLOndrelUnderwaterEffectAudioProcessorEditor;

using Processor = TLOndrelUnderwaterEffectAudioProcessor;

/** The window the processor opens for a host. */
std::unique_ptr<Editor> openEditor(Processor& processor)
{
    return std::unique_ptr<Editor>(dynamic_cast<Editor*>(processor.createEditor()));
}
using Resolution = FilmstripImageSet::Resolution;

double nowMs()
{
    return bench::threadCpuSeconds() * 1000.0;
}

double wallMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** CPU time of every thread of the process: what the decoding threads spent together. */
double processCpuMs()
{
    return (double)std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

template <typename Work>
double fastestMs(int runs, Work&& work)
{
    double fastest = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run)
    {
        const auto start = nowMs();
        work();
        fastest = std::min(fastest, nowMs() - start);
    }
    return fastest;
}

void printValue(const std::string& what, double value, const std::string& unit)
{
    std::cout << std::left << std::setw(52) << what << std::right << std::setw(9) << std::fixed
              << std::setprecision(2) << value << " " << std::left << std::setw(3) << unit;
}

void printFigure(const std::string& what, double value, const std::string& unit)
{
    printValue(what, value, unit);
    std::cout << "\n";
}

void printRow(const std::string& what, double value, const std::string& unit, double target)
{
    printValue(what, value, unit);
    std::cout << "  target <= " << std::setprecision(0) << target << " " << unit
              << (value <= target ? "" : "   MISSED") << "\n";
}

juce::File resourceFolder()
{
    return FilmstripImageSet::findResourceFolder(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

/** The pictures every window of the process shares: the processors' own, while any lives. */
juce::SharedResourcePointer<SharedImageSet> sharedImages()
{
    return {};
}

/** Asks for every quarter strip of `images`, which decodes those it was made without. */
void decodeEveryQuarter(const FilmstripImageSet& images)
{
    for (int control = 0; control < FilmstripImageSet::numControls; ++control)
        for (int q = 0; q < FilmstripImageSet::numQuarters; ++q)
            images.getQuarter(control, q);
}

/** Bytes of decoded pixels, counting pictures shared between images once. */
double decodedMegabytes(const FilmstripImageSet& images)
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
    for (int control = 0; control < FilmstripImageSet::numControls; ++control)
        for (int q = 0; q < FilmstripImageSet::numQuarters; ++q)
        {
            add(images.getQuarter(control, q));
            add(images.shadowStrips[(size_t)control][(size_t)q]);
        }
    return bytes / (1024.0 * 1024.0);
}

double pngMegabytes(const juce::File& folder, const juce::String& pattern)
{
    double bytes = 0.0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, pattern))
        bytes += (double)entry.getFileSize();
    return bytes / (1024.0 * 1024.0);
}

/** A window-sized picture in physical pixels and a context that paints into it as a screen with
    `scale` physical pixels per window pixel does. */
struct ScaledCanvas
{
    ScaledCanvas(int width, int height, float scale)
        : image(juce::Image::RGB, juce::roundToInt((float)width * scale),
                juce::roundToInt((float)height * scale), false),
          g(image)
    {
        g.addTransform(juce::AffineTransform::scale(scale));
    }

    juce::Image image;
    juce::Graphics g;
};

/** Creating instances, as a host's scan or a session load does: no picture may be decoded. */
void printInstanceRows(std::vector<std::unique_ptr<Processor>>& instances)
{
    const auto firstStart = nowMs();
    instances.push_back(std::make_unique<Processor>());
    printRow("first plug-in instance", nowMs() - firstStart, "ms", 10);

    const auto furtherStart = nowMs();
    for (int i = 0; i < kFurtherInstances; ++i)
        instances.push_back(std::make_unique<Processor>());
    printRow("each further instance (of " + std::to_string(kFurtherInstances) + ")",
             (nowMs() - furtherStart) / kFurtherInstances, "ms", 10);
}

/** The first window painted at `scale` decodes that scale's pictures on up to four threads, so
    its cost is the CPU time of all threads (and its wall time is given too); closing the last window
    keeps the pictures for a while, so a window reopened soon after decodes nothing. */
void printOpeningRows(Processor& processor, float scale, double firstWindowTargetMs)
{
    const auto at = ", scale " + juce::String(scale, 0).toStdString();
    const auto openAndPaint = [&]
    {
        const auto window = openEditor(processor);
        ScaledCanvas canvas(window->getWidth(), window->getHeight(), scale);
        window->paintEntireComponent(canvas.g, false);
    };

    const auto start = wallMs();
    const auto cpuStart = processCpuMs();
    openAndPaint();
    printRow("first window with its pictures, all threads" + at, processCpuMs() - cpuStart, "ms",
             firstWindowTargetMs);
    printFigure("  the same, wall time", wallMs() - start, "ms");

    // What the first window left for its own thread to decode once it is on screen.
    const auto restStart = processCpuMs();
    decodeEveryQuarter(*sharedImages()->acquire(resourceFolder(), FilmstripImageSet::resolutionFor(scale)));
    printFigure("  the strips it left, decoded after it shows, off the message thread",
                processCpuMs() - restStart, "ms");
    printRow("window reopened after the last closed" + at, fastestMs(kOpenRuns, openAndPaint), "ms", 50);
}

/** Decoded memory and disk size of each resolution's pictures. */
void printPictureRows()
{
    const auto folder = resourceFolder();
    const auto standard = sharedImages()->acquire(folder, Resolution::standard);
    printRow("decoded standard pictures per process", decodedMegabytes(*standard), "MB", 128);
    const auto high = sharedImages()->acquire(folder, Resolution::high);
    printRow("decoded high-resolution pictures per process", decodedMegabytes(*high), "MB", 256);

    printRow("PNG files per bundle, standard",
             pngMegabytes(folder, "*.png") - pngMegabytes(folder, "*@2x.png"), "MB", 24);
    printRow("PNG files per bundle, high resolution", pngMegabytes(folder, "*@2x.png"), "MB", 48);
}

/** The repaint a glow step causes: the whole window, its labels and taskbar included. */
double glowTickMs(Processor& processor, int width, int height, float scale)
{
    const auto editorWindow = openEditor(processor);
    auto& editor = *editorWindow;
    editor.setSize(width, height);
    ScaledCanvas canvas(width, height, scale);
    editor.paintEntireComponent(canvas.g, false); // builds the layers, as the window's first paint does

    float level = 0.5f;
    return fastestMs(kPaintRuns,
                     [&]
                     {
                         level = level > 0.5f ? 0.45f : 0.55f;
                         editor.setGlowLevel(level);
                         editor.paintEntireComponent(canvas.g, false);
                     });
}

int heightAt(int width)
{
    return juce::jmin(kLargestHeight, juce::roundToInt((float)width * 9.0f / 16.0f));
}

/** One step of the corner dragged from the opening width to the largest: the new layout and the
    repaint it causes, averaged over the steps of a drag. */
double resizeStepMs(Processor& processor, float scale)
{
    const auto editorWindow = openEditor(processor);
    auto& editor = *editorWindow;
    ScaledCanvas canvas(kLargestWidth, kLargestHeight, scale);
    editor.paintEntireComponent(canvas.g, false); // the window as it opened, its layers built

    double fastest = std::numeric_limits<double>::max();
    for (int run = 0; run < kResizeRuns; ++run)
    {
        editor.setSize(kOpenWidth, kOpenHeight);
        double total = 0.0;
        int steps = 0;
        for (int width = kOpenWidth + kResizeStep; width <= kLargestWidth; width += kResizeStep, ++steps)
        {
            const auto start = nowMs();
            editor.setSize(width, heightAt(width));
            editor.paintEntireComponent(canvas.g, false);
            total += nowMs() - start;
        }
        fastest = std::min(fastest, total / steps);
    }
    return fastest;
}

/** The repaint that builds every layer afresh once a drag to the largest size has settled. */
double settledRebuildMs(Processor& processor, float scale)
{
    ScaledCanvas canvas(kLargestWidth, kLargestHeight, scale);
    double fastest = std::numeric_limits<double>::max();
    for (int run = 0; run < kRebuildRuns; ++run)
    {
        const auto editorWindow = openEditor(processor);
        auto& editor = *editorWindow;
        editor.setSize(kLargestWidth, kLargestHeight);
        const auto start = nowMs();
        editor.paintEntireComponent(canvas.g, false);
        fastest = std::min(fastest, nowMs() - start);
    }
    return fastest;
}

/** The glow and resize rows at one screen scale. */
void printWindowRowsAtScale(Processor& processor, float scale, const WindowTargets& targets)
{
    const auto at = ", scale " + juce::String(scale, 0).toStdString();
    printRow("glow tick, whole window 1152 x 647" + at, glowTickMs(processor, kOpenWidth, kOpenHeight, scale),
             "ms", targets.glowTickOpen);
    printRow("glow tick, whole window 1920 x 1079" + at,
             glowTickMs(processor, kLargestWidth, kLargestHeight, scale), "ms", targets.glowTickLargest);
    printRow("resize step, 1152 to 1920 wide" + at, resizeStepMs(processor, scale), "ms", targets.resizeStep);
    printFigure("  then once settled, all layers at 1920" + at, settledRebuildMs(processor, scale), "ms");
}

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::cout << "Pictures: " << resourceFolder().getFullPathName() << "\n\n";

    std::vector<std::unique_ptr<Processor>> instances;
    printInstanceRows(instances);
    printOpeningRows(*instances.front(), 1.0f, 150);
    printOpeningRows(*instances.front(), 2.0f, 400);
    printPictureRows();

    // Keeps the pictures decoded for the windows the rows below open, at both scales.
    const auto heldStandard = sharedImages()->acquire(resourceFolder(), Resolution::standard);
    const auto heldHigh = sharedImages()->acquire(resourceFolder(), Resolution::high);
    printWindowRowsAtScale(*instances.front(), 1.0f, kScaleOneTargets);
    printWindowRowsAtScale(*instances.front(), 2.0f, kScaleTwoTargets);
    return 0;
}
