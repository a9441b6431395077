# Build helpers shared by every directory.

# Warnings for our own code (generated parsers opt out per source file).
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wall> $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>)

if(VELM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# add_subdirectory for each listed directory that has a CMakeLists.txt, and
# for each subdirectory of it that has one when the directory itself has none.
# Binary directories go under _cmake/.
function(velm_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
      add_subdirectory(${dir} "${PROJECT_BINARY_DIR}/_cmake/${rel}")
    endif()
  endforeach()
endfunction()

# Every direct subdirectory of the current source directory that has a
# CMakeLists.txt, in name order.
function(velm_add_all_subdirectories)
  file(GLOB entries RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${entry}")
      velm_add_subdirectories(${entry})
    endif()
  endforeach()
endfunction()

# velm_add_module(NAME <name> [FORMAT] SOURCES ... [LIBS ...])
# A plug-in module: NAME.so exporting init_NAME, placed in modules/formats
# (FORMAT) or modules/. Server symbols resolve from the server executable.
function(velm_add_module)
  cmake_parse_arguments(M "FORMAT" "NAME;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${M_NAME} SHARED ${M_SOURCES})
  if(M_OUTPUT_DIR)
    set(out "${M_OUTPUT_DIR}")
  elseif(M_FORMAT)
    set(out "${VELM_FORMAT_MODULE_DIR}")
  else()
    set(out "${VELM_MODULE_DIR}")
  endif()
  set_target_properties(${M_NAME} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${out}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    BUILD_RPATH "$ORIGIN;$ORIGIN/formats;$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN;$ORIGIN/formats;$ORIGIN/..")
  target_link_libraries(${M_NAME} PRIVATE velm_module_api velm_diag ${M_LIBS})
  # Unresolved velm_* symbols are the server's; allow them at link time.
  target_link_options(${M_NAME} PRIVATE -Wl,--allow-shlib-undefined)
  # Installed beside bin/ as in the build tree, so that the installed server
  # started in the install prefix finds them on its default module path.
  if(NOT M_OUTPUT_DIR)
    if(M_FORMAT)
      install(TARGETS ${M_NAME} LIBRARY DESTINATION modules/formats)
    else()
      install(TARGETS ${M_NAME} LIBRARY DESTINATION modules)
    endif()
  endif()
endfunction()

# Where tests find the Matrix Market files.
function(velm_test_matrix_dir target)
  target_compile_definitions(${target} PRIVATE VELM_MATRIX_DIR="${VELM_MATRIX_DIR}")
endfunction()
