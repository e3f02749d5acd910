#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/**
    Binds MIDI continuous controllers to parameters and drives the parameters from them.

    A bound controller's value reaches its parameter on the audio thread, in the block that carries
    it: handleMidi() stores it in the parameter object, which JUCE's parameter types keep in an
    atomic, and the processor reads the engine's values from there at the start of the block. So a
    bounce that runs faster than real time, with no message loop, sounds the same as playback.

    Telling the parameter's listeners (the host, the parameter tree's copy, the window) takes locks,
    so it waits for the message thread: the audio thread only marks the parameter as waiting, and
    a 16 ms timer sends each waiting parameter's current value. Nothing is queued, so no controller's
    last value is ever dropped, and a value the host or the window set after the controller's is
    sent as it is, never overwritten by the older one. The timer also completes a pending learn
    capture; it runs only while learning or while bindings exist.

    The bindings are stored as a "MIDI_MAPPINGS" child of the parameter tree's state so that they
    travel with the host's saved state, and they survive preset changes because presets only set
    parameter values.

    Every function except handleMidi(), writeMappingsTo() and sendWaitingValues() belongs to the
    message thread.
*/
class MidiLearnManager : public juce::Timer
{
public:
    /** One binding of a controller on a channel to a parameter. Invalid fields make it inert. */
    struct Mapping
    {
        int cc = -1;        /**< controller number, valid 0..127 */
        int ch = -1;        /**< MIDI channel, 1-based, valid 1..16 */
        juce::String param; /**< parameter ID */

        bool operator==(const Mapping& other) const
        {
            return cc == other.cc && ch == other.ch && param == other.param;
        }
    };

    /** The learn state machine; the numbers are shared by the message and audio threads. */
    enum LearnState
    {
        Idle = 0,              /**< controllers drive their bound parameters */
        WaitingForMidi = 1,    /**< the next controller message is captured */
        WaitingForControl = 2, /**< a controller was captured; a click on a control binds it */
        Mapped = 3             /**< a binding was just made and is being confirmed */
    };

    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int timerIntervalMs = 16;

    /** The tree, whose parameters must all exist by now, and the lock must outlive the manager. The
        binding list and the manager's edits of the state tree happen under `stateLock`, which
        whoever copies the state tree on another thread (a host saving its project) holds as well.
        The timer does not run until learning starts or bindings are loaded. */
    MidiLearnManager(juce::AudioProcessorValueTreeState& parameterTree, juce::CriticalSection& stateLock);
    ~MidiLearnManager() override;

    /** Called on the message thread after every change of the learn state. */
    std::function<void()> onStateChanged;

    /** Sends the current value of every parameter a controller has set since the last tick to the
        parameter's listeners, then moves a capture made while waiting for MIDI on to
        WaitingForControl. Stops the timer once neither learning nor any binding needs it. */
    void timerCallback() override;

    /** Tells the listeners of every parameter a controller has set since they were last told, with
        the parameter's current value; the timer does this at every tick. Whoever reads or replaces
        the parameter tree's state calls it first, since the tree's copies of the values only follow
        the listeners. Safe on any thread but the audio thread. */
    void sendWaitingValues();

    /** Waits for the next controller message; restarts and drops any pending capture. Starts the
        timer, which completes the capture. */
    void startLearning();

    /** Binds the captured controller to `parameterID`, replacing any binding of the same controller
        or the same parameter. Ignored unless a controller was captured and the ID is non-empty. */
    void bindLearnedController(const juce::String& parameterID);

    /** Ends learning (OK or Cancel); the bindings stay as they are. */
    void finishLearning();

    /** Removes every binding and stores the empty list in the state. */
    void clearAllMappings();

    /** Recomputes the audio thread's lookup table from the binding list; starts the timer when
        the list binds anything. */
    void rebuildAtomicTable();

    /** Writes the binding list into the state tree as its last child, "MIDI_MAPPINGS". */
    void saveToState();

    /** Writes the binding list into `state` (a copy of the state tree, say) as its last child,
        "MIDI_MAPPINGS", replacing any there. Safe on any thread. */
    void writeMappingsTo(juce::ValueTree& state) const;

    /** Replaces the binding list with the "MIDI_MAPPINGS" child of the current state tree (empty
        when there is none), without validating it, then rebuilds the lookup table. */
    void loadFromState();

    /** Audio thread: captures the first controller while waiting for MIDI, otherwise sets every
        bound parameter to its controller's value at once, in the buffer's order, so that the
        engine reads it from the start of this block; the parameters' listeners hear of it at the
        next timer tick. Never allocates, locks or changes the buffer. */
    void handleMidi(const juce::MidiBuffer& midi) noexcept;

    LearnState getLearnState() const noexcept { return learnState; }
    const std::vector<Mapping>& getMappings() const noexcept { return mappings; }
    const juce::String& getLastMappedParam() const noexcept { return lastMappedParam; }
    int getLearnedCC() const noexcept { return learnedCC; }
    int getLearnedChannel() const noexcept { return learnedChannel; }

private:
    void setLearnState(LearnState newState);
    void notifyStateChanged();
    bool timerHasWork() const;
    void stopTimerUnlessItHasWork();
    void completeCapture();
    void captureFirstController(const juce::MidiBuffer& midi) noexcept;
    void applyBoundControllers(const juce::MidiBuffer& midi) noexcept;
    void applyControllerValue(juce::AudioProcessorParameter& parameter, int value) noexcept;

    juce::AudioProcessorValueTreeState& apvts;
    juce::CriticalSection& stateLock;
    std::vector<Mapping> mappings;

    std::array<std::array<std::atomic<juce::AudioProcessorParameter*>, numControllers>, numChannels>
        atomicTable;
    // True when the table binds anything; written under `stateLock`.
    std::atomic<bool> hasBindings{false};

    // Per parameter index: a controller set the parameter and its listeners have not heard of it.
    // A flag rather than a queue of values, so that it can never overflow.
    std::vector<std::atomic<bool>> valueWaiting;

    // The audio-thread handlers between their first look at the table and their last flag.
    std::atomic<int> handlersApplying{0};

    // Written by the audio thread while `captured` is false, read by the timer once it is true.
    std::atomic<bool> captured{false};
    std::atomic<int> capturedCC{-1}, capturedChannel{-1};
    std::atomic<int> audioLearnState{Idle};

    LearnState learnState = Idle;
    juce::String lastMappedParam;
    int learnedCC = -1, learnedChannel = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiLearnManager)
};
