# JUCE 7.0.5's LV2 client leaves activate() empty and prepares the processor only when the instance is
# created, while the LV2 core requires activate() to reset all state that depends on the instance's
# history. Hosts that deactivate and re-activate an instance (Ardour runs a new one for a block to read
# its latency, then re-activates it before playing) would otherwise hear the old tails and a late LFO.
#
# Debian's JUCE cannot be changed and we do not copy JUCE into this repository. Instead, at configure
# time a small committed patch is applied to a copy of the installed LV2 client, and that copy replaces
# the module's own LV2 wrapper source in the interface target every JUCE LV2 plug-in links. The VST3,
# standalone and all other targets are untouched. A different JUCE stops the configure with an error,
# so that the patch is reviewed rather than applied blindly.

set(ONDREL_LV2_CLIENT_PATCH "${CMAKE_CURRENT_LIST_DIR}/juce-7.0.5-lv2-activate-resets.diff")
set(ONDREL_LV2_CLIENT_JUCE_VERSION 7.0.5)

if(NOT JUCE_VERSION VERSION_EQUAL ONDREL_LV2_CLIENT_JUCE_VERSION)
    message(FATAL_ERROR
        "The LV2 client patch ${ONDREL_LV2_CLIENT_PATCH} was written for JUCE ${ONDREL_LV2_CLIENT_JUCE_VERSION}, "
        "but JUCE ${JUCE_VERSION} is installed. Check whether this JUCE's LV2 activate() resets the "
        "processor; then update the patch, or remove it with cmake/PatchedJuceLv2Client.cmake.")
endif()

get_target_property(ONDREL_JUCE_MODULES juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(ONDREL_LV2_CLIENT_ORIGINAL "${ONDREL_JUCE_MODULES}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
set(ONDREL_LV2_CLIENT_WRAPPER "${ONDREL_JUCE_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
set(ONDREL_LV2_CLIENT_PATCHED "${CMAKE_BINARY_DIR}/patched_juce/juce_LV2_Client.cpp")

find_program(ONDREL_PATCH_PROGRAM patch REQUIRED)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/patched_juce")
execute_process(
    COMMAND "${ONDREL_PATCH_PROGRAM}" --quiet --forward --reject-file=- --output "${ONDREL_LV2_CLIENT_PATCHED}"
        "${ONDREL_LV2_CLIENT_ORIGINAL}" "${ONDREL_LV2_CLIENT_PATCH}"
    RESULT_VARIABLE ONDREL_PATCH_RESULT
    OUTPUT_VARIABLE ONDREL_PATCH_OUTPUT
    ERROR_VARIABLE ONDREL_PATCH_OUTPUT)
if(NOT ONDREL_PATCH_RESULT EQUAL 0)
    message(FATAL_ERROR
        "The LV2 client patch ${ONDREL_LV2_CLIENT_PATCH} does not apply to ${ONDREL_LV2_CLIENT_ORIGINAL}:\n"
        "${ONDREL_PATCH_OUTPUT}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${ONDREL_LV2_CLIENT_PATCH}" "${ONDREL_LV2_CLIENT_ORIGINAL}")

get_target_property(ONDREL_LV2_CLIENT_SOURCES juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
if(NOT ONDREL_LV2_CLIENT_WRAPPER IN_LIST ONDREL_LV2_CLIENT_SOURCES)
    message(FATAL_ERROR "JUCE's LV2 wrapper target no longer compiles ${ONDREL_LV2_CLIENT_WRAPPER}; "
        "the patched LV2 client cannot take its place.")
endif()
list(REMOVE_ITEM ONDREL_LV2_CLIENT_SOURCES "${ONDREL_LV2_CLIENT_WRAPPER}")
list(APPEND ONDREL_LV2_CLIENT_SOURCES "${ONDREL_LV2_CLIENT_PATCHED}")
set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES ${ONDREL_LV2_CLIENT_SOURCES})
