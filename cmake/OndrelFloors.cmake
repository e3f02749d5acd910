# The house stacks in floors: the state at the bottom; presets, MIDI and the window's parts above it;
# the processor and the editor on top; the signal engine on its own. Each floor below the top is a
# static library built from its folder, whose include path holds only its own folder and those of the
# floors it names after USES, so an #include that reaches upward fails to compile.
#
# Every source is compiled once, with the plug-in's own JUCE settings and flags: the floors go into
# the plug-in's shared objects as its own code did, and the modules' headers must see the settings the
# shared compiled modules were built with.

function(ondrel_add_floor folder)
    cmake_parse_arguments(FLOOR "" "" "USES" ${ARGN})
    set(target ondrel_${folder})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    target_link_libraries(${target}
        PUBLIC ${FLOOR_USES}
        # Headers and settings only: the shared modules' sources are compiled in ondrel_juce_modules.
        PRIVATE juce::juce_gui_extra juce::juce_audio_formats juce::juce_recommended_config_flags)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:OndrelZivirovudoEffects,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${ONDREL_COMPILE_OPTIONS})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()
