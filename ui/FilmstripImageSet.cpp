/*
 * Loads the editor's pictures from PNG files, several at a time, and draws single frames out of
 * horizontal filmstrips that are split into quarters. A list pairs each image member with its
 * standard file, and worker threads take entries from that list and write the decoded pictures
 * straight into the members. A set can be loaded whole, or with only the control quarters that the
 * first frames need. In that case the rest wait in a shared store, where the first thread to ask
 * for a quarter decodes it and others asking for it meanwhile block until it is ready.
 */
#include "FilmstripImageSet.h"

#include "DesignSpace.h"
#include "ControlTable.h"
#include "PngDecoder.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// Counts finished loads over the whole process; atomic because sets may be loaded on different
// threads.
std::atomic<int> loadCount{0};

void listQuarters(std::vector<std::pair<juce::Image*, juce::File>>& files,
                  FilmstripImageSet::Quarters& quarters, const juce::File& folder, const juce::String& stem)
{
    // Quarters count from 0 in memory but from 1 on disk: q = 0 of "Slider_1_filmstrip" is
    // "Slider_1_filmstrip_q1.png". The standard name is listed whatever the resolution, since
    // fileFor() swaps in the sharp file later.
    for (int q = 0; q < FilmstripImageSet::numQuarters; ++q)
        files.emplace_back(&quarters[(size_t)q],
                           folder.getChildFile(FilmstripImageSet::fileName(
                               stem + "_q" + juce::String(q + 1), FilmstripImageSet::Resolution::standard)));
}

/** The file a picture comes from: at the high resolution its "@2x" file, where there is one. */
juce::File fileFor(const juce::File& standardFile, FilmstripImageSet::Resolution resolution)
{
    if (resolution == FilmstripImageSet::Resolution::high)
    {
        const auto sharp = standardFile.getSiblingFile(
            FilmstripImageSet::fileName(standardFile.getFileNameWithoutExtension(), resolution));
        if (sharp.existsAsFile())
            return sharp;
    }
    return standardFile;
}

juce::Image decode(PngDecoder& decoder, PixelArena* arena, const juce::File& standardFile,
                   FilmstripImageSet::Resolution resolution)
{
    // Compared with standardFile below, so that a standard file that fails is not tried a second
    // time.
    const auto file = fileFor(standardFile, resolution);
    auto image = decoder.decode(file, arena);
    if (image.isNull() && file != standardFile)
        image = decoder.decode(standardFile, arena); // an undecodable "@2x" file
    return image;
}
} // namespace

FilmstripImageSet::Resolution FilmstripImageSet::resolutionFor(float physicalScale) noexcept
{
    // Exactly 1.4 still takes the standard files: a screen at 125% uses them, one at 150% the
    // "@2x" files.
    return physicalScale > 1.4f ? Resolution::high : Resolution::standard;
}

juce::String FilmstripImageSet::fileName(const juce::String& stem, Resolution resolution)
{
    return stem + (resolution == Resolution::high ? "@2x.png" : ".png");
}

const std::array<FilmstripImageSet::ShadowStripSpec, 13>& FilmstripImageSet::getShadowStripSpecs()
{
    // Each row is a control index and its shadow's rectangle in design units. Controls 5 to 10
    // have no shadow. Neighbouring rectangles overlap (row 0 spans y 210 to 510, row 1 starts at
    // 288), so the row order, which is the painting order, shows in the picture.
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

juce::File FilmstripImageSet::findResourceFolder(const juce::File& executable)
{
    // Beside the binary first: an LV2's bundle is the binary's own folder, and the folder above it is
    // shared by every plug-in installed there.
    const auto executableFolder = executable.getParentDirectory();
    const auto besideResources = executableFolder.getChildFile("Resources");
    if (besideResources.isDirectory())
        return besideResources;

    // For a binary in Contents/MacOS this is Contents/Resources.
    const auto bundleResources = executableFolder.getParentDirectory().getChildFile("Resources");
    if (bundleResources.isDirectory())
        return bundleResources;

    // The last resort is returned without a check that it holds any pictures.
    return executableFolder;
}

/** The control strips' quarters loadFor() did not decode at first, each decoded once, by whichever
    thread needs it first. */
class FilmstripImageSet::PendingQuarters
{
public:
    PendingQuarters(std::shared_ptr<PixelArena> memory, Resolution resolutionToDecode)
        : arena(std::move(memory)), resolution(resolutionToDecode)
    {
    }

    ~PendingQuarters()
    {
        // The worker uses this object through a raw pointer, so it must end before the slots go.
        // It looks at the flag between quarters, so the join waits for the quarter in hand at
        // most.
        stopping = true;
        if (worker.joinable())
            worker.join();
    }

    /** Only while the set is being made. */
    void add(int control, int quarter, const juce::File& standardFile)
    {
        // Written without a lock, which is why no other thread may see the object yet.
        slotOf(control, quarter).file = standardFile;
    }

    /** The quarter, decoded now unless a thread did before; null when it is not one of these. */
    const juce::Image* find(int control, int quarter)
    {
        auto& slot = slotOf(control, quarter);
        if (slot.file == juce::File())
            return nullptr;
        // Threads asking for the same quarter wait here until it is decoded, while different
        // quarters decode in parallel, each with its own decoder. A failed decode leaves a null
        // image and is not tried again.
        std::call_once(slot.decoded,
                       [&]
                       {
                           PngDecoder decoder;
                           slot.image = decode(decoder, arena.get(), slot.file, resolution);
                       });
        return &slot.image;
    }

    // Quarters that are already decoded, or were never pending, cost only a look at their slot, so
    // this may run alongside find() calls from other threads.
    void decodeAll()
    {
        for (int control = 0; control < numControls && !stopping; ++control)
            for (int quarter = 0; quarter < numQuarters && !stopping; ++quarter)
                find(control, quarter);
    }

    void decodeAllInBackground()
    {
        // Repeated calls start just one thread; assigning to a std::thread that is still joinable
        // would end the process.
        std::call_once(workerStarted, [this] { worker = std::thread([this] { decodeAll(); }); });
    }

private:
    struct Slot
    {
        juce::File file; // empty when the quarter was decoded with the set
        juce::Image image;
        std::once_flag decoded;
    };

    Slot& slotOf(int control, int quarter) { return slots[(size_t)control][(size_t)quarter]; }

    const std::shared_ptr<PixelArena> arena;
    const Resolution resolution;
    // A once_flag can be neither copied nor moved, so the slots sit in fixed arrays. Their
    // addresses stay put, and the pointers find() hands out hold for this object's lifetime.
    std::array<std::array<Slot, numQuarters>, numControls> slots;
    std::atomic<bool> stopping{false};
    std::once_flag workerStarted;
    std::thread worker;
};

namespace
{
// Sizes are taken from the files fileFor() picks, so the resolution must be the one later used for
// decoding.
size_t arenaBytesFor(const std::vector<std::pair<juce::Image*, juce::File>>& files,
                     FilmstripImageSet::Resolution resolution)
{
    size_t bytes = 0;
    for (const auto& [image, standardFile] : files)
        bytes += PngDecoder::arenaBytesFor(fileFor(standardFile, resolution));
    return bytes;
}
} // namespace

FilmstripImageSet FilmstripImageSet::load(const juce::File& resourceFolder, Resolution resolution)
{
    FilmstripImageSet images;
    const auto files = images.listImageFiles(resourceFolder);
    decodeAll(files, PixelArena::create(arenaBytesFor(files, resolution)).get(), resolution);
    ++loadCount;
    return images;
}

std::shared_ptr<FilmstripImageSet> FilmstripImageSet::loadFor(const juce::File& resourceFolder,
                                                              Resolution resolution,
                                                              const std::array<int, numControls>& firstFrames)
{
    // Created on the heap before the files are listed, because the list and the map below hold
    // addresses of its members.
    auto images = std::make_shared<FilmstripImageSet>();
    auto files = images->listImageFiles(resourceFolder);
    // The arena is mapped for the whole set at once, but its pages cost nothing until written.
    const auto arena = PixelArena::create(arenaBytesFor(files, resolution));
    images->pending = std::make_shared<PendingQuarters>(arena, resolution);

    // The quarters no first frame is in wait; everything else is decoded now.
    std::map<const juce::Image*, std::pair<int, int>> waiting;
    // Only control strips can wait. The base, glow and taskbar pictures and every shadow quarter
    // are decoded before this returns, as drawQ() reads the shadow arrays directly.
    for (int control = 0; control < numControls; ++control)
        for (int quarter = 0; quarter < numQuarters; ++quarter)
            if (quarter != quarterOf(firstFrames[(size_t)control]))
                waiting[&images->strips[(size_t)control][(size_t)quarter]] = {control, quarter};

    std::vector<std::pair<juce::Image*, juce::File>> now;
    for (const auto& [image, file] : files)
    {
        if (const auto found = waiting.find(image); found != waiting.end())
            images->pending->add(found->second.first, found->second.second, file);
        else
            now.emplace_back(image, file);
    }
    decodeAll(now, arena.get(), resolution);
    ++loadCount;
    return images;
}

void FilmstripImageSet::decodeAll(const std::vector<std::pair<juce::Image*, juce::File>>& files,
                                  PixelArena* arena, Resolution resolution)
{
    // Each thread claims the next index with one atomic increment, so no entry is decoded twice
    // and the writes to the image members need no lock. A slow file holds up only the thread that
    // took it.
    std::atomic<size_t> next{0};
    const auto decodeRemaining = [&files, &next, arena, resolution]
    {
        PngDecoder decoder;
        for (auto i = next++; i < files.size(); i = next++)
            *files[i].first = decode(decoder, arena, files[i].second, resolution);
    };

    // The first window of the process waits for this: decoding on every core roughly divides it.
    const auto helpers = juce::jlimit(0u, 3u, std::thread::hardware_concurrency() - 1u);
    std::vector<std::thread> threads;
    for (unsigned int i = 0; i < helpers; ++i)
        threads.emplace_back(decodeRemaining);
    decodeRemaining();
    // The threads refer to local variables of this function and must end before it returns.
    for (auto& thread : threads)
        thread.join();
}

void FilmstripImageSet::finishDecodingInBackground() const
{
    // A set made by load() has nothing pending, so this does nothing there.
    if (pending != nullptr)
        pending->decodeAllInBackground();
}

void FilmstripImageSet::finishDecoding() const
{
    // Decodes on the calling thread and also waits for a quarter the background worker has in
    // hand.
    if (pending != nullptr)
        pending->decodeAll();
}

const juce::Image& FilmstripImageSet::getQuarter(int control, int quarter) const
{
    // Later decodes go to the pending slots and never into strips, so this read needs no lock. The
    // call may decode a file on the calling thread. A quarter that failed with the set comes back
    // as a null image, which drawCell() skips.
    const auto& decodedWithTheSet = strips[(size_t)control][(size_t)quarter];
    if (pending != nullptr && decodedWithTheSet.isNull())
        if (const auto* decodedLater = pending->find(control, quarter))
            return *decodedLater;
    return decodedWithTheSet;
}

void FilmstripImageSet::drawControl(juce::Graphics& g, int control, int frame,
                                    const juce::Rectangle<float>& area) const
{
    constexpr int framesPerQuarter = framesPerControl / numQuarters;
    drawCell(g, getQuarter(control, quarterOf(frame)), framesPerQuarter, frame % framesPerQuarter, area);
}

int FilmstripImageSet::getLoadCount() noexcept
{
    return loadCount.load();
}

std::vector<std::pair<juce::Image*, juce::File>>
FilmstripImageSet::listImageFiles(const juce::File& resourceFolder)
{
    // The pointers lead into this object, so it must not move until the list has been used.
    std::vector<std::pair<juce::Image*, juce::File>> files{
        {&baseImage, resourceFolder.getChildFile("Ondrel_Base.png")},
        {&glowImage, resourceFolder.getChildFile("Ondrel_Glow.png")},
        {&taskbarStates, resourceFolder.getChildFile("Taskbar_States.png")}};

    const auto stripFolder = resourceFolder.getChildFile("Filmstrips");
    const auto& entries = getSliderSpecs();

    for (size_t control = 0; control < entries.size(); ++control)
        listQuarters(files, strips[control], stripFolder, juce::String(entries[control].name) + "_filmstrip");

    for (const auto& shadow : getShadowStripSpecs())
        listQuarters(files, shadowStrips[(size_t)shadow.control], stripFolder,
                     juce::String(entries[(size_t)shadow.control].name) + "_shadow_filmstrip");
    return files;
}

int FilmstripImageSet::quarterOf(int frame) noexcept
{
    constexpr int framesPerQuarter = framesPerControl / numQuarters;
    // Frames past the end stay in the last quarter and negative ones in the first. With 32 frames
    // to a quarter, frame 70 gives quarter 2, and the draw methods take cell 70 % 32 = 6 from it.
    return frame < -(framesPerQuarter - 1) ? 0 : juce::jmin(frame / framesPerQuarter, numQuarters - 1);
}

void FilmstripImageSet::drawQ(juce::Graphics& g, const juce::Image* quarters, int frame,
                              const juce::Rectangle<float>& area)
{
    constexpr int framesPerQuarter = framesPerControl / numQuarters;
    drawCell(g, quarters[quarterOf(frame)], framesPerQuarter, frame % framesPerQuarter, area);
}

void FilmstripImageSet::drawCell(juce::Graphics& g, const juce::Image& strip, int numCells, int cell,
                                 const juce::Rectangle<float>& area)
{
    if (strip.isNull() || numCells <= 0)
        return;

    const auto cellWidth = (float)strip.getWidth() / (float)numCells;
    if (cellWidth <= 0.0f)
        return;

    // Moves the wanted cell to the origin, stretches it to the area's size, then puts it in place.
    // In a strip 3200 pixels wide with 32 cells, a cell is 100 wide, so cell 5 shifts the strip
    // left by 500, and an area 50 wide halves it.
    const auto transform =
        juce::AffineTransform::translation(-cellWidth * (float)cell, 0.0f)
            .scaled(area.getWidth() / cellWidth, area.getHeight() / (float)strip.getHeight())
            .translated(area.getX(), area.getY());

    juce::Graphics::ScopedSaveState state(g);
    // The whole strip is drawn, and this clip alone hides the neighbouring cells. It rounds as
    // EditorLayerCache::paintFrames() does when it tests which areas need painting, so the two
    // must change together.
    g.reduceClipRegion(DesignSpace::roundEach(area));
    g.drawImageTransformed(strip, transform);
}
