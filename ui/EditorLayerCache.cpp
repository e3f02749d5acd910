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
    const auto touched = [&](const juce::Rectangle<float>& area)
    { return DesignSpace::roundEach(area).intersects(clip); };

    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
        if (const auto area = space.map(shadow.bounds); touched(area))
            FilmstripImageSet::drawQ(g, images.shadowStrips[(size_t)shadow.control].data(),
                                     frames[(size_t)shadow.control], area);

    const auto& entries = getSliderSpecs();
    for (int control = 0; control < kNumControls; ++control)
        if (const auto area = space.map(entries[(size_t)control].bounds); touched(area))
            images.drawControl(g, control, frames[(size_t)control], area);
}

void EditorLayerCache::update(const FilmstripImageSet& images, const Frames& frames, const Layout& newLayout)
{
    if (newLayout.isEmpty())
        return;

    if (!layersAreValid || newLayout != layout)
    {
        releaseLayers();
        layout = newLayout;
        spareLayers = images.spareLayers;
        if (!takeSpareLayers(images, frames))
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
    // The background, the composite and the glow, in memory that takes no page fault every 4 KB
    // when first painted (and comes cleared). The frame, made only once the glow shows, takes
    // ordinary memory: room kept for it would hold huge pages the glow's layer uses in part.
    const auto width = layout.physicalWidth(), height = layout.physicalHeight();
    const auto glowPlace = placeGlow(images.glowImage);
    layerMemory = spareLayers->takeMemory(
        2 * PixelArena::bytesFor(juce::Image::RGB, width, height) +
        PixelArena::bytesFor(juce::Image::ARGB, glowPlace.area.getWidth(), glowPlace.area.getHeight()));

    scaleBackground(images.baseImage);
    compositeImage = makeLayer(juce::Image::RGB, width, height);
    composite(compositeImage.getBounds(), images, frames);
    scaleGlow(images.glowImage, glowPlace);
    frameIsComposite = false;
}

bool EditorLayerCache::takeSpareLayers(const FilmstripImageSet& images, const Frames& frames)
{
    auto spare = spareLayers->takeLayers(layout.width, layout.height, layout.scale);
    if (!spare.has_value())
        return false;

    // What the closed window painted is what this one would paint, but for the controls that moved
    // since.
    layerMemory = std::move(spare->memory);
    background = std::move(spare->background);
    compositeImage = std::move(spare->composite);
    glow = std::move(spare->glow);
    glowOrigin = spare->glowOrigin;
    compositedFrames = spare->compositedFrames;
    frameIsComposite = false;
    if (const auto stale = staleAreas(frames); !stale.isEmpty())
        composite(stale, images, frames);
    compositedFrames = frames;
    return true;
}

EditorLayerCache::~EditorLayerCache()
{
    releaseLayers();
}

void EditorLayerCache::releaseLayers()
{
    frame = {};
    if (spareLayers != nullptr && layersAreValid && compositeImage.isValid())
        spareLayers->keep({std::move(layerMemory), layout.width, layout.height, layout.scale,
                           std::move(background), std::move(compositeImage), std::move(glow), glowOrigin,
                           compositedFrames});
    layerMemory = nullptr;
    background = compositeImage = glow = {};
}

juce::Image EditorLayerCache::makeLayer(juce::Image::PixelFormat format, int width, int height)
{
    // Where the block has no room, the layer takes ordinary memory, cleared as the block's comes.
    auto layer = layerMemory != nullptr ? layerMemory->makeImage(format, width, height) : juce::Image();
    return layer.isValid() ? layer : juce::Image(format, width, height, true);
}

void EditorLayerCache::copyCompositeToFrame()
{
    // The frame is made once per layout and then overwritten, not allocated afresh at every change.
    if (frame.isNull())
        frame = makeLayer(compositeImage.getFormat(), compositeImage.getWidth(), compositeImage.getHeight());
    const juce::Image::BitmapData source(compositeImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target(frame, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < source.height; ++y)
        std::memcpy(target.getLinePointer(y), source.getLinePointer(y),
                    (size_t)(source.width * source.pixelStride));
}

juce::AffineTransform EditorLayerCache::toPhysical() const noexcept
{
    return juce::AffineTransform::scale((float)layout.physicalWidth() / (float)layout.width,
                                        (float)layout.physicalHeight() / (float)layout.height);
}

void EditorLayerCache::scaleBackground(const juce::Image& base)
{
    // Cleared to black, the layer under the background, so that the composite copies an opaque image.
    background = makeLayer(juce::Image::RGB, layout.physicalWidth(), layout.physicalHeight());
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

EditorLayerCache::GlowPlacement EditorLayerCache::placeGlow(const juce::Image& source) const
{
    if (source.isNull())
        return {};

    // Blending costs the same for a transparent pixel as for a lit one: keep only the part the
    // source's lit pixels can reach, found in the source rather than in the much larger result.
    const auto lit = visibleBounds(source);
    if (lit.isEmpty())
        return {};

    const auto mapped =
        DesignSpace(layout.width, layout.height).map(kGlowDesignBounds).transformedBy(toPhysical());
    GlowPlacement place;
    place.toMapped = juce::AffineTransform::scale(mapped.getWidth() / (float)source.getWidth(),
                                                  mapped.getHeight() / (float)source.getHeight())
                         .translated(mapped.getX(), mapped.getY());
    const auto reach = lit.expanded(kGlowFilterReach).toFloat().transformedBy(place.toMapped);
    place.area = reach.getSmallestIntegerContainer()
                     .getIntersection(mapped.getSmallestIntegerContainer())
                     .getIntersection({layout.physicalWidth(), layout.physicalHeight()});
    return place;
}

void EditorLayerCache::scaleGlow(const juce::Image& source, const GlowPlacement& place)
{
    glow = {};
    if (place.area.isEmpty())
        return;

    // Shifted by whole pixels only, so the resampled pixels are those a plain paint would give.
    glow = makeLayer(juce::Image::ARGB, place.area.getWidth(), place.area.getHeight());
    juce::Graphics g(glow);
    g.drawImageTransformed(source,
                           place.toMapped.translated((float)-place.area.getX(), (float)-place.area.getY()));
    glowOrigin = place.area.getPosition();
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
        copyCompositeToFrame();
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
