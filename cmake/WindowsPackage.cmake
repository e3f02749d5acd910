# `make windows-zip`: the download a Windows user installs from, in package/ (tools/windows/make-zip.sh).
set(ONDREL_WINDOWS_ZIP "${CMAKE_CURRENT_BINARY_DIR}/package/OndrelZivirovudoEffects-${PROJECT_VERSION}-windows-x64.zip")
add_custom_target(windows-zip
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows/make-zip.sh "${ONDREL_WINDOWS_ZIP}" "${ONDREL_VST3_BUNDLE}"
        $<TARGET_FILE:ondrel-render> ${ONDREL_VST3_PRESET_DIR} "${ONDREL_MINGW_PREFIX}/share/licences"
    VERBATIM)
add_dependencies(windows-zip OndrelZivirovudoEffects_VST3_Artwork ondrel-render ondrel_vst3_presets)
