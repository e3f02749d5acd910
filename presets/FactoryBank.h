#pragma once

#include <juce_core/juce_core.h>

/**
    Read access to the resources compiled into the plug-in (the editor's font, the preset index
    "presets.json" and the 250 factory presets), looked up by their source file names.
*/
namespace FactoryBank
{
/** Source file name of the embedded preset index. */
inline constexpr const char* kIndexFileName = "presets.json";

/** The identifier of the embedded resource whose source file name is exactly `fileName`
    (case-sensitive), or nullptr when there is none.
*/
const char* findIdentifier(const juce::String& fileName);

/** The bytes of the resource with source file name `fileName`, decoded as UTF-8; empty when
    there is no such resource or it is empty.
*/
juce::String readText(const juce::String& fileName);
} // namespace FactoryBank
