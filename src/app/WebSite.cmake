# The site: index.html, estirpe.js (the page's script and the runtime, one file) and
# estirpe.wasm (the program, with the data files inside it).
set(estirpe_site_sources ${CMAKE_CURRENT_SOURCE_DIR}/host/web/site)

add_library(estirpe_web_main OBJECT app/WebMain.cpp app/WebRecordStore.cpp)

# The speaker worklet's module, as a line of the page's script.
set(estirpe_speaker_script ${CMAKE_CURRENT_BINARY_DIR}/speaker-module.js)
add_custom_command(OUTPUT ${estirpe_speaker_script}
  COMMAND ${CMAKE_COMMAND} -DINPUT=$<TARGET_FILE:estirpe_speaker_worklet>
    -DOUTPUT=${estirpe_speaker_script} -DNAME=estirpeSpeakerModule
    -P ${CMAKE_CURRENT_SOURCE_DIR}/host/web/EmbedModule.cmake
  DEPENDS estirpe_speaker_worklet ${CMAKE_CURRENT_SOURCE_DIR}/host/web/EmbedModule.cmake
  VERBATIM)
add_custom_target(estirpe_speaker_script DEPENDS ${estirpe_speaker_script})
target_link_libraries(estirpe_web_main PRIVATE estirpe_shell estirpe_web estirpe_app_controls
  estirpe_warnings)

# A site in `out` with the data files of `data` built in.
function(estirpe_web_site target data out)
  add_executable(${target} $<TARGET_OBJECTS:estirpe_web_main>)
  target_link_libraries(${target} PRIVATE estirpe_shell estirpe_web estirpe_app_controls)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME estirpe SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${out})
  target_link_options(${target} PRIVATE
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=['estirpe_page_sleep','estirpe_records_lock']"
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=[]
    # SHELL: keeps CMake from folding the --pre-js into one.
    "SHELL:--pre-js ${estirpe_speaker_script}"
    "SHELL:--pre-js ${estirpe_site_sources}/page.js"
    "SHELL:--pre-js ${estirpe_site_sources}/controls.js"
    "SHELL:--pre-js ${estirpe_site_sources}/records.js"
    --embed-file ${data}@/data)
  # Debian's emscripten finds its JavaScript parser where Debian keeps Node's modules; a Node
  # from elsewhere does not look there by itself.
  set_target_properties(${target} PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${estirpe_site_sources}/page.js
    ${estirpe_site_sources}/controls.js ${estirpe_site_sources}/records.js
    ${estirpe_speaker_script})
  add_dependencies(${target} estirpe_speaker_script)
  foreach(file T1.CMP T2.CMP T3.CMP TECLAINT.BIN)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data}/${file})
  endforeach()
  # The page is copied whenever it changes, even when the program need not be linked again.
  add_custom_command(OUTPUT ${out}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${estirpe_site_sources}/index.html ${out}/index.html
    DEPENDS ${estirpe_site_sources}/index.html
    VERBATIM)
  add_custom_target(${target}_page DEPENDS ${out}/index.html)
  add_dependencies(${target} ${target}_page)
endfunction()

estirpe_web_site(estirpe_site ${ESTIRPE_WEB_DATA_DIR} ${CMAKE_BINARY_DIR}/site)

# For the tests: the same site with a damaged T3.CMP, which the program must report.
set(estirpe_damaged_data ${CMAKE_BINARY_DIR}/damaged-data)
add_custom_command(OUTPUT ${estirpe_damaged_data}/T3.CMP
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ESTIRPE_WEB_DATA_DIR} ${estirpe_damaged_data}
  COMMAND ${CMAKE_COMMAND} -E echo_append damaged > ${estirpe_damaged_data}/T3.CMP
  DEPENDS ${ESTIRPE_WEB_DATA_DIR}/T3.CMP
  VERBATIM)
add_custom_target(estirpe_damaged_data DEPENDS ${estirpe_damaged_data}/T3.CMP)
estirpe_web_site(estirpe_site_damaged ${estirpe_damaged_data} ${CMAKE_BINARY_DIR}/site-damaged)
add_dependencies(estirpe_site_damaged estirpe_damaged_data)
set_target_properties(estirpe_site_damaged PROPERTIES EXCLUDE_FROM_ALL ON)
