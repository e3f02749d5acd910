#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/**
    Opens a hosted plug-in's editor the way a host does, in a window on the desktop, asks it for the
    largest and the smallest size, and closes it again, for a number of rounds. Then, as a host on a
    HiDPI screen does, it gives the editor a scale of 2, checks that the window has twice the size
    in pixels, reads back what the screen shows and asks it for its smallest size. The message loop
    runs between the steps, so the plug-in's timers, paints and resize answers really happen.

    Prints one line per round with the sizes seen; failures are collected as readable lines.
*/
class HostedEditorCheck : private juce::Timer
{
public:
    /** `rounds` rounds at scale 1, then `scaledRounds` at scale 2. Unless `capture` is the default
        File, what the screen shows of the window at scale 2 must be a picture, saved there (PNG). */
    HostedEditorCheck(juce::AudioPluginInstance& plugin, const juce::String& formatName, int rounds,
                      int scaledRounds, const juce::File& capture);
    ~HostedEditorCheck() override;

    /** Runs every round on the message loop and returns once the last window has closed. */
    void run();

    const juce::StringArray& getFailures() const noexcept { return failures; }

private:
    void timerCallback() override;
    void addRound(int round);
    void addScaledRound(int round);
    void open(float scaleFactor);
    void requestSize(int width, int height);
    void captureWhenPainted();
    juce::Image captureEditor() const;
    void checkNearOpenSize(const juce::String& stage);
    void checkResized(int requestedWidth, int requestedHeight);
    void close();
    void finish();
    void fail(const juce::String& failure);

    juce::AudioPluginInstance& plugin;
    const juce::String formatName;
    const juce::File captureFile;
    float scale = 1.0f; // of the round under way: sizes are expected in physical pixels
    // The window reopens at the size it was last given (in window pixels); the first at its default.
    int openWidth, openHeight;
    int captureAttempts = 0;
    std::vector<std::function<void()>> steps;
    size_t nextStep = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::String roundName, roundReport;
    juce::StringArray failures;
};
