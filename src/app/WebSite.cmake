# The site: index.html, start.js (which loads the rest), estirpe.js (the page's script and the
# runtime, one file), estirpe.wasm (the program, with the data files inside it), the manifest
# and icons that make it an app, and sw.js, the service worker that keeps all of them offline.
set(estirpe_site_sources ${CMAKE_CURRENT_SOURCE_DIR}/host/web/site)
set(estirpe_site_pages index.html start.js estirpe.webmanifest)

# The functions that never sleep, as emcc takes them: one a line, without the list's comments.
set(estirpe_never_sleeps_list ${CMAKE_CURRENT_SOURCE_DIR}/app/WebNeverSleeps.txt)
set(estirpe_never_sleeps ${CMAKE_CURRENT_BINARY_DIR}/never-sleeps.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${estirpe_never_sleeps_list})
file(READ ${estirpe_never_sleeps_list} estirpe_lines)
string(PREPEND estirpe_lines "\n")
string(REGEX REPLACE "\n[ \t\r]*#[^\n]*" "" estirpe_lines "${estirpe_lines}")
string(REGEX REPLACE "\n([ \t\r]*\n)+" "\n" estirpe_lines "${estirpe_lines}")
string(STRIP "${estirpe_lines}" estirpe_lines)
set(estirpe_written "")
if(EXISTS ${estirpe_never_sleeps})
  file(READ ${estirpe_never_sleeps} estirpe_written)
endif()
# Written only when it changes, so that configuring again links nothing again.
if(NOT estirpe_written STREQUAL "${estirpe_lines}\n")
  file(WRITE ${estirpe_never_sleeps} "${estirpe_lines}\n")
endif()
# Binaryen only warns of a line of that list that matches no function; the link fails on it.
find_program(ESTIRPE_PYTHON NAMES python3 REQUIRED)
set(estirpe_web_link ${CMAKE_CURRENT_SOURCE_DIR}/app/WebLink.py)

add_library(estirpe_web_main OBJECT app/WebMain.cpp app/WebRecordStore.cpp app/Recordings.cpp)
target_compile_definitions(estirpe_web_main PRIVATE ESTIRPE_VERSION="${PROJECT_VERSION}")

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
  estirpe_record estirpe_warnings)

# A site in `out` with the data files of `data` built in: the target, and <target>_module for
# estirpe.js and estirpe.wasm. ALL after `out` builds it by default.
function(estirpe_web_site target data out)
  set(site ${target})
  set(target ${site}_module)
  add_executable(${target} $<TARGET_OBJECTS:estirpe_web_main>)
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  target_link_libraries(${target} PRIVATE estirpe_shell estirpe_web estirpe_app_controls
    estirpe_record)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME estirpe SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${out})
  target_link_options(${target} PRIVATE
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=['estirpe_page_sleep','estirpe_records_lock','estirpe_replay_wait']"
    # Reading, checking and writing recordings never sleeps, nor does the library's text, stream,
    # locale and file code, which calls back into none of the program's: left as they are,
    # without the code that would let them sleep, they take some 200 KB less room.
    -sASYNCIFY_REMOVE=@${estirpe_never_sleeps}
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=[]
    # SHELL: keeps CMake from folding the --pre-js into one.
    "SHELL:--pre-js ${estirpe_speaker_script}"
    "SHELL:--pre-js ${estirpe_site_sources}/page.js"
    "SHELL:--pre-js ${estirpe_site_sources}/controls.js"
    "SHELL:--pre-js ${estirpe_site_sources}/records.js"
    "SHELL:--pre-js ${estirpe_site_sources}/replays.js"
    --embed-file ${data}@/data)
  # Debian's emscripten finds its JavaScript parser where Debian keeps Node's modules; a Node
  # from elsewhere does not look there by itself.
  set_target_properties(${target} PROPERTIES CXX_LINKER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs;${ESTIRPE_PYTHON};${estirpe_web_link}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${estirpe_never_sleeps} ${estirpe_web_link} ${estirpe_site_sources}/page.js
    ${estirpe_site_sources}/controls.js ${estirpe_site_sources}/records.js
    ${estirpe_site_sources}/replays.js
    ${estirpe_speaker_script})
  add_dependencies(${target} estirpe_speaker_script)
  foreach(file T1.CMP T2.CMP T3.CMP TECLAINT.BIN)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data}/${file})
  endforeach()

  # The rest of the site beside the module; last, once every file is there, its worker.
  set(sources "")
  foreach(name ${estirpe_site_pages})
    list(APPEND sources ${estirpe_site_sources}/${name})
  endforeach()
  foreach(name ${ESTIRPE_WEB_ICON_NAMES})
    list(APPEND sources ${ESTIRPE_WEB_ICON_DIR}/${name})
  endforeach()
  set(worker ${CMAKE_CURRENT_SOURCE_DIR}/host/web/ServiceWorker.cmake)
  add_custom_command(OUTPUT ${out}/sw.js
    COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${out}
    COMMAND ${CMAKE_COMMAND} -DSITE=${out} -DTEMPLATE=${estirpe_site_sources}/sw.js.in
      -P ${worker}
    DEPENDS ${target} ${sources} ${estirpe_site_sources}/sw.js.in ${worker}
    COMMENT "Writing the site's service worker in ${out}"
    VERBATIM)
  add_custom_target(${site} ${ARGN} DEPENDS ${out}/sw.js)
endfunction()

estirpe_web_site(estirpe_site ${ESTIRPE_WEB_DATA_DIR} ${CMAKE_BINARY_DIR}/site ALL)

# For the tests: the same site with a damaged T3.CMP, which the program must report.
set(estirpe_damaged_data ${CMAKE_BINARY_DIR}/damaged-data)
add_custom_command(OUTPUT ${estirpe_damaged_data}/T3.CMP
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ESTIRPE_WEB_DATA_DIR} ${estirpe_damaged_data}
  COMMAND ${CMAKE_COMMAND} -E echo_append damaged > ${estirpe_damaged_data}/T3.CMP
  DEPENDS ${ESTIRPE_WEB_DATA_DIR}/T3.CMP
  VERBATIM)
add_custom_target(estirpe_damaged_data DEPENDS ${estirpe_damaged_data}/T3.CMP)
estirpe_web_site(estirpe_site_damaged ${estirpe_damaged_data} ${CMAKE_BINARY_DIR}/site-damaged)
add_dependencies(estirpe_site_damaged_module estirpe_damaged_data)
