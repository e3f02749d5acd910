#pragma once

#include "EditStep.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <optional>

/**
    The steps that can be undone, the last one done on top, and those that can be redone, the last
    one undone on top. It only keeps them: what a step changes is put back by its owner.

    Safe on any thread: a host restoring a state forgets every step from the thread it restores
    on. Its lock is the last one ever taken: nothing else is locked while it is held, so it may be
    taken inside a parameter's callbacks as well as under the plug-in state's lock.
*/
class UndoStack
{
public:
    /** The most steps kept; the oldest go first. */
    static constexpr int kMaxSteps = 200;

    /** Names a step kept by push(), so that extend() can find it again; 0 names none. */
    using StepId = juce::uint64;

    /** Which clear() the stack is at: a step begun before a clear() is not kept after it. */
    using Era = juce::uint64;

    Era getEra() const;

    /** Keeps `step` as the last step done, and forgets what could be redone, unless clear() ran
        since the step began in `began`. Returns the step's ID, or 0 when it was not kept. */
    StepId push(EditStep step, Era began);

    /** Adds `change`, begun in `began`, to step `id` while that is still the last step done (not
        undone, forgotten or followed by another) and clear() has not run since the change began.
        Returns whether it was added. */
    bool extend(StepId id, const EditStep::ParameterChange& change, Era began);

    /** Moves the last step done to the steps that can be redone, and returns it; nothing when no
        step can be undone. */
    std::optional<EditStep> undo();

    /** Moves the last step undone back to the steps done, and returns it; nothing when no step can
        be redone. */
    std::optional<EditStep> redo();

    bool canUndo() const;
    bool canRedo() const;

    /** Forgets every step, and every step under way. */
    void clear();

private:
    struct Entry
    {
        StepId id;
        EditStep step;
    };

    std::optional<EditStep> move(std::deque<Entry>& from, std::deque<Entry>& to);

    juce::CriticalSection lock;
    std::deque<Entry> done, undone;
    StepId lastId = 0;
    Era era = 0;
};
