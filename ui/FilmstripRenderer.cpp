/*
 * Finds the picture files beside a plug-in binary, decodes them into image slots on several
 * threads, and draws single frames out of the strips. loadImages() first has listImageFiles() pair
 * each slot with its file, then lets the threads work through that list, so which picture goes
 * where is settled before decoding starts. Another renderer can take the results through
 * copyImagesFrom(). Drawing is static and works on whichever quarter strips the caller passes.
 */
#include "FilmstripRenderer.h"

#include "DesignSpace.h"
#include "ControlTable.h"

#include <atomic>
#include <thread>

namespace
{
juce::String quarterFileName(const juce::String& stem, int quarter)
{
    // Files count quarters from 1: quarter 0 of stem "a" is "a_q1.png".
    return stem + "_q" + juce::String(quarter + 1) + ".png";
}

void listQuarters(std::vector<std::pair<juce::Image*, juce::File>>& files,
                  std::array<juce::Image, FilmstripRenderer::numQuarters>& quarters, const juce::File& folder,
                  const juce::String& stem)
{
    for (int q = 0; q < FilmstripRenderer::numQuarters; ++q)
        files.emplace_back(&quarters[(size_t)q], folder.getChildFile(quarterFileName(stem, q)));
}
} // namespace

const std::array<FilmstripRenderer::ShadowStripSpec, 13>& FilmstripRenderer::getShadowStripSpecs()
{
    // Neighbouring strips overlap, being 300 high but starting only 78 or 79 apart, so the order
    // of the entries decides which shadow lies on top.
    static const std::array<ShadowStripSpec, 13> entries{{
        {0, {65.0f, 210.0f, 645.0f, 300.0f}},
        {1, {65.0f, 288.0f, 645.0f, 300.0f}},
        {2, {65.0f, 367.0f, 645.0f, 300.0f}},
        {3, {65.0f, 445.0f, 645.0f, 300.0f}},
        {4, {65.0f, 524.0f, 645.0f, 300.0f}},
        {11, {1210.0f, 210.0f, 645.0f, 300.0f}},
        {12, {1210.0f, 288.0f, 645.0f, 300.0f}},
        {13, {1210.0f, 367.0f, 645.0f, 300.0f}},
        {14, {1210.0f, 445.0f, 645.0f, 300.0f}},
        {15, {1210.0f, 524.0f, 645.0f, 300.0f}},
        {16, {211.0f, 796.0f, 550.0f, 284.0f}},
        {17, {576.0f, 796.0f, 768.0f, 284.0f}},
        {18, {1159.0f, 796.0f, 551.0f, 284.0f}},
    }};
    return entries;
}

juce::File FilmstripRenderer::findResourceFolder(const juce::File& executable)
{
    const auto executableFolder = executable.getParentDirectory();
    const auto bundleResources = executableFolder.getParentDirectory().getChildFile("Resources");
    // A binary at X/Contents/arch/plugin.so finds X/Contents/Resources here, and this folder wins
    // even if one beside the binary exists too.
    if (bundleResources.isDirectory())
        return bundleResources;

    const auto besideResources = executableFolder.getChildFile("Resources");
    if (besideResources.isDirectory())
        return besideResources;

    return executableFolder;
}

void FilmstripRenderer::loadImages(const juce::File& resourceFolder)
{
    // The list is complete before a thread starts and never changes afterwards, so the threads can
    // read it without a lock.
    const auto files = listImageFiles(resourceFolder);
    std::atomic<size_t> next{0};
    const auto decodeRemaining = [&files, &next]
    {
        // The atomic increment hands each index to one thread only, so no two threads write the
        // same slot.
        for (auto i = next++; i < files.size(); i = next++)
            *files[i].first = juce::ImageFileFormat::loadFrom(files[i].second);
    };

    // The first plug-in instance's start-up is spent here: decoding on every core roughly divides it.
    const auto helpers = juce::jlimit(0u, 3u, std::thread::hardware_concurrency() - 1u);
    // With 8 cores there are 3 helpers, with 2 cores one. An unknown core count is reported as 0,
    // wraps round in the unsigned subtraction and is limited to 3.
    std::vector<std::thread> threads;
    for (unsigned int i = 0; i < helpers; ++i)
        threads.emplace_back(decodeRemaining);
    // The calling thread decodes too, so the list is finished even without helpers.
    decodeRemaining();
    // The helpers use this function's locals by reference, so they must end before it returns.
    for (auto& thread : threads)
        thread.join();
}

std::vector<std::pair<juce::Image*, juce::File>>
FilmstripRenderer::listImageFiles(const juce::File& resourceFolder)
{
    // The pointers lead into this object's own members, so the list is good only while the object
    // stays where it is.
    std::vector<std::pair<juce::Image*, juce::File>> files{
        {&baseImage, resourceFolder.getChildFile("Ondrel_Base.png")},
        {&glowImage, resourceFolder.getChildFile("Ondrel_Glow.png")}};

    const auto stripFolder = resourceFolder.getChildFile("Filmstrips");
    const auto& entries = getSliderSpecs();

    for (size_t control = 0; control < entries.size(); ++control)
        listQuarters(files, strips[control], stripFolder, juce::String(entries[control].name) + "_filmstrip");

    // Controls without an entry here keep null shadow images.
    for (const auto& shadow : getShadowStripSpecs())
        listQuarters(files, shadowStrips[(size_t)shadow.control], stripFolder,
                     juce::String(entries[(size_t)shadow.control].name) + "_shadow_filmstrip");
    return files;
}

void FilmstripRenderer::copyImagesFrom(const FilmstripRenderer& other)
{
    baseImage = other.baseImage;
    glowImage = other.glowImage;
    strips = other.strips;
    shadowStrips = other.shadowStrips;
}

void FilmstripRenderer::drawQ(juce::Graphics& g, const juce::Image* quarters, int frame,
                              const juce::Rectangle<float>& area)
{
    constexpr int framesPerQuarter = 32;
    const auto quarter =
        frame < -(framesPerQuarter - 1) ? 0 : juce::jmin(frame / framesPerQuarter, numQuarters - 1);
    const auto& image = quarters[quarter];
    if (image.isNull())
        return;

    const auto cellWidth = (float)image.getWidth() * 0.03125f;
    // Guards the division by the cell width below.
    if (cellWidth <= 0.0f)
        return;

    // Frame 70 is cell 6 of quarter 2: in a strip 3200 wide the cell starts at 600, is moved to 0,
    // then scaled from 100 to the area's width.
    const auto cell = frame % framesPerQuarter;
    const auto transform =
        juce::AffineTransform::translation(-cellWidth * (float)cell, 0.0f)
            .scaled(area.getWidth() / cellWidth, area.getHeight() / (float)image.getHeight())
            .translated(area.getX(), area.getY());

    juce::Graphics::ScopedSaveState state(g);
    // Without this clip the neighbouring cells of the strip would show beside the frame.
    g.reduceClipRegion(DesignSpace::roundEach(area));
    g.drawImageTransformed(image, transform);
}
