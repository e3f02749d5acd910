# Two changes to JUCE 7.0.5's LV2 client, made on copies of its sources:
#
# - activate() resets the processor. JUCE leaves it empty and prepares the processor only when the
#   instance is created, while the LV2 core requires activate() to reset all state that depends on
#   the instance's history. Hosts that deactivate and re-activate an instance (Ardour runs a new one
#   for a block to read its latency, then re-activates it before playing) would otherwise hear the
#   old tails and a late LFO.
# - The plug-in's message thread no longer opens X as it starts. JUCE's thread loads the X libraries
#   and connects to the display before the host's instantiate() may return, which was most of the
#   time a first instance took; X is now opened when a window first needs it, as everywhere else in
#   JUCE.
#
# Debian's JUCE cannot be changed and we do not copy JUCE into this repository. Instead, at configure
# time the small committed patches are applied to copies of the installed files, and the patched
# client (which includes the patched message thread beside it) replaces the module's own LV2
# wrapper source in the interface target every JUCE LV2 plug-in links. The VST3, standalone and all
# other targets are untouched. A different JUCE stops the configure with an error, so that the
# patches are reviewed rather than applied blindly.

set(ONDREL_LV2_CLIENT_JUCE_VERSION 7.0.5)

if(NOT JUCE_VERSION VERSION_EQUAL ONDREL_LV2_CLIENT_JUCE_VERSION)
    message(FATAL_ERROR
        "The LV2 client patches in ${CMAKE_CURRENT_LIST_DIR} were written for JUCE "
        "${ONDREL_LV2_CLIENT_JUCE_VERSION}, but JUCE ${JUCE_VERSION} is installed. Check whether this "
        "JUCE's LV2 activate() resets the processor and whether its plug-in message thread still opens "
        "X as it starts; then update the patches, or remove them with cmake/PatchedJuceLv2Client.cmake.")
endif()

get_target_property(ONDREL_JUCE_MODULES juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(ONDREL_LV2_CLIENT_WRAPPER "${ONDREL_JUCE_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
set(ONDREL_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/patched_juce")
find_program(ONDREL_PATCH_PROGRAM patch REQUIRED)
file(MAKE_DIRECTORY "${ONDREL_PATCHED_JUCE_DIR}")

# Writes ONDREL_PATCHED_JUCE_DIR/<file name of MODULE_FILE>: the installed module file with PATCH
# applied. The configure is rerun when either changes.
function(ondrel_patch_juce_file MODULE_FILE PATCH)
    set(original "${ONDREL_JUCE_MODULES}/${MODULE_FILE}")
    get_filename_component(name "${MODULE_FILE}" NAME)
    execute_process(
        COMMAND "${ONDREL_PATCH_PROGRAM}" --quiet --forward --reject-file=- --output "${ONDREL_PATCHED_JUCE_DIR}/${name}"
            "${original}" "${PATCH}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The JUCE patch ${PATCH} does not apply to ${original}:\n${output}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PATCH}" "${original}")
endfunction()

ondrel_patch_juce_file(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "${CMAKE_CURRENT_LIST_DIR}/juce-7.0.5-lv2-client.diff")
ondrel_patch_juce_file(juce_audio_plugin_client/utility/juce_LinuxMessageThread.h
    "${CMAKE_CURRENT_LIST_DIR}/juce-7.0.5-linux-message-thread.diff")
set(ONDREL_LV2_CLIENT_PATCHED "${ONDREL_PATCHED_JUCE_DIR}/juce_LV2_Client.cpp")

get_target_property(ONDREL_LV2_CLIENT_SOURCES juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
if(NOT ONDREL_LV2_CLIENT_WRAPPER IN_LIST ONDREL_LV2_CLIENT_SOURCES)
    message(FATAL_ERROR "JUCE's LV2 wrapper target no longer compiles ${ONDREL_LV2_CLIENT_WRAPPER}; "
        "the patched LV2 client cannot take its place.")
endif()
list(REMOVE_ITEM ONDREL_LV2_CLIENT_SOURCES "${ONDREL_LV2_CLIENT_WRAPPER}")
list(APPEND ONDREL_LV2_CLIENT_SOURCES "${ONDREL_LV2_CLIENT_PATCHED}")
set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES ${ONDREL_LV2_CLIENT_SOURCES})
