#pragma once

#include <juce_core/juce_core.h>

#include <array>

/*  The ID and display name of every host parameter. Parameters are addressed by these ID strings
    everywhere: state blobs, presets, MIDI mappings and the editor's controls. The IDs are stored in
    user sessions and preset files, so they must never change.
*/
inline const juce::String onID{"on"}, onName{"On"};
inline const juce::String inputID{"input"}, inputName{"Input"};
inline const juce::String mixID{"mix"}, mixName{"Mix"};
inline const juce::String outputID{"output"}, outputName{"Output"};
inline const juce::String wavesModeID{"wavesMode"}, wavesModeName{"Waves Mode"};
inline const juce::String wavesRateID{"wavesRate"}, wavesRateName{"Waves Rate"};
inline const juce::String wavesDepthID{"wavesDepth"}, wavesDepthName{"Waves Depth"};
inline const juce::String wavesFeedbackID{"wavesFeedback"}, wavesFeedbackName{"Waves Feedback"};
inline const juce::String wavesSpreadID{"wavesSpread"}, wavesSpreadName{"Waves Spread"};
inline const juce::String depthID{"depth"}, depthName{"Depth"};
inline const juce::String resonanceID{"resonance"}, resonanceName{"Resonance"};
inline const juce::String slopeID{"slope"}, slopeName{"Slope"};
inline const juce::String lfoShapeID{"lfoShape"}, lfoShapeName{"LFO Shape"};
inline const juce::String lfoRateID{"lfoRate"}, lfoRateName{"LFO Rate"};
inline const juce::String lfoDepthID{"lfoDepth"}, lfoDepthName{"LFO Depth"};
inline const juce::String spaceModeID{"spaceMode"}, spaceModeName{"Reverb Mode"};
inline const juce::String preDelayID{"preDelay"}, preDelayName{"Pre-Delay"};
inline const juce::String dampID{"damp"}, dampName{"Damp"};
inline const juce::String toneID{"tone"}, toneName{"Tone"};
inline const juce::String wetID{"wet"}, wetName{"Wet"};

/** Every parameter ID, in the order the host lists the parameters. */
inline const std::array<const juce::String*, 20> kAllParamIDs{
    &onID,        &inputID,      &mixID,           &outputID,      &wavesModeID,
    &wavesRateID, &wavesDepthID, &wavesFeedbackID, &wavesSpreadID, &depthID,
    &resonanceID, &slopeID,      &lfoShapeID,      &lfoRateID,     &lfoDepthID,
    &spaceModeID, &preDelayID,   &dampID,          &toneID,        &wetID,
};
