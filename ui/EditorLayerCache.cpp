#include "EditorLayerCache.h"

#include "ControlTable.h"

#include <cstring>

namespace
{
/** The smallest rectangle holding every pixel of an ARGB image that is not fully transparent. */
juce::Rectangle<int> visibleBounds(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    int left = pixels.width, right = -1, top = pixels.height, bottom = -1;

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*>(pixels.getPixelPointer(x, y))->getAlpha() != 0)
            {
                left = juce::jmin(left, x);
                right = juce::jmax(right, x);
                top = juce::jmin(top, y);
                bottom = y;
            }

    if (right < left)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

const FilmstripImageSet::ShadowStripSpec* findShadow(int control)
{
    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
        if (shadow.control == control)
            return &shadow;
    return nullptr;
}
} // namespace

juce::Rectangle<int> EditorLayerCache::getControlArea(int control, const DesignSpace& space)
{
    auto area = space.mapRounded(getSliderSpecs()[(size_t)control].bounds);
    if (const auto* shadow = findShadow(control))
        area = area.getUnion(space.mapRounded(shadow->bounds));
    return area;
}

void EditorLayerCache::paintFrames(juce::Graphics& g, const FilmstripImageSet& images, const Frames& frames,
                                   const DesignSpace& space)
{
    const auto clip = g.getClipBounds();
    const auto drawIfTouched =
        [&](const juce::Image* quarters, int control, const juce::Rectangle<float>& design)
    {
        const auto area = space.map(design);
        if (DesignSpace::roundEach(area).intersects(clip))
            FilmstripImageSet::drawQ(g, quarters, frames[(size_t)control], area);
    };

    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
        drawIfTouched(images.shadowStrips[(size_t)shadow.control].data(), shadow.control, shadow.bounds);

    const auto& entries = getSliderSpecs();
    for (int control = 0; control < FilmstripImageSet::numControls; ++control)
        drawIfTouched(images.strips[(size_t)control].data(), control, entries[(size_t)control].bounds);
}

void EditorLayerCache::update(const juce::Image& background, const FilmstripImageSet& images,
                              const Frames& frames)
{
    if (background.isNull())
        return;

    const auto window = background.getBounds();
    const DesignSpace space(window.getWidth(), window.getHeight());

    if (!compositeIsValid || background != compositedBackground)
    {
        compositeImage = juce::Image(juce::Image::RGB, window.getWidth(), window.getHeight(), false);
        composite(window, background, images, frames);
        compositedBackground = background;
        compositeIsValid = true;
        frameIsComposite = false;
    }
    else
    {
        juce::RectangleList<int> stale;
        for (int control = 0; control < FilmstripImageSet::numControls; ++control)
            if (compositedFrames[(size_t)control] != frames[(size_t)control])
                stale.add(getControlArea(control, space));
        if (!stale.isEmpty())
        {
            composite(stale, background, images, frames);
            frameIsComposite = false;
        }
    }
    compositedFrames = frames;

    if (glowSource != images.glowImage || glowWindow != window)
        scaleGlow(images.glowImage, space, window);
}

void EditorLayerCache::draw(juce::Graphics& g, float glowLevel)
{
    if (compositeImage.isNull())
    {
        g.fillAll(juce::Colours::black);
        return;
    }
    if (glowLevel <= 0.001f || glow.isNull())
    {
        g.drawImageAt(compositeImage, 0, 0);
        return;
    }

    const auto opacity = juce::jmin(glowLevel, 1.0f);
    if (opacity != frameOpacity || !frameIsComposite)
        blendGlow(opacity);
    g.drawImageAt(frame, 0, 0);
}

void EditorLayerCache::blendGlow(float opacity)
{
    const juce::Image::BitmapData source(compositeImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData glowPixels(glow, juce::Image::BitmapData::readOnly);

    // Outside the glow the frame is the composite; inside, each row is copied afresh and blended
    // while it is still in the cache.
    if (!frameIsComposite)
    {
        frame = compositeImage.createCopy();
        frameIsComposite = true;
    }
    frameOpacity = opacity;
    juce::Image::BitmapData target(frame, juce::Image::BitmapData::readWrite);

    // The same arithmetic as the software renderer's image fill at this opacity.
    const auto extraAlpha = (juce::uint32)juce::roundToInt(opacity * 255.0f) + 1;
    const auto rowBytes = (size_t)(target.pixelStride * glowPixels.width);
    for (int y = 0; y < glowPixels.height; ++y)
    {
        auto* out = reinterpret_cast<juce::PixelRGB*>(target.getPixelPointer(glowOrigin.x, glowOrigin.y + y));
        std::memcpy(out, source.getPixelPointer(glowOrigin.x, glowOrigin.y + y), rowBytes);
        const auto* in = reinterpret_cast<const juce::PixelARGB*>(glowPixels.getLinePointer(y));
        for (int x = 0; x < glowPixels.width; ++x)
            out[x].blend(in[x], extraAlpha);
    }
}

void EditorLayerCache::composite(const juce::RectangleList<int>& area, const juce::Image& background,
                                 const FilmstripImageSet& images, const Frames& frames)
{
    juce::Graphics g(compositeImage);
    g.reduceClipRegion(area);
    g.fillAll(juce::Colours::black);
    g.drawImageAt(background, 0, 0);
    paintFrames(g, images, frames, DesignSpace(compositeImage.getWidth(), compositeImage.getHeight()));
}

void EditorLayerCache::scaleGlow(const juce::Image& source, const DesignSpace& space,
                                 const juce::Rectangle<int>& window)
{
    glowSource = source;
    glowWindow = window;
    glow = {};
    frameIsComposite = false;
    if (source.isNull())
        return;

    // Drawn into the pixels the glow can touch, through the same transform the window would use,
    // shifted by whole pixels only, so the resampled pixels are the same.
    const auto mapped = space.map(kGlowDesignBounds);
    const auto target = mapped.getSmallestIntegerContainer().getIntersection(window);
    if (target.isEmpty())
        return;

    juce::Image scaled(juce::Image::ARGB, target.getWidth(), target.getHeight(), true);
    {
        juce::Graphics g(scaled);
        g.drawImageTransformed(
            source,
            juce::AffineTransform::scale(mapped.getWidth() / (float)source.getWidth(),
                                         mapped.getHeight() / (float)source.getHeight())
                .translated(mapped.getX() - (float)target.getX(), mapped.getY() - (float)target.getY()));
    }

    // Blending costs the same for a transparent pixel as for a lit one: keep only the lit part.
    const auto visible = visibleBounds(scaled);
    if (visible.isEmpty())
        return;
    glow = scaled.getClippedImage(visible).createCopy();
    glowOrigin = target.getPosition() + visible.getPosition();
}
