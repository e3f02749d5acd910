#include "EditorLayerCache.h"

#include <cstring>

namespace
{
// How far, in source pixels, resampling can carry a lit glow pixel into its transparent neighbours.
constexpr int kGlowFilterReach = 2;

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
    for (int control = 0; control < kNumControls; ++control)
        drawIfTouched(images.strips[(size_t)control].data(), control, entries[(size_t)control].bounds);
}

void EditorLayerCache::update(const FilmstripImageSet& images, const Frames& frames, const Layout& newLayout)
{
    if (newLayout.isEmpty())
        return;

    if (!layersAreValid || newLayout != layout)
    {
        layout = newLayout;
        rebuild(images, frames);
        layersAreValid = true;
    }
    else if (const auto stale = staleAreas(frames); !stale.isEmpty())
    {
        composite(stale, images, frames);
        frameIsComposite = false;
    }
    compositedFrames = frames;
}

void EditorLayerCache::rebuild(const FilmstripImageSet& images, const Frames& frames)
{
    scaleBackground(images.baseImage);
    compositeImage = juce::Image(juce::Image::RGB, layout.physicalWidth(), layout.physicalHeight(), false);
    composite(compositeImage.getBounds(), images, frames);
    scaleGlow(images.glowImage);
    frameIsComposite = false;
}

juce::AffineTransform EditorLayerCache::toPhysical() const noexcept
{
    return juce::AffineTransform::scale((float)layout.physicalWidth() / (float)layout.width,
                                        (float)layout.physicalHeight() / (float)layout.height);
}

void EditorLayerCache::scaleBackground(const juce::Image& base)
{
    // Cleared to black, the layer under the background, so that the composite copies an opaque image.
    background = juce::Image(juce::Image::RGB, layout.physicalWidth(), layout.physicalHeight(), true);
    if (base.isNull())
        return;

    juce::Graphics g(background);
    g.drawImageTransformed(
        base, juce::AffineTransform::scale((float)background.getWidth() / (float)base.getWidth(),
                                           (float)background.getHeight() / (float)base.getHeight()));
}

juce::RectangleList<int> EditorLayerCache::staleAreas(const Frames& frames) const
{
    const DesignSpace space(layout.width, layout.height);
    juce::RectangleList<int> stale;
    for (int control = 0; control < kNumControls; ++control)
        if (compositedFrames[(size_t)control] != frames[(size_t)control])
            stale.add(getControlArea(control, space)
                          .toFloat()
                          .transformedBy(toPhysical())
                          .getSmallestIntegerContainer());
    return stale;
}

void EditorLayerCache::composite(const juce::RectangleList<int>& physicalArea,
                                 const FilmstripImageSet& images, const Frames& frames)
{
    juce::Graphics g(compositeImage);
    g.reduceClipRegion(physicalArea);
    g.drawImageAt(background, 0, 0);
    // The frames are placed and clipped in window coordinates, exactly as a plain paint at this scale
    // would place them.
    g.addTransform(toPhysical());
    paintFrames(g, images, frames, DesignSpace(layout.width, layout.height));
}

void EditorLayerCache::scaleGlow(const juce::Image& source)
{
    glow = {};
    if (source.isNull())
        return;

    // Blending costs the same for a transparent pixel as for a lit one: keep only the part the
    // source's lit pixels can reach, found in the source rather than in the much larger result.
    const auto lit = visibleBounds(source);
    if (lit.isEmpty())
        return;

    const auto mapped =
        DesignSpace(layout.width, layout.height).map(kGlowDesignBounds).transformedBy(toPhysical());
    const auto toMapped = juce::AffineTransform::scale(mapped.getWidth() / (float)source.getWidth(),
                                                       mapped.getHeight() / (float)source.getHeight())
                              .translated(mapped.getX(), mapped.getY());
    const auto reach = lit.expanded(kGlowFilterReach).toFloat().transformedBy(toMapped);
    const auto target = reach.getSmallestIntegerContainer()
                            .getIntersection(mapped.getSmallestIntegerContainer())
                            .getIntersection(compositeImage.getBounds());
    if (target.isEmpty())
        return;

    // Shifted by whole pixels only, so the resampled pixels are those a plain paint would give.
    glow = juce::Image(juce::Image::ARGB, target.getWidth(), target.getHeight(), true);
    juce::Graphics g(glow);
    g.drawImageTransformed(source, toMapped.translated((float)-target.getX(), (float)-target.getY()));
    glowOrigin = target.getPosition();
}

void EditorLayerCache::draw(juce::Graphics& g, const Layout& window, float glowLevel)
{
    if (compositeImage.isNull())
    {
        g.fillAll(juce::Colours::black);
        return;
    }

    const auto& picture = pictureFor(glowLevel);
    juce::Graphics::ScopedSaveState state(g);
    if (window != layout)
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    // At the layout the layers were built for, this maps physical pixels one to one: a plain copy.
    g.drawImageTransformed(picture,
                           juce::AffineTransform::scale((float)window.width / (float)picture.getWidth(),
                                                        (float)window.height / (float)picture.getHeight()));
}

const juce::Image& EditorLayerCache::pictureFor(float glowLevel)
{
    if (glowLevel <= 0.001f || glow.isNull())
        return compositeImage;

    const auto opacity = juce::jmin(glowLevel, 1.0f);
    if (opacity != frameOpacity || !frameIsComposite)
        blendGlow(opacity);
    return frame;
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
