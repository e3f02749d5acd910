#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's Linux message loop step, which its own plug-in wrappers call as well; the test runner
// has no dispatch loop of its own.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

#include <functional>

/** Delivers the messages posted to the message thread (async callbacks, modal results, timers)
    for the given time. Call it on the message thread. */
inline void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

/** Delivers messages until `done` holds or `timeoutMs` has passed; returns whether it holds. Timers
    run late on a busy machine, so tests wait for what they expect rather than for a fixed time. */
inline bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}
