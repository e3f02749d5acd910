#include "FilmstripDecoder.h"

#include "ControlTable.h"
#include "LateQuarters.h"

#include <map>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
using Resolution = FilmstripImageSet::Resolution;
using Platform = FilmstripDecoder::Platform;
/** Each image slot of a set with its file at the standard resolution. */
using ImageFiles = std::vector<std::pair<juce::Image*, juce::File>>;

std::atomic<int> loadCount{0};

void listQuarters(ImageFiles& files, FilmstripImageSet::Quarters& quarters, const juce::File& folder,
                  const juce::String& stem)
{
    for (int q = 0; q < FilmstripImageSet::numQuarters; ++q)
        files.emplace_back(&quarters[(size_t)q],
                           folder.getChildFile(FilmstripImageSet::fileName(stem + "_q" + juce::String(q + 1),
                                                                           Resolution::standard)));
}

ImageFiles listImageFiles(FilmstripImageSet& images, const juce::File& resourceFolder)
{
    ImageFiles files{{&images.baseImage, resourceFolder.getChildFile("Ondrel_Base.png")},
                     {&images.glowImage, resourceFolder.getChildFile("Ondrel_Glow.png")},
                     {&images.taskbarStates, resourceFolder.getChildFile("Taskbar_States.png")}};

    const auto stripFolder = resourceFolder.getChildFile("Filmstrips");
    const auto& entries = getSliderSpecs();

    for (size_t control = 0; control < entries.size(); ++control)
        listQuarters(files, images.strips[control], stripFolder,
                     juce::String(entries[control].name) + "_filmstrip");

    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
        listQuarters(files, images.shadowStrips[(size_t)shadow.control], stripFolder,
                     juce::String(entries[(size_t)shadow.control].name) + "_shadow_filmstrip");
    return files;
}

/** The file a picture comes from: at the high resolution its "@2x" file, where there is one. */
juce::File fileFor(const juce::File& standardFile, Resolution resolution)
{
    if (resolution == Resolution::high)
    {
        const auto sharp = standardFile.getSiblingFile(
            FilmstripImageSet::fileName(standardFile.getFileNameWithoutExtension(), resolution));
        if (sharp.existsAsFile())
            return sharp;
    }
    return standardFile;
}

/** One picture of the set; a null image where it cannot be decoded, or not in the memory left. */
juce::Image decodePicture(const Platform& platform, PngDecoder& decoder, PixelArena* arena,
                          const juce::File& standardFile, Resolution resolution)
{
    try
    {
        const auto file = fileFor(standardFile, resolution);
        auto image = platform.decodeFile(decoder, file, arena);
        if (image.isNull() && file != standardFile)
            image = platform.decodeFile(decoder, standardFile, arena); // an undecodable "@2x" file
        return image;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

/** The arena for every picture of the set, mapped at once: its pages cost nothing until written. */
std::shared_ptr<PixelArena> arenaFor(const ImageFiles& files, Resolution resolution)
{
    size_t bytes = 0;
    for (const auto& [image, standardFile] : files)
        bytes += PngDecoder::arenaBytesFor(fileFor(standardFile, resolution));
    return PixelArena::create(bytes);
}

/** Up to `count` threads running `work`: fewer, or none, where the system cannot start them. */
std::vector<std::thread> startThreads(const Platform& platform, size_t count,
                                      const std::function<void()>& work)
{
    std::vector<std::thread> threads;
    try
    {
        threads.reserve(count); // so that keeping a thread once started cannot fail
        while (threads.size() < count)
            threads.push_back(platform.startThread(work));
    }
    catch (const std::system_error&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    return threads;
}

/** Decodes `files` into their slots, on up to four cores: the calling thread decodes whatever no
    other thread could start for. */
void decodeAll(const ImageFiles& files, PixelArena* arena, Resolution resolution, const Platform& platform)
{
    std::atomic<size_t> next{0};
    const std::function<void()> decodeRemaining = [&files, &next, &platform, arena, resolution]
    {
        try
        {
            PngDecoder decoder;
            for (auto i = next++; i < files.size(); i = next++)
                *files[i].first = decodePicture(platform, decoder, arena, files[i].second, resolution);
        }
        catch (const std::bad_alloc&)
        {
            // No memory for a decoder: the pictures are left to the other threads.
        }
    };

    // The first window of the process waits for this: decoding on every core roughly divides it.
    const auto helperCount = juce::jlimit(0u, 3u, std::thread::hardware_concurrency() - 1u);
    auto helpers = startThreads(platform, helperCount, decodeRemaining);
    decodeRemaining();
    for (auto& helper : helpers)
        helper.join();
}
} // namespace

Platform FilmstripDecoder::Platform::system()
{
    return {[](std::function<void()> work) { return std::thread(std::move(work)); },
            [](PngDecoder& decoder, const juce::File& file, PixelArena* arena)
            { return decoder.decode(file, arena); }};
}

FilmstripImageSet FilmstripDecoder::load(const juce::File& resourceFolder, Resolution resolution,
                                         const Platform& platform)
{
    FilmstripImageSet images;
    const auto files = listImageFiles(images, resourceFolder);
    decodeAll(files, arenaFor(files, resolution).get(), resolution, platform);
    ++loadCount;
    return images;
}

FilmstripDecoder::FilmstripDecoder(const juce::File& resourceFolder, Resolution resolution,
                                   const Frames& firstFrames, Platform platformToUse)
    : platform(std::move(platformToUse))
{
    const auto files = listImageFiles(images, resourceFolder);
    const auto arena = arenaFor(files, resolution);
    images.lateQuarters = std::make_shared<LateQuarters>(
        [arena, resolution, platform = platform](const juce::File& file)
        {
            try
            {
                PngDecoder decoder;
                return decodePicture(platform, decoder, arena.get(), file, resolution);
            }
            catch (const std::bad_alloc&)
            {
                return juce::Image(); // no memory for a decoder: the quarter is left out
            }
        });

    // The quarters no first frame is in wait; everything else is decoded now.
    std::map<const juce::Image*, std::pair<int, int>> waiting;
    for (int control = 0; control < FilmstripImageSet::numControls; ++control)
        for (int quarter = 0; quarter < FilmstripImageSet::numQuarters; ++quarter)
            if (quarter != FilmstripImageSet::quarterOf(firstFrames[(size_t)control]))
                waiting[&images.strips[(size_t)control][(size_t)quarter]] = {control, quarter};

    ImageFiles now;
    for (const auto& [image, file] : files)
    {
        if (const auto found = waiting.find(image); found != waiting.end())
            images.lateQuarters->add(found->second.first, found->second.second, file);
        else
            now.emplace_back(image, file);
    }
    decodeAll(now, arena.get(), resolution, platform);
    ++loadCount;
}

FilmstripDecoder::~FilmstripDecoder()
{
    stopping = true;
    if (worker.joinable())
        worker.join();
}

void FilmstripDecoder::finishDecodingInBackground()
{
    std::call_once(workerStarted,
                   [this]
                   {
                       // Where no thread can start, each quarter waits for the paint that first needs it.
                       if (auto started = startThreads(platform, 1, [this] { decodeLateQuarters(); });
                           !started.empty())
                           worker = std::move(started.front());
                   });
}

void FilmstripDecoder::decodeLateQuarters()
{
    for (int control = 0; control < FilmstripImageSet::numControls && !stopping; ++control)
        for (int quarter = 0; quarter < FilmstripImageSet::numQuarters && !stopping; ++quarter)
            images.lateQuarters->find(control, quarter);
}

int FilmstripDecoder::getLoadCount() noexcept
{
    return loadCount.load();
}
