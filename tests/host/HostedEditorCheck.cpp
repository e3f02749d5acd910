#include "HostedEditorCheck.h"

#include <iostream>

namespace
{
// The window the plug-in promises: its size when it opens, the sizes it may be given, and its shape.
constexpr int kOpenWidth = 1152, kOpenHeight = 647;
constexpr int kMinWidth = 768, kMinHeight = 431, kMaxWidth = 1920, kMaxHeight = 1079;
constexpr double kAspectRatio = 16.0 / 9.0;

// Whole pixels cannot hold 16:9 exactly: the opening size itself is 1.8 px wider than 647 * 16 / 9.
constexpr double kAspectToleranceInPixels = 2.0;

// For that reason the format wrappers move the opening size by a pixel when they apply the plug-in's
// 16:9 constraint: JUCE's VST3 wrapper answers the host's size check with 1151 x 647, its LV2
// wrapper fits the editor to 1152 x 648 before it asks the host for room.
constexpr int kOpenSizeToleranceInPixels = 1;

// What a host may trim from a requested size to meet the plug-in's limits and ratio.
constexpr int kResizeToleranceInPixels = 2;

// The sizes a round asks for: the largest allowed, and the smallest 16:9 size in whole pixels.
constexpr int kLargeWidth = kMaxWidth, kLargeHeight = kMaxHeight;
constexpr int kSmallWidth = kMinWidth, kSmallHeight = 432;

// Long enough for the plug-in's 33 ms timer to tick many times and its paints to land, even on a busy
// machine; each step of a round runs after this much time on the message loop.
constexpr int kStepIntervalMs = 500;

juce::String describe(int width, int height)
{
    return juce::String(width) + " x " + juce::String(height);
}

bool isWithinLimits(int width, int height)
{
    return width >= kMinWidth && width <= kMaxWidth && height >= kMinHeight && height <= kMaxHeight;
}

bool isSixteenByNine(int width, int height)
{
    return std::abs(width - height * kAspectRatio) <= kAspectToleranceInPixels;
}
} // namespace

HostedEditorCheck::HostedEditorCheck(juce::AudioPluginInstance& pluginToCheck, const juce::String& format,
                                     int rounds)
    : plugin(pluginToCheck), formatName(format)
{
    for (int round = 1; round <= rounds; ++round)
        addRound(round);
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
            open();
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

void HostedEditorCheck::open()
{
    editor.reset(plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        fail("the plug-in has no editor to open");
        nextStep = steps.size() - 1;
        return;
    }

    checkNearOpenSize("created");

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

void HostedEditorCheck::checkNearOpenSize(const juce::String& stage)
{
    if (editor == nullptr)
        return;
    const auto width = editor->getWidth(), height = editor->getHeight();
    roundReport << " " << stage << " at " << describe(width, height) << ";";
    if (std::abs(width - kOpenWidth) > kOpenSizeToleranceInPixels ||
        std::abs(height - kOpenHeight) > kOpenSizeToleranceInPixels)
        fail(stage + " at " + describe(width, height) + ", expected " + describe(kOpenWidth, kOpenHeight));
}

void HostedEditorCheck::checkResized(int requestedWidth, int requestedHeight)
{
    if (editor == nullptr)
        return;
    const auto width = editor->getWidth(), height = editor->getHeight();
    const auto outcome =
        "asked for " + describe(requestedWidth, requestedHeight) + ", got " + describe(width, height);
    roundReport << " " << outcome << ";";

    if (!isWithinLimits(width, height))
        fail(outcome + ", outside " + describe(kMinWidth, kMinHeight) + " .. " +
             describe(kMaxWidth, kMaxHeight));
    if (!isSixteenByNine(width, height))
        fail(outcome + ", not 16:9");
    if (std::abs(width - requestedWidth) > kResizeToleranceInPixels ||
        std::abs(height - requestedHeight) > kResizeToleranceInPixels)
        fail(outcome + ", far from the request");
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
