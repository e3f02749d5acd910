# JUCE adds a module's sources to every target that links the module, so the plug-in, the artwork
# generator and the host checker each compiled their own copy of the modules they have in common.
# Those modules are compiled once here instead, with the plug-in's settings, into one static library
# that every JUCE target links; the module targets keep their headers, settings and system libraries
# but no longer bring their sources along.
#
# juce_audio_processors and the modules above it stay with their targets: the plug-in's shared code
# compiles the plug-in's copy, and the host checker its own hosting copy, which must never end up in
# the plug-in. Link ondrel_juce_modules before the JUCE module targets, so that the system libraries
# the modules need come after it on the link line.

set(ONDREL_SHARED_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats)

set(ONDREL_SHARED_JUCE_SOURCES)
foreach(module IN LISTS ONDREL_SHARED_JUCE_MODULES)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    list(APPEND ONDREL_SHARED_JUCE_SOURCES ${module_sources})
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()

add_library(ondrel_juce_modules STATIC ${ONDREL_SHARED_JUCE_SOURCES})
# Debian's JUCE decodes pictures with the system's libpng and libjpeg, which it links to the targets it
# creates rather than to juce_graphics; this library is not one of those.
target_link_libraries(ondrel_juce_modules
    PRIVATE juce::juce_gui_extra juce::juce_audio_formats juce::juce_recommended_config_flags
    PUBLIC PkgConfig::FLAC ${ONDREL_IMAGE_CODECS})
target_compile_definitions(ondrel_juce_modules PRIVATE
    $<TARGET_PROPERTY:OndrelZivirovudoEffects,COMPILE_DEFINITIONS>)
# The same code goes into the plug-in's shared object, which must export nothing of JUCE's.
set_target_properties(ondrel_juce_modules PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
target_link_libraries(OndrelZivirovudoEffects PRIVATE ondrel_juce_modules)
