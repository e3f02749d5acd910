#include "PixelArena.h"

#if JUCE_WINDOWS
#ifndef NOMINMAX // MinGW's C++ headers define it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <cstring>

namespace
{
constexpr size_t kHugePage = 2u << 20, kOrdinaryPage = 4096;
constexpr size_t kImageAlignment = 64; // each image starts on a cache line

size_t roundUp(size_t value, size_t multiple) noexcept
{
    return (value + multiple - 1) / multiple * multiple;
}

/** Fresh pages straight from the system, which hands them out zeroed; null when it has none. */
void* mapZeroedPages(size_t bytes) noexcept
{
#if JUCE_WINDOWS
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapping == MAP_FAILED ? nullptr : mapping;
#endif
}

void unmapPages(void* mapping, [[maybe_unused]] size_t bytes) noexcept
{
#if JUCE_WINDOWS
    VirtualFree(mapping, 0, MEM_RELEASE);
#else
    munmap(mapping, bytes);
#endif
}

/** Only advice: where huge pages are unavailable the arena works with ordinary ones. Windows gives
    large pages only to programs holding a privilege that users seldom grant, so it is not asked. */
void adviseHugePages([[maybe_unused]] void* start, [[maybe_unused]] size_t bytes) noexcept
{
#if !JUCE_WINDOWS
    madvise(start, bytes, MADV_HUGEPAGE);
#endif
}

int pixelStrideOf(juce::Image::PixelFormat format) noexcept
{
    return format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1);
}

int lineStrideOf(juce::Image::PixelFormat format, int width) noexcept
{
    return (pixelStrideOf(format) * juce::jmax(1, width) + 3) & ~3;
}

/** The pixels of one image in an arena, laid out and behaving as JUCE's software images do. */
class ArenaPixelData : public juce::ImagePixelData
{
public:
    ArenaPixelData(std::shared_ptr<PixelArena> owner, juce::uint8* pixels, juce::Image::PixelFormat format,
                   int width, int height)
        : ImagePixelData(format, width, height), arena(std::move(owner)), data(pixels),
          pixelStride(pixelStrideOf(format)), lineStride(lineStrideOf(format, width))
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
    }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t)x * (size_t)pixelStride + (size_t)y * (size_t)lineStride;
        bitmap.data = data + offset;
        bitmap.size = (size_t)(height * lineStride) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        // A copy is an ordinary image: the arena holds only what its set decoded.
        juce::Image copy(pixelFormat, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData target(copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            std::memcpy(target.getLinePointer(y), data + (size_t)y * (size_t)lineStride,
                        (size_t)(width * pixelStride));
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<juce::SoftwareImageType>();
    }

private:
    const std::shared_ptr<PixelArena> arena;
    juce::uint8* const data;
    const int pixelStride, lineStride;
};
} // namespace

size_t PixelArena::bytesFor(juce::Image::PixelFormat format, int width, int height,
                            size_t minimumBytes) noexcept
{
    const auto imageBytes = (size_t)lineStrideOf(format, width) * (size_t)juce::jmax(1, height);
    return roundUp(juce::jmax(imageBytes, minimumBytes), kImageAlignment);
}

std::shared_ptr<PixelArena> PixelArena::create(size_t capacity)
{
    // Room to start on a huge page's boundary, so that every whole 2 MB of the arena can be one page;
    // the rest, less than a huge page, takes ordinary pages rather than a huge one used in part.
    const auto mappingSize = roundUp(juce::jmax((size_t)1, capacity), kOrdinaryPage) + kHugePage;
    void* mapping = mapZeroedPages(mappingSize);
    if (mapping == nullptr)
        return nullptr;

    auto* start = reinterpret_cast<juce::uint8*>(roundUp(reinterpret_cast<size_t>(mapping), kHugePage));
    if (const auto wholeHugePages = capacity / kHugePage * kHugePage; wholeHugePages > 0)
        adviseHugePages(start, wholeHugePages);
    return std::shared_ptr<PixelArena>(new PixelArena(mapping, mappingSize, start, capacity));
}

PixelArena::PixelArena(void* mappingToUse, size_t sizeOfMapping, juce::uint8* firstByte, size_t bytes)
    : mapping(mappingToUse), mappingSize(sizeOfMapping), start(firstByte), capacity(bytes)
{
}

PixelArena::~PixelArena()
{
    unmapPages(mapping, mappingSize);
}

void PixelArena::clearForReuse() noexcept
{
    // Pages beyond what was used were never written: they are still the system's zeroes.
    std::memset(start, 0, juce::jmin(used.exchange(0), capacity));
}

juce::Image PixelArena::makeImage(juce::Image::PixelFormat format, int width, int height, size_t minimumBytes)
{
    const auto size = bytesFor(format, width, height, minimumBytes);
    const auto offset = used.fetch_add(size);
    if (offset + size > capacity)
        return {};
    return juce::Image(juce::ImagePixelData::Ptr(
        new ArenaPixelData(shared_from_this(), start + offset, format, width, height)));
}
