#include "DesignSpace.h"
#include "MessagePump.h"
#include "TaskbarLayout.h"
#include "EditorLayerCache.h"
#include "ParameterIDs.h"
#include "PluginEditor.h"
#include "ProcessorDriver.h"
#include "ControlTable.h"
#include "SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace
{
/** The window the processor opens for a host. */
std::unique_ptr<TLOndrelUnderwaterEffectAudioProcessorEditor>
openEditor(TLOndrelUnderwaterEffectAudioProcessor& processor)
{
    return std::unique_ptr<TLOndrelUnderwaterEffectAudioProcessorEditor>(
        dynamic_cast<TLOndrelUnderwaterEffectAudioProcessorEditor*>(processor.createEditor()));
}

/** The window painted the plain way, layer after layer, without any cache, at `scale` physical
    pixels per window pixel. */
juce::Image paintLayerByLayer(const FilmstripImageSet& images, const EditorLayerCache::Frames& frames,
                              int width, int height, float glowLevel, float scale)
{
    const DesignSpace space(width, height);
    juce::Image canvas(juce::Image::ARGB, juce::roundToInt((float)width * scale),
                       juce::roundToInt((float)height * scale), true);
    juce::Graphics g(canvas);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.fillAll(juce::Colours::black);

    g.drawImageTransformed(images.baseImage,
                           juce::AffineTransform::scale((float)width / (float)images.baseImage.getWidth(),
                                                        (float)height / (float)images.baseImage.getHeight()));

    for (const auto& shadow : FilmstripImageSet::getShadowStripSpecs())
        FilmstripImageSet::drawQ(g, images.shadowStrips[(size_t)shadow.control].data(),
                                 frames[(size_t)shadow.control], space.map(shadow.bounds));
    for (size_t control = 0; control < getSliderSpecs().size(); ++control)
        FilmstripImageSet::drawQ(g, images.strips[control].data(), frames[control],
                                 space.map(getSliderSpecs()[control].bounds));

    const auto glowArea = space.map(kGlowDesignBounds);
    g.setOpacity(glowLevel);
    g.drawImageTransformed(images.glowImage, juce::AffineTransform::scale(
                                                 glowArea.getWidth() / (float)images.glowImage.getWidth(),
                                                 glowArea.getHeight() / (float)images.glowImage.getHeight())
                                                 .translated(glowArea.getX(), glowArea.getY()));
    return canvas;
}

int largestChannelDifference(const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            largest = juce::jmax(largest, std::abs(p.getRed() - q.getRed()),
                                 std::abs(p.getGreen() - q.getGreen()), std::abs(p.getBlue() - q.getBlue()));
        }
    return largest;
}

/** Stands in for a window's backing store: records what the editor asks to have repainted. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        wholeWindow = true;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    void reset()
    {
        wholeWindow = false;
        areas.clear();
    }
    bool nothing() const { return !wholeWindow && areas.isEmpty(); }

    bool wholeWindow = false;
    juce::RectangleList<int> areas;
};

class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
    {
        editor = openEditor(processor);
        editor->setImages(SyntheticImages{}.shared());
        editor->setVisible(true);
    }

    ~EditorTest() override
    {
        if (recorder != nullptr)
            editor->setCachedComponentImage(nullptr);
    }

    RepaintRecorder& recordRepaints()
    {
        recorder = new RepaintRecorder();
        editor->setCachedComponentImage(recorder); // the editor owns it from here
        recorder->reset();                         // installing it repainted everything
        return *recorder;
    }

    /** The editor's own paint, without its children, at `scale` physical pixels per window pixel. */
    juce::Image paintEditor(float scale = 1.0f)
    {
        juce::Image canvas(juce::Image::ARGB, juce::roundToInt((float)editor->getWidth() * scale),
                           juce::roundToInt((float)editor->getHeight() * scale), true);
        juce::Graphics g(canvas);
        g.addTransform(juce::AffineTransform::scale(scale));
        editor->paint(g);
        return canvas;
    }

    /** The picture the editor should show now, painted without its caches. */
    juce::Image expectedPicture(float scale = 1.0f)
    {
        return paintLayerByLayer(editor->getImages(), editor->getFrameIndices(), editor->getWidth(),
                                 editor->getHeight(), editor->getGlowLevel(), scale);
    }

    /** Waits until a resize counts as finished, so that the next paint builds the layers afresh. */
    static void letTheSizeSettle()
    {
        juce::Thread::sleep((int)TLOndrelUnderwaterEffectAudioProcessorEditor::resizeSettleMs + 20);
    }

    void setNormalised(const juce::String& id, float value)
    {
        processor.apvts.getParameter(id)->setValueNotifyingHost(value);
    }

    float value(const juce::String& id) const { return processor.apvts.getRawParameterValue(id)->load(); }

    /** The control of parameter `id`. */
    juce::Slider& sliderOf(const juce::String& id)
    {
        const auto& specs = getSliderSpecs();
        const auto row =
            std::find_if(specs.begin(), specs.end(), [&id](const auto& spec) { return spec.paramID == id; });
        return editor->getSlider((int)std::distance(specs.begin(), row));
    }

    /** A mouse event at `x` on `slider`, whose button went down at x = 100. */
    static juce::MouseEvent mouseOn(juce::Slider& slider, float x, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, 5.0f}, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider,
                                &slider, now, {100.0f, 5.0f}, now, 1, false);
    }

    /** Presses the mouse on `slider` at x = 100 and drags it `distance` pixels sideways in ten
        moves, without letting go. */
    static void pressAndDrag(juce::Slider& slider, float distance)
    {
        const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown(mouseOn(slider, 100.0f, held));
        for (int step = 1; step <= 10; ++step)
            slider.mouseDrag(mouseOn(slider, 100.0f + distance * (float)step / 10.0f, held));
    }

    /** A whole drag of `slider` by `distance` pixels: pressed, moved and let go. */
    static void drag(juce::Slider& slider, float distance)
    {
        pressAndDrag(slider, distance);
        slider.mouseUp(mouseOn(slider, 100.0f + distance, {}));
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    std::unique_ptr<TLOndrelUnderwaterEffectAudioProcessorEditor> editor;
    RepaintRecorder* recorder = nullptr;
};
} // namespace

TEST_F(EditorTest, OpensAtItsDefaultSizeWithinSixteenByNineLimits)
{
    EXPECT_EQ(editor->getWidth(), 1152);
    EXPECT_EQ(editor->getHeight(), 647);
    EXPECT_TRUE(editor->isResizable());
    const auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 768);
    EXPECT_EQ(constrainer->getMinimumHeight(), 431);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1079);
    EXPECT_FLOAT_EQ((float)constrainer->getFixedAspectRatio(), 16.0f / 9.0f);
}

TEST_F(EditorTest, LaysOutTheDesignSpaceAtEachSize)
{
    const struct
    {
        int width, height;
        float labelFontHeight;
        int labelHeight;
    } cases[] = {{1152, 647, 9.585185f, 16}, {768, 432, 9.0f, 10}, {1920, 1079, 15.985185f, 26}};

    for (const auto& c : cases)
    {
        editor->setSize(c.width, c.height);
        for (int control = 0; control < kNumControls; ++control)
        {
            EXPECT_FLOAT_EQ(editor->getValueLabel(control).getFont().getHeight(), c.labelFontHeight)
                << c.width;
            EXPECT_EQ(editor->getValueLabel(control).getHeight(), c.labelHeight) << c.width;
        }
    }

    editor->setSize(1152, 647);
    EXPECT_EQ(editor->getTaskbar().getBounds(), juce::Rectangle<int>(452, 68, 349, 22));
    // Rows 0 and 16: a linear label takes the right-hand 120 units of its row.
    EXPECT_EQ(editor->getValueLabel(0).getBounds(), juce::Rectangle<int>(264, 224, 72, 16));
    EXPECT_EQ(editor->getSlider(0).getBounds(), juce::Rectangle<int>(129, 208, 207, 14));

    editor->setSize(1920, 1079);
    EXPECT_EQ(editor->getSlider(6).getY(), 747); // design y 748
}

TEST_F(EditorTest, EveryParameterButOnHasAnAccessibleControlAndLabel)
{
    std::set<juce::String> controlled;
    for (int control = 0; control < kNumControls; ++control)
    {
        const auto& entry = getSliderSpecs()[(size_t)control];
        auto& slider = editor->getSlider(control);
        controlled.insert(entry.paramID);
        EXPECT_EQ(slider.getTitle(), processor.apvts.getParameter(entry.paramID)->getName(64)) << control;
        EXPECT_TRUE(slider.isDoubleClickReturnEnabled()) << control;
        EXPECT_TRUE(slider.getVelocityModeIsSwappable()) << control;
        EXPECT_TRUE(editor->getValueLabel(control).isEditableOnDoubleClick()) << control;
    }

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&>(*parameter).getParameterID();
        EXPECT_EQ(controlled.count(id), id == onID ? 0u : 1u) << id;
    }
}

TEST_F(EditorTest, FramesFollowTheParametersToBothEnds)
{
    for (int control = 0; control < kNumControls; ++control)
    {
        const auto& id = getSliderSpecs()[(size_t)control].paramID;
        setNormalised(id, 0.0f);
        EXPECT_EQ(editor->getFrameIndices()[(size_t)control], 0) << id;
        setNormalised(id, 1.0f);
        EXPECT_EQ(editor->getFrameIndices()[(size_t)control], 127) << id;
    }
}

TEST_F(EditorTest, AutomationRepaintsOnlyTheMovedControl)
{
    // Painted once, as a shown window is: else the tick that comes after the opening size settles
    // (200 ms, which a loaded machine may reach within this test) builds the layers afresh.
    paintEditor();
    auto& repaints = recordRepaints();
    setNormalised(wetID, 0.9f);

    const auto wet = 15;
    EXPECT_FALSE(repaints.wholeWindow);
    EXPECT_EQ(repaints.areas.getBounds(), EditorLayerCache::getControlArea(wet, DesignSpace(1152, 647)));
    EXPECT_EQ(editor->getFrameIndices()[wet], 115);

    repaints.reset();
    editor->timerCallback();
    EXPECT_FALSE(repaints.wholeWindow) << "the tick found a frame change the slider had reported";
    EXPECT_EQ(editor->getValueLabel(wet).getText(), "90.0 %");
}

// At 2 physical pixels per window pixel, as on a HiDPI screen, the layers are built at that
// resolution and must still be exactly what a plain paint at that scale gives.
TEST_F(EditorTest, CachedPaintingShowsWhatTheLayersDrawAtEachScale)
{
    for (const auto scale : {1.0f, 2.0f})
    {
        editor->setSize(1152, 647);
        letTheSizeSettle();
        setNormalised(wetID, 0.35f);
        setNormalised(mixID, 1.0f);
        EXPECT_LE(largestChannelDifference(paintEditor(scale), expectedPicture(scale)), 2) << scale;

        setNormalised(wetID, 0.9f); // recomposites only the wet control's area
        setNormalised(mixID, 0.2f);
        EXPECT_LE(largestChannelDifference(paintEditor(scale), expectedPicture(scale)), 2) << scale;

        editor->setGlowLevel(0.7f);
        EXPECT_LE(largestChannelDifference(paintEditor(scale), expectedPicture(scale)), 2) << scale;
        editor->setGlowLevel(0.0f);

        editor->setSize(768, 432); // rebuilds every layer at the new size once the size has settled
        letTheSizeSettle();
        EXPECT_LE(largestChannelDifference(paintEditor(scale), expectedPicture(scale)), 2) << scale;
    }

    // A window opened after the last one closed takes the layers that one left, and updates the
    // controls that moved meanwhile; at another size it paints into their memory, cleared.
    const auto images = SyntheticImages{}.shared();
    editor->setImages(images);
    editor->setGlowLevel(0.7f);
    paintEditor(2.0f);
    for (const auto width : {768, 1152})
    {
        editor.reset();
        setNormalised(wetID, width == 768 ? 0.1f : 0.6f);
        editor = openEditor(processor);
        editor->setImages(images);
        editor->setSize(width, width * 9 / 16);
        letTheSizeSettle();
        editor->setGlowLevel(0.4f);
        EXPECT_LE(largestChannelDifference(paintEditor(2.0f), expectedPicture(2.0f)), 2) << width;
    }
}

// While the corner is dragged the layers are stretched from an earlier size; once the size has
// settled, the window must look exactly as one opened at the final size.
TEST_F(EditorTest, AResizeSequenceEndsAsIfOpenedAtTheFinalSize)
{
    const auto paintAll = [](juce::Component& window)
    {
        juce::Image canvas(juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g(canvas);
        window.paintEntireComponent(g, false);
        return canvas;
    };

    editor->setGlowLevel(0.5f);
    paintAll(*editor);
    for (const auto width : {1200, 1333, 1500, 1777, 1920})
    {
        editor->setSize(width, juce::roundToInt((float)width * 9.0f / 16.0f));
        paintAll(*editor);
    }
    letTheSizeSettle();
    editor->timerCallback(); // notices the settled size
    const auto resized = paintAll(*editor);

    const auto openedWindow = openEditor(processor);
    auto& opened = *openedWindow;
    opened.setImages(SyntheticImages{}.shared());
    opened.setSize(editor->getWidth(), editor->getHeight());
    opened.setGlowLevel(editor->getGlowLevel()); // the tick has moved it on toward the silent output
    EXPECT_EQ(largestChannelDifference(resized, paintAll(opened)), 0);
}

TEST_F(EditorTest, GlowFollowsTheOutputAndSettlesWithoutRepainting)
{
    ProcessorDriver driver(processor, 48000.0, 512);
    driver.set(onID, 0.0f); // bypassed: the output is the input, with no reverb tail
    for (int block = 0; block < 4; ++block)
        driver.processNoise(0.0f); // past the switch's ramp

    driver.getBlock().clear();
    driver.getBlock().setSample(0, 0, 1.0f);
    driver.process();
    for (int tick = 0; tick < 30; ++tick)
        editor->timerCallback();
    EXPECT_NEAR(editor->getGlowLevel(), 1.0f, 0.0115f); // a step of 0.004 or less is not taken
    EXPECT_LE(largestChannelDifference(paintEditor(), expectedPicture()), 2);

    for (int block = 0; block < 400; ++block)
        driver.processNoise(0.0f);
    for (int tick = 0; tick < 30; ++tick)
        editor->timerCallback();
    EXPECT_GT(editor->getGlowLevel(), 0.001f);
    EXPECT_LE(editor->getGlowLevel(), 0.0115f);

    auto& repaints = recordRepaints();
    editor->timerCallback();
    EXPECT_TRUE(repaints.nothing());
}

TEST_F(EditorTest, TypedValuesGoToTheParameterAndTheLabelShowsItsText)
{
    auto& wetLabel = editor->getValueLabel(15);
    wetLabel.setText("40", juce::sendNotificationSync);
    EXPECT_NEAR(processor.apvts.getRawParameterValue(wetID)->load(), 40.0f, 1.0e-4f);
    EXPECT_EQ(wetLabel.getText(), "40.0 %");

    for (const auto* blank : {"", "  "})
    {
        wetLabel.setText(blank, juce::sendNotificationSync);
        EXPECT_NEAR(processor.apvts.getRawParameterValue(wetID)->load(), 40.0f, 1.0e-4f);
        EXPECT_EQ(wetLabel.getText(), "40.0 %");
    }
}

TEST_F(EditorTest, TypedTextMeansWhatTheUserTypedOrLeavesTheValueAlone)
{
    // Control rows: 0 Waves Mode, 7 Slope, 9 LFO Rate, 12 Pre-Delay, 15 Wet, 17 Mix, 18 Output.
    struct Case
    {
        int control;
        const char* id;
        const char* typed;
        float expected; // the value afterwards, in the parameter's own units
    };
    const Case cases[] = {
        {0, "wavesMode", "medium", 2.0f},  {0, "wavesMode", "LIGHT", 3.0f},
        {0, "wavesMode", "2", 1.0f},       {0, "wavesMode", "5", 1.0f},
        {0, "wavesMode", "0", 1.0f},       {0, "wavesMode", "mediu", 1.0f},
        {7, "slope", "48 db/oct", 2.0f},   {7, "slope", "1", 0.0f},
        {17, "mix", "40", 40.0f},          {17, "mix", "35 %", 35.0f},
        {17, "mix", "30%", 30.0f},         {17, "mix", "nan", 30.0f},
        {17, "mix", "inf", 30.0f},         {17, "mix", "1e999", 30.0f},
        {17, "mix", "abc", 30.0f},         {17, "mix", "20 dB", 30.0f},
        {17, "mix", "12 %x", 30.0f},       {17, "mix", "", 30.0f},
        {17, "mix", "250", 100.0f},        {18, "output", "-6 dB", -6.0f},
        {18, "output", "-6", -6.0f},       {18, "output", "-inf dB", -24.0f},
        {18, "output", "3 %", -24.0f},     {18, "output", "-INF", -24.0f},
        {9, "lfoRate", "2 hz", 2.0f},      {12, "preDelay", "12.5 ms", 12.5f},
        {12, "preDelay", "12.5 s", 12.5f}, {15, "wet", ".5", 0.5f},
    };

    for (const auto& c : cases)
    {
        auto& label = editor->getValueLabel(c.control);
        label.showEditor();
        ASSERT_NE(label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText(c.typed);
        label.hideEditor(false); // as Return does: the typed text is committed

        const auto* parameter = processor.apvts.getParameter(c.id);
        const auto value = processor.apvts.getRawParameterValue(c.id)->load();
        EXPECT_NEAR(value, c.expected, 1.0e-4f) << c.id << " typed \"" << c.typed << "\"";
        EXPECT_EQ(label.getText(), parameter->getCurrentValueAsText()) << c.typed;
    }
}

TEST_F(EditorTest, TheTimerLeavesALabelUnderEditAlone)
{
    auto& wetLabel = editor->getValueLabel(15);
    auto& mixLabel = editor->getValueLabel(17);
    wetLabel.showEditor();
    ASSERT_TRUE(wetLabel.isBeingEdited());
    const auto textBefore = wetLabel.getText();

    setNormalised(wetID, 1.0f);
    setNormalised(mixID, 0.5f);
    editor->timerCallback();
    EXPECT_EQ(wetLabel.getText(), textBefore);
    EXPECT_EQ(mixLabel.getText(), "50.0 %");

    wetLabel.hideEditor(true);
    editor->timerCallback();
    EXPECT_EQ(wetLabel.getText(), "100.0 %");
}

TEST_F(EditorTest, ClearingMappingsEmptiesTheStoredList)
{
    auto& midi = processor.getMidiLearnManager();
    midi.startLearning();
    juce::MidiBuffer buffer;
    buffer.addEvent(juce::MidiMessage::controllerEvent(1, 7, 64), 0);
    midi.handleMidi(buffer);
    midi.timerCallback();
    midi.bindLearnedController(wetID);
    midi.finishLearning();
    ASSERT_EQ(midi.getMappings().size(), 1u);

    editor->getTaskbar().onClearMidiMappings();
    EXPECT_TRUE(midi.getMappings().empty());
    EXPECT_EQ(processor.apvts.state.getChildWithName("MIDI_MAPPINGS").getNumChildren(), 0);
}

TEST_F(EditorTest, TheWheelStepsAndAModifierDragsFinely)
{
    auto& mix = editor->getSlider(17);
    const auto event = [&mix](float x, juce::ModifierKeys mods) { return mouseOn(mix, x, mods); };

    mix.setValue(50.0);
    mix.mouseWheelMove(event(100.0f, {}), juce::MouseWheelDetails{0.0f, 0.2f, false, false, false});
    EXPECT_NEAR(mix.getValue(), 53.0, 0.1);
    EXPECT_NEAR(processor.apvts.getRawParameterValue(mixID)->load(), 53.0f, 0.1f);

    const auto dragTwentyPixels = [&](juce::ModifierKeys mods)
    {
        mix.setValue(50.0);
        const auto held = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        mix.mouseDown(event(100.0f, held));
        for (int step = 1; step <= 20; ++step)
            mix.mouseDrag(event(100.0f + (float)step, held));
        mix.mouseUp(event(120.0f, mods));
        return mix.getValue() - 50.0;
    };
    const auto normal = dragTwentyPixels({});
    EXPECT_GT(normal, 20.0 / mix.getWidth() * 100.0); // the track is a little narrower than the slider
    for (const auto fineKey : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier})
    {
        const auto fine = dragTwentyPixels(fineKey);
        EXPECT_GT(fine, 0.0) << fineKey;
        EXPECT_LT(fine, normal / 4.0) << fineKey;
    }
}

namespace
{
// An enlarged picture keeps about half its neighbours' differences at every edge; one drawn at the
// screen's pixels keeps them all.
constexpr double kClearlySharper = 1.5;

/** How sharp a picture is in `area`: the mean squared difference between neighbouring pixels'
    brightness. Enlarging a picture spreads each edge over more pixels and lowers it. */
double sharpness(const juce::Image& picture, juce::Rectangle<int> area)
{
    const auto brightness = [&](int x, int y)
    { return (double)picture.getPixelAt(x, y).getPerceivedBrightness(); };
    double sum = 0.0;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom() - 1; ++y)
        for (int x = area.getX(); x < area.getRight() - 1; ++x, ++count)
        {
            const auto here = brightness(x, y);
            sum += juce::square(brightness(x + 1, y) - here) + juce::square(brightness(x, y + 1) - here);
        }
    return count > 0 ? sum / count : 0.0;
}

juce::Image enlarged(const juce::Image& picture, float factor)
{
    juce::Image large(juce::Image::RGB, juce::roundToInt((float)picture.getWidth() * factor),
                      juce::roundToInt((float)picture.getHeight() * factor), true);
    juce::Graphics g(large);
    g.drawImageTransformed(picture, juce::AffineTransform::scale(factor));
    return large;
}
} // namespace

// What a user with a HiDPI screen sees: at scale 2 the window is drawn from the finer pictures at
// the screen's own pixels, so a value label and a knob must be clearly sharper than the ordinary
// window enlarged to the same size, as a screen that scales a 1x window would show it.
TEST(EditorOnHighDensityScreens, LabelsAndKnobsAreSharperThanTheOrdinaryWindowEnlarged)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    const auto opened = openEditor(processor);
    auto& editor = *opened;
    const auto window = editor.getLocalBounds();

    const auto sharp = editor.createComponentSnapshot(window, true, 2.0f);
    const auto soft = enlarged(editor.createComponentSnapshot(window, true, 1.0f), 2.0f);

    const auto resonance = 6, wet = 15;
    const struct
    {
        const char* what;
        juce::Rectangle<int> area;
    } cases[] = {{"the wet value label", editor.getValueLabel(wet).getBounds()},
                 {"the resonance knob", editor.getSlider(resonance).getBounds()}};
    for (const auto& c : cases)
    {
        const auto area = c.area * 2;
        EXPECT_GT(sharpness(sharp, area), kClearlySharper * sharpness(soft, area)) << c.what;
    }
}

// A window decodes nothing until it paints, and then only the pictures its screen needs, switching
// when it moves to a screen of the other kind.
TEST(EditorOnHighDensityScreens, ThePicturesFollowTheScaleOfThePaint)
{
    using Resolution = FilmstripImageSet::Resolution;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TLOndrelUnderwaterEffectAudioProcessor processor;
    const auto loadsBefore = FilmstripDecoder::getLoadCount();
    const auto window = openEditor(processor);
    auto& editor = *window;
    EXPECT_EQ(FilmstripDecoder::getLoadCount(), loadsBefore);

    const auto folder = FilmstripImageSet::findResourceFolder(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile));
    for (const auto& [scale, resolution] :
         {std::pair{2.0f, Resolution::high}, std::pair{1.0f, Resolution::standard},
          std::pair{1.25f, Resolution::standard}, std::pair{1.5f, Resolution::high}})
    {
        editor.createComponentSnapshot(editor.getLocalBounds(), true, scale);
        EXPECT_EQ(&editor.getImages(),
                  juce::SharedResourcePointer<SharedImageSet>()->acquire(folder, resolution).get())
            << scale;
    }
}

TEST_F(EditorTest, ReopensAtTheSizeTheUserGaveItAndTheProjectKeepsIt)
{
    editor.reset();
    editor = openEditor(processor);
    juce::MemoryBlock untouched;
    processor.getStateInformation(untouched);
    EXPECT_FALSE(untouched.toString().contains("editorWidth")) << "opening the window stores nothing";

    editor->setSize(1536, 864);
    editor.reset();
    editor = openEditor(processor);
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1536, 864));

    juce::MemoryBlock project;
    processor.getStateInformation(project);
    TLOndrelUnderwaterEffectAudioProcessor reopened;
    reopened.setStateInformation(project.getData(), static_cast<int>(project.getSize()));
    std::unique_ptr<juce::AudioProcessorEditor> window(reopened.createEditor());
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(0, 0, 1536, 864));
}

TEST_F(EditorTest, TheDialogsFolderOutlivesTheWindow)
{
    const auto elsewhere = juce::File::createTempFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    editor->getTaskbar().saveChosenFile(elsewhere.getChildFile("Moved"));
    ASSERT_TRUE(elsewhere.getChildFile("Moved.ondl").existsAsFile());

    editor = openEditor(processor);
    EXPECT_EQ(processor.getPresetManager().presetFolder, elsewhere)
        << "the next dialog opens where the last one saved";
    elsewhere.deleteRecursively();
}

namespace
{
juce::Component* findByTitle(juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getTitle() == title)
            return child;
        if (auto* found = findByTitle(*child, title))
            return found;
    }
    return nullptr;
}
} // namespace

// Each finished action in the window is one step: a drag, a burst of the wheel, a typed value, a
// preset load. Ctrl+Z takes them back in turn, Ctrl+Shift+Z and Ctrl+Y redo them; the host's
// automation is no step, and a state the host restores forgets them all.
TEST_F(EditorTest, CtrlZUndoesEachFinishedActionAndTheHostsChangesAreNoStep)
{
    auto& mix = editor->getSlider(17);
    const auto mixValue = [this] { return value(mixID); };
    const auto press = [this](juce::juce_wchar key, int modifiers)
    { return editor->keyPressed(juce::KeyPress(key, juce::ModifierKeys(modifiers), key)); };
    const auto command = juce::ModifierKeys::commandModifier;

    const auto before = mixValue();
    drag(mix, -40.0f);
    const auto dragged = mixValue();
    juce::Thread::sleep((int)EditHistory::kBurstMs + 50); // the wheel then starts a step of its own

    for (int notch = 0; notch < 3; ++notch)
        mix.mouseWheelMove(mouseOn(mix, 100.0f, {}),
                           juce::MouseWheelDetails{0.0f, -0.2f, false, false, false});
    const auto wheeled = mixValue();

    auto& label = editor->getValueLabel(17);
    label.showEditor();
    label.getCurrentTextEditor()->setText("40");
    label.hideEditor(false);
    ASSERT_FLOAT_EQ(mixValue(), 40.0f);

    setNormalised(mixID, 0.1f); // the host's automation
    auto* next = dynamic_cast<juce::Button*>(findByTitle(*editor, "Next preset"));
    ASSERT_NE(next, nullptr);
    next->onClick();
    ASSERT_EQ(processor.getPresetManager().currentPresetIndex, 0);

    EXPECT_TRUE(press('z', command));
    EXPECT_EQ(processor.getPresetManager().currentPresetIndex, -1);
    EXPECT_FLOAT_EQ(mixValue(), 10.0f);
    press('z', command);
    EXPECT_FLOAT_EQ(mixValue(), wheeled) << "the typed value is taken back whole";
    press('z', command);
    EXPECT_FLOAT_EQ(mixValue(), dragged) << "the wheel's burst is one step";
    press('z', command);
    EXPECT_FLOAT_EQ(mixValue(), before);
    EXPECT_FALSE(processor.getEditHistory().canUndo());

    press('z', command | juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ(mixValue(), dragged);
    press('y', command);
    EXPECT_FLOAT_EQ(mixValue(), wheeled);
    EXPECT_FALSE(press('z', 0)) << "a plain Z is not a command";

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.setStateInformation(state.getData(), (int)state.getSize());
    EXPECT_FALSE(processor.getEditHistory().canUndo());
    EXPECT_FALSE(processor.getEditHistory().canRedo());
}

namespace
{
/** What a host hears of the parameters: their new values, and the change gestures around them.
    Listens to `processor` for as long as it lives. */
class HostParameterListener : public juce::AudioProcessorListener
{
public:
    explicit HostParameterListener(juce::AudioProcessor& processorToHear) : processor(processorToHear)
    {
        processor.addListener(this);
    }
    ~HostParameterListener() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        ++gestures;
        ++openGestures;
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
    {
        ++gestures;
        --openGestures;
    }

    int changes = 0, gestures = 0, openGestures = 0;

private:
    juce::AudioProcessor& processor;
};
} // namespace

// Undo puts back what the undone drag changed and nothing else: a parameter that automation moved
// meanwhile, with no gesture from the window, stays where the automation put it. The host hears the
// values undo and redo set but no gesture, so that a host writing automation does not take them for
// the user's moves; and neither is a step of its own.
TEST_F(EditorTest, UndoAndRedoPutBackOnlyWhatTheDragChangedAndSendTheHostNoGesture)
{
    auto& history = processor.getEditHistory();
    const auto mixBefore = value(mixID);
    drag(sliderOf(mixID), -40.0f);
    const auto mixDragged = value(mixID);
    ASSERT_NE(mixDragged, mixBefore);

    HostParameterListener host(processor);
    const struct
    {
        const char* action;
        std::function<void()> run;
        float mix;
        float automatedDepth;
    } cases[] = {{"undo", [&history] { history.undo(); }, mixBefore, 0.3f},
                 {"redo", [&history] { history.redo(); }, mixDragged, 0.6f}};
    for (const auto& c : cases)
    {
        setNormalised(depthID, c.automatedDepth); // automation or a bound controller: no gesture
        const auto depth = value(depthID);
        host.changes = host.gestures = 0;
        c.run();
        EXPECT_FLOAT_EQ(value(mixID), c.mix) << c.action;
        EXPECT_FLOAT_EQ(value(depthID), depth) << c.action << " leaves what the drag did not change";
        EXPECT_EQ(host.changes, 1) << c.action;
        EXPECT_EQ(host.gestures, 0) << c.action;
    }

    history.undo();
    EXPECT_FLOAT_EQ(value(mixID), mixBefore);
    EXPECT_FALSE(history.canUndo()) << "the drag was the only step";
}

// Closing the window in the middle of a drag, or a host restoring a state in the middle of one,
// leaves the history recording: the next drags are steps that undo takes back in turn. A closing
// window ends the drag it cut short, for the host too, and that drag is a step; a drag cut short by
// a restore is none, as what came before a restore is not the user's to undo into.
TEST_F(EditorTest, DragsAfterAWindowClosedOrAStateRestoredMidDragAreSteps)
{
    auto& history = processor.getEditHistory();
    juce::MemoryBlock project;
    processor.getStateInformation(project);
    HostParameterListener host(processor);
    const struct
    {
        const char* event;
        std::function<void()> cutShort;
        bool cutDragIsAStep;
    } cases[] = {{"the window closes mid-drag",
                  [this]
                  {
                      editor.reset();
                      editor = openEditor(processor);
                      editor->setImages(SyntheticImages{}.shared());
                  },
                  true},
                 {"the host restores a state mid-drag",
                  [this, &project]
                  {
                      processor.setStateInformation(project.getData(), (int)project.getSize());
                      auto& mix = sliderOf(mixID);
                      mix.mouseUp(mouseOn(mix, 60.0f, {}));
                  },
                  false}};
    for (const auto& c : cases)
    {
        const auto mixBeforeCutDrag = value(mixID);
        pressAndDrag(sliderOf(mixID), -40.0f);
        c.cutShort();
        EXPECT_EQ(host.openGestures, 0) << c.event;
        EXPECT_EQ(history.canUndo(), c.cutDragIsAStep) << c.event;

        // Wet first: a drag of Mix right after the cut one would join its step, as a burst does.
        const auto mixBefore = value(mixID), wetBefore = value(wetID);
        drag(sliderOf(wetID), -30.0f);
        drag(sliderOf(mixID), -30.0f);
        ASSERT_NE(value(mixID), mixBefore) << c.event;
        ASSERT_NE(value(wetID), wetBefore) << c.event;
        history.undo();
        EXPECT_FLOAT_EQ(value(mixID), mixBefore) << c.event;
        EXPECT_NE(value(wetID), wetBefore) << c.event;
        history.undo();
        EXPECT_FLOAT_EQ(value(wetID), wetBefore) << c.event;
        EXPECT_EQ(history.canUndo(), c.cutDragIsAStep) << c.event;
        if (c.cutDragIsAStep)
        {
            history.undo();
            EXPECT_FLOAT_EQ(value(mixID), mixBeforeCutDrag) << c.event;
        }
        history.clear();
    }
}

namespace
{
/** The state of the compare bar the window shows, read from its synthetic picture's colour. */
int shownCompareState(juce::Component& window)
{
    const auto centre = TaskbarLayout::area(TaskbarLayout::copy).getCentre();
    const auto sx = (float)window.getWidth() / 1920.0f, sy = (float)window.getHeight() / 1080.0f;
    const auto picture = window.createComponentSnapshot(window.getLocalBounds());
    const auto red =
        picture.getPixelAt(juce::roundToInt(centre.x * sx), juce::roundToInt(centre.y * sy)).getRed();
    return (red - 40 + 12) / 25;
}
} // namespace

// The compare bar through its buttons: the switch and copy are steps the undo arrow and Ctrl+Z take
// back; an arrow with nothing to take takes no click; the bar shows which slot plays and which
// arrows can be used. A project saved with B playing reopens showing B.
TEST_F(EditorTest, TheCompareBarSwitchesCopiesAndStepsThroughTheHistory)
{
    using State = TaskbarLayout::CompareState;
    const auto click = [this](const juce::String& title)
    {
        auto* button = dynamic_cast<juce::Button*>(findByTitle(*editor, title));
        ASSERT_NE(button, nullptr) << title;
        button->triggerClick(); // as a click does, only while the button is enabled
        pumpMessages(30);
    };
    const auto depth = [this] { return processor.apvts.getRawParameterValue(depthID)->load(); };
    const auto shown = [this] { return State::fromIndex(shownCompareState(*editor)); };
    auto& compare = processor.getAbCompare();
    auto& history = processor.getEditHistory();

    EXPECT_EQ(shown(), (State{false, false, false}));
    click("Undo");
    EXPECT_FALSE(history.canRedo()) << "nothing to undo, so the arrow took no click";

    setNormalised(depthID, 0.2f); // A's sound
    click("Compare A/B");
    EXPECT_EQ(compare.getActiveSlot(), AbCompare::Slot::b);
    EXPECT_FLOAT_EQ(depth(), 80.0f) << "B starts as the sound the instance started with";
    EXPECT_EQ(shown(), (State{true, true, false}));

    setNormalised(depthID, 0.5f); // B's sound
    click("Compare A/B");
    EXPECT_FLOAT_EQ(depth(), 20.0f);
    click("Copy to the other slot");
    click("Compare A/B");
    EXPECT_FLOAT_EQ(depth(), 20.0f) << "B is now a copy of A";

    click("Undo"); // the last switch
    EXPECT_EQ(compare.getActiveSlot(), AbCompare::Slot::a);
    EXPECT_EQ(shown(), (State{false, true, true}));
    click("Undo"); // the copy
    click("Compare A/B");
    EXPECT_FLOAT_EQ(depth(), 50.0f) << "B is B's own sound again";
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 'z')));
    click("Redo");
    EXPECT_EQ(compare.getActiveSlot(), AbCompare::Slot::b);
    EXPECT_FLOAT_EQ(depth(), 50.0f);

    juce::MemoryBlock project;
    processor.getStateInformation(project);
    editor.reset();
    TLOndrelUnderwaterEffectAudioProcessor reopened;
    reopened.setStateInformation(project.getData(), (int)project.getSize());
    editor = openEditor(reopened);
    editor->setImages(SyntheticImages{}.shared());
    EXPECT_EQ(shown(), (State{true, false, false}));
    auto* abSwitch = dynamic_cast<juce::Button*>(findByTitle(*editor, "Compare A/B"));
    ASSERT_NE(abSwitch, nullptr);
    abSwitch->triggerClick();
    pumpMessages(30);
    EXPECT_FLOAT_EQ(reopened.apvts.getRawParameterValue(depthID)->load(), 20.0f);
    editor.reset();
}
