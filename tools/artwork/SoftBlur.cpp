#include "SoftBlur.h"

#include <vector>

namespace
{
/** Averages `count` pixels of four channels each, `stride` bytes apart, over a window of
    2 * radius + 1, treating everything beyond the ends as transparent. */
void boxLine(juce::uint8* first, int count, int stride, int radius, std::vector<int>& line)
{
    line.assign((size_t)(count * 4), 0);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            line[(size_t)(i * 4 + c)] = first[i * stride + c];

    const int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < radius && i < count; ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += line[(size_t)(i * 4 + c)];

    for (int i = 0; i < count; ++i)
    {
        const int entering = i + radius, leaving = i - radius - 1;
        for (int c = 0; c < 4; ++c)
        {
            if (entering < count)
                sum[c] += line[(size_t)(entering * 4 + c)];
            if (leaving >= 0)
                sum[c] -= line[(size_t)(leaving * 4 + c)];
            first[i * stride + c] = (juce::uint8)((sum[c] + window / 2) / window);
        }
    }
}
} // namespace

void SoftBlur::apply(juce::Image& image, float radius)
{
    jassert(image.getFormat() == juce::Image::ARGB);
    // Three box passes of this half-width give about the spread of a Gaussian of the radius.
    const int boxRadius = juce::roundToInt(radius * 0.6f);
    if (boxRadius < 1)
        return;

    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int pass = 0; pass < 3; ++pass)
    {
        blurLines(data, boxRadius, true);
        blurLines(data, boxRadius, false);
    }
}

void SoftBlur::blurLines(juce::Image::BitmapData& data, int boxRadius, bool horizontal)
{
    std::vector<int> line;
    const int lines = horizontal ? data.height : data.width;
    for (int i = 0; i < lines; ++i)
    {
        if (horizontal)
            boxLine(data.getLinePointer(i), data.width, data.pixelStride, boxRadius, line);
        else
            boxLine(data.getPixelPointer(i, 0), data.height, data.lineStride, boxRadius, line);
    }
}
