# A build for Windows, made on Linux: the data files and icons come from a native build, whose
# builders cannot run here (ESTIRPE_NATIVE_BUILD names it). Every program, the SDL2 DLL and
# the data files go into bin/, as the zip lays them out, so that each program there runs as is.
set(ESTIRPE_NATIVE_BUILD "" CACHE PATH "A native build of Estirpe that built its data files and icons")
if(NOT IS_DIRECTORY "${ESTIRPE_NATIVE_BUILD}/data" OR NOT IS_DIRECTORY "${ESTIRPE_NATIVE_BUILD}/icons")
  message(FATAL_ERROR "ESTIRPE_NATIVE_BUILD must name a native build with data/ and icons/ "
    "(scripts/windows.sh makes one)")
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(ESTIRPE_PROGRAM_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(ESTIRPE_DATA_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(ESTIRPE_ICON_DIR ${ESTIRPE_NATIVE_BUILD}/icons)
set(ESTIRPE_DATA_FILE_NAMES T1.CMP T2.CMP T3.CMP TECLAINT.BIN)

# No DLL beside the program but SDL's: the C++ runtime and threads are linked in.
add_link_options(-static)

set(estirpe_copied "")
foreach(name ${ESTIRPE_DATA_FILE_NAMES})
  add_custom_command(OUTPUT ${ESTIRPE_DATA_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ESTIRPE_NATIVE_BUILD}/data/${name}
      ${ESTIRPE_DATA_DIR}/${name}
    DEPENDS ${ESTIRPE_NATIVE_BUILD}/data/${name}
    VERBATIM)
  list(APPEND estirpe_copied ${ESTIRPE_DATA_DIR}/${name})
endforeach()
add_custom_target(estirpe_data ALL DEPENDS ${estirpe_copied})
add_custom_target(estirpe_icons_built)

# SDL2's DLL beside the programs that need it.
function(estirpe_copy_sdl_dll)
  get_target_property(dll SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
  if(NOT dll)
    get_target_property(dll SDL2::SDL2 IMPORTED_LOCATION)
  endif()
  add_custom_command(OUTPUT ${ESTIRPE_PROGRAM_DIR}/SDL2.dll
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${ESTIRPE_PROGRAM_DIR}/SDL2.dll
    DEPENDS ${dll}
    VERBATIM)
  add_custom_target(estirpe_sdl_dll ALL DEPENDS ${ESTIRPE_PROGRAM_DIR}/SDL2.dll)
  add_dependencies(estirpe_data estirpe_sdl_dll)
endfunction()

# The player's program: a Windows program (no console window of its own), with the caveman as
# its icon, its version and its manifest (UTF-8 as the code page, DPI awareness) as resources.
function(estirpe_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  estirpe_windows_resources(${target})
endfunction()

function(estirpe_windows_resources target)
  set(ESTIRPE_ICON_FILE ${ESTIRPE_ICON_DIR}/estirpe.ico)
  set(ESTIRPE_MANIFEST_FILE ${PROJECT_SOURCE_DIR}/src/app/windows/estirpe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/app/windows/estirpe.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${ESTIRPE_ICON_FILE};${ESTIRPE_MANIFEST_FILE}")
endfunction()

# The tests are listed when ctest runs them, under Wine, rather than while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
