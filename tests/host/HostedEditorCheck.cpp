#include "HostedEditorCheck.h"

#include "WindowCapture.h"

#include <iostream>
#include <unordered_map>

namespace
{
// The window the plug-in promises: its size when it first opens (later it reopens at the size it was
// last given), the sizes it may be given, and its shape.
constexpr int kOpenWidth = 1152, kOpenHeight = 647;
constexpr int kMinWidth = 768, kMinHeight = 431, kMaxWidth = 1920, kMaxHeight = 1079;
constexpr double kAspectRatio = 16.0 / 9.0;

// Whole pixels cannot hold 16:9 exactly: the opening size itself is 1.8 px wider than 647 * 16 / 9.
constexpr double kAspectToleranceInPixels = 2.0;

// For that reason the format wrappers move the opening size by a pixel when they apply the plug-in's
// 16:9 constraint: JUCE's VST3 wrapper answers the host's size check with 1151 x 647, its LV2
// wrapper fits the editor to 1152 x 648 before it asks the host for room. The height is held to
// this, the width to 16:9 of the height.
constexpr int kOpenSizeToleranceInPixels = 1;

// What a host may trim from a requested size to meet the plug-in's limits and ratio.
constexpr int kResizeToleranceInPixels = 2;

// The sizes a round asks for: the largest allowed, and the smallest 16:9 size in whole pixels.
constexpr int kLargeWidth = kMaxWidth, kLargeHeight = kMaxHeight;
constexpr int kSmallWidth = kMinWidth, kSmallHeight = 432;

// Long enough for the plug-in's 33 ms timer to tick many times and its paints to land, even on a busy
// machine; each step of a round runs after this much time on the message loop.
constexpr int kStepIntervalMs = 500;

// The scale a host on a HiDPI screen gives the editor.
constexpr float kHighScale = 2.0f;

// The first paint at a new scale builds the plug-in's pictures afresh; give it this many steps.
constexpr int kCaptureAttempts = 20;

// An empty or black window has a handful of colours; the plug-in's artwork has gradients, light and
// shadows all over.
constexpr size_t kMinDistinctColours = 256;
constexpr double kMaxShareOfOneColour = 0.5;

juce::String describe(int width, int height)
{
    return juce::String(width) + " x " + juce::String(height);
}

int scaled(int pixels, float scale)
{
    return juce::roundToInt((float)pixels * scale);
}

bool isWithinLimits(int width, int height, float scale)
{
    return width >= scaled(kMinWidth, scale) && width <= scaled(kMaxWidth, scale) &&
           height >= scaled(kMinHeight, scale) && height <= scaled(kMaxHeight, scale);
}

bool isSixteenByNine(int width, int height, float scale)
{
    return std::abs(width - height * kAspectRatio) <= kAspectToleranceInPixels * scale;
}

bool showsPicture(const juce::Image& image)
{
    if (image.isNull())
        return false;
    std::unordered_map<juce::uint32, size_t> counts;
    size_t mostCommon = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            mostCommon = std::max(mostCommon, ++counts[image.getPixelAt(x, y).getARGB()]);
    const auto pixels = (double)image.getWidth() * image.getHeight();
    return counts.size() >= kMinDistinctColours && (double)mostCommon <= kMaxShareOfOneColour * pixels;
}
} // namespace

HostedEditorCheck::HostedEditorCheck(juce::AudioPluginInstance& pluginToCheck, const juce::String& format,
                                     int rounds, int scaledRounds, const juce::File& capture)
    : plugin(pluginToCheck), formatName(format), captureFile(capture), openWidth(kOpenWidth),
      openHeight(kOpenHeight)
{
    for (int round = 1; round <= rounds; ++round)
        addRound(round);
    for (int round = 1; round <= scaledRounds; ++round)
        addScaledRound(round);
    steps.push_back([this] { finish(); });
}

HostedEditorCheck::~HostedEditorCheck()
{
    stopTimer();
    window = nullptr;
    editor = nullptr;
}

void HostedEditorCheck::addRound(int round)
{
    steps.push_back(
        [this, round]
        {
            roundName = "round " + juce::String(round);
            roundReport = formatName + " editor, " + roundName + ":";
            open(1.0f);
        });
    steps.push_back(
        [this]
        {
            checkNearOpenSize("shown");
            requestSize(kLargeWidth, kLargeHeight);
        });
    steps.push_back(
        [this]
        {
            checkResized(kLargeWidth, kLargeHeight);
            requestSize(kSmallWidth, kSmallHeight);
        });
    steps.push_back(
        [this]
        {
            checkResized(kSmallWidth, kSmallHeight);
            close();
            std::cout << roundReport.trimCharactersAtEnd(";") << std::endl;
        });
}

void HostedEditorCheck::addScaledRound(int round)
{
    steps.push_back(
        [this, round]
        {
            roundName = "round " + juce::String(round) + " at scale 2";
            roundReport = formatName + " editor, " + roundName + ":";
            open(kHighScale);
        });
    steps.push_back([this] { checkNearOpenSize("shown"); });
    if (captureFile != juce::File())
        steps.push_back([this] { captureWhenPainted(); });
    steps.push_back([this] { requestSize(scaled(kSmallWidth, scale), scaled(kSmallHeight, scale)); });
    steps.push_back(
        [this]
        {
            checkResized(scaled(kSmallWidth, scale), scaled(kSmallHeight, scale));
            close();
            std::cout << roundReport.trimCharactersAtEnd(";") << std::endl;
        });
}

void HostedEditorCheck::run()
{
    startTimer(kStepIntervalMs);
    juce::MessageManager::getInstance()->runDispatchLoop();
}

void HostedEditorCheck::timerCallback()
{
    if (nextStep < steps.size())
        steps[nextStep++]();
}

void HostedEditorCheck::open(float scaleFactor)
{
    scale = 1.0f;
    editor.reset(plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        fail("the plug-in has no editor to open");
        nextStep = steps.size() - 1;
        return;
    }

    checkNearOpenSize("created");
    if (scaleFactor != 1.0f)
    {
        // As a host on a HiDPI screen does before it shows the editor: the plug-in answers with its
        // size in physical pixels, which is what the host's window then holds.
        editor->setScaleFactor(scaleFactor);
        scale = scaleFactor;
    }

    // As a host does it: the editor is the window's content and the window follows its size.
    window = std::make_unique<juce::DocumentWindow>(plugin.getName(), juce::Colours::black, 0);
    window->setContentNonOwned(editor.get(), true);
    window->setResizable(editor->isResizable(), false);
    window->setTopLeftPosition(0, 0);
    window->setVisible(true);
}

void HostedEditorCheck::requestSize(int width, int height)
{
    if (editor != nullptr)
        editor->setSize(width, height);
}

void HostedEditorCheck::captureWhenPainted()
{
    const auto picture = captureEditor();
    if (!showsPicture(picture) && ++captureAttempts < kCaptureAttempts)
    {
        --nextStep; // not painted yet: look again at the next step
        return;
    }
    captureAttempts = 0;

    if (picture.isNull())
    {
        fail("could not read the window back from the screen");
        return;
    }
    roundReport << " captured " << describe(picture.getWidth(), picture.getHeight()) << ";";
    if (!showsPicture(picture))
        fail("the window looks blank: no artwork, or not painted");
    {
        captureFile.deleteFile();
        juce::FileOutputStream stream(captureFile);
        if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(picture, stream))
            fail("could not write " + captureFile.getFullPathName());
    }
}

juce::Image HostedEditorCheck::captureEditor() const
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr || editor == nullptr)
        return {};

    const auto area = (peer->getComponent().getLocalArea(editor.get(), editor->getLocalBounds()).toFloat() *
                       peer->getPlatformScaleFactor())
                          .toNearestInt();
    const auto pixels = WindowCapture::capture((std::uintptr_t)peer->getNativeHandle(), area.getX(),
                                               area.getY(), area.getWidth(), area.getHeight());
    if (pixels.argb.empty())
        return {};

    juce::Image image(juce::Image::RGB, pixels.width, pixels.height, false);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt(x, y, juce::Colour(pixels.argb[(size_t)(y * pixels.width + x)]));
    return image;
}

void HostedEditorCheck::checkNearOpenSize(const juce::String& stage)
{
    if (editor == nullptr)
        return;
    // With no desktop scaling on the virtual display, the host's window pixels are the screen's. The
    // wrappers fit the width to the height at 16:9, in physical pixels: at scale 2 the VST3's is
    // 2301 (1294 * 16 / 9 = 2300.4), not twice 1151.
    const auto width = editor->getWidth(), height = editor->getHeight();
    const auto expectedHeight = scaled(openHeight, scale);
    roundReport << " " << stage << " at " << describe(width, height) << ";";
    // The first window opens at the default size. A reopened one opens at the size it was last
    // given; JUCE's LV2 wrapper applies a host's resizes late, so on a busy machine the size it
    // stored may be one given a moment earlier (seen: the default once, 1918 x 1079 twice). The unit
    // tests hold the remembered size exactly; here a reopened window must be within the limits, 16:9.
    const auto isFirstOpening = openWidth == kOpenWidth && openHeight == kOpenHeight;
    const auto sizeFits = isFirstOpening
                              ? std::abs(height - expectedHeight) <= kOpenSizeToleranceInPixels * scale
                              : isWithinLimits(width, height, scale);
    if (!sizeFits || !isSixteenByNine(width, height, scale))
        fail(stage + " at " + describe(width, height) + ", expected " +
             describe(scaled(openWidth, scale), expectedHeight));
}

void HostedEditorCheck::checkResized(int requestedWidth, int requestedHeight)
{
    if (editor == nullptr)
        return;
    const auto width = editor->getWidth(), height = editor->getHeight();
    const auto outcome =
        "asked for " + describe(requestedWidth, requestedHeight) + ", got " + describe(width, height);
    roundReport << " " << outcome << ";";

    if (!isWithinLimits(width, height, scale))
        fail(outcome + ", outside " + describe(scaled(kMinWidth, scale), scaled(kMinHeight, scale)) + " .. " +
             describe(scaled(kMaxWidth, scale), scaled(kMaxHeight, scale)));
    if (!isSixteenByNine(width, height, scale))
        fail(outcome + ", not 16:9");
    if (std::abs(width - requestedWidth) > kResizeToleranceInPixels * scale ||
        std::abs(height - requestedHeight) > kResizeToleranceInPixels * scale)
        fail(outcome + ", far from the request");

    openWidth = juce::roundToInt(static_cast<float>(width) / scale);
    openHeight = juce::roundToInt(static_cast<float>(height) / scale);
}

void HostedEditorCheck::close()
{
    // A host takes the editor out of its window first, then deletes it; the processor stays.
    window = nullptr;
    editor = nullptr;
}

void HostedEditorCheck::finish()
{
    stopTimer();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void HostedEditorCheck::fail(const juce::String& failure)
{
    failures.add("editor, " + roundName + ": " + failure);
}
