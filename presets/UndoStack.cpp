/*
 * Keeps two stacks of steps, each with its top at the back of a deque, and moves steps between
 * them under one lock. A caller reads the era when an action begins and hands it back to push() or
 * extend(), which refuse it if clear() has raised the era since.
 */
#include "UndoStack.h"

UndoStack::Era UndoStack::getEra() const
{
    const juce::ScopedLock hold(lock);
    return era;
}

UndoStack::StepId UndoStack::push(EditStep step, Era began)
{
    const juce::ScopedLock hold(lock);
    if (began != era)
        return 0;
    done.push_back({++lastId, std::move(step)});
    // Only push() needs to trim: it empties the other stack, and a move leaves the total
    // unchanged, so both stacks together never exceed kMaxSteps.
    if ((int)done.size() > kMaxSteps)
        done.pop_front();
    undone.clear(); // a new step ends what could be redone
    return lastId;
}

bool UndoStack::extend(StepId id, const EditStep::ParameterChange& change, Era began)
{
    const juce::ScopedLock hold(lock);
    // IDs start at 1, so the 0 of a refused push() matches no step.
    if (began != era || done.empty() || done.back().id != id)
        return false;
    done.back().step.addParameterChange(change);
    return true;
}

std::optional<EditStep> UndoStack::undo()
{
    return move(done, undone);
}

std::optional<EditStep> UndoStack::redo()
{
    return move(undone, done);
}

bool UndoStack::canUndo() const
{
    const juce::ScopedLock hold(lock);
    return !done.empty();
}

bool UndoStack::canRedo() const
{
    const juce::ScopedLock hold(lock);
    return !undone.empty();
}

void UndoStack::clear()
{
    const juce::ScopedLock hold(lock);
    done.clear();
    undone.clear();
    ++era;
}

std::optional<EditStep> UndoStack::move(std::deque<Entry>& from, std::deque<Entry>& to)
{
    const juce::ScopedLock hold(lock);
    if (from.empty())
        return std::nullopt;
    // A new ID: a step that was undone and redone is no longer the one a burst of gestures grows.
    to.push_back({++lastId, std::move(from.back().step)});
    from.pop_back();
    return to.back().step;
}
