# The parsers' libFuzzer target, compiled with clang (the C++ compiler when it
# is clang, else a clang++ found on the path) and run by ctest for a bounded
# time. Without a compiler that supports -fsanitize=fuzzer the test is skipped.

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(fuzz_cxx "${CMAKE_CXX_COMPILER}")
else()
  find_program(VELM_FUZZ_CXX NAMES clang++ clang++-14 clang++-15 clang++-16
               DOC "clang++ used to build the libFuzzer targets")
  set(fuzz_cxx "${VELM_FUZZ_CXX}")
endif()

set(fuzz_sanitizers "-fsanitize=address,undefined")
if(fuzz_cxx AND NOT DEFINED VELM_FUZZ_SUPPORTED_${fuzz_cxx})
  set(probe_dir "${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe")
  file(WRITE "${probe_dir}/probe.cpp"
       "#include <cstddef>\n#include <cstdint>\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, std::size_t) { return 0; }\n")
  execute_process(
    COMMAND "${fuzz_cxx}" -fsanitize=fuzzer ${fuzz_sanitizers} probe.cpp -o probe
    WORKING_DIRECTORY "${probe_dir}" RESULT_VARIABLE probe_result
    OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(supported ON)
  else()
    set(supported OFF)
  endif()
  set(VELM_FUZZ_SUPPORTED_${fuzz_cxx} ${supported} CACHE INTERNAL "")
endif()

if(NOT fuzz_cxx OR NOT VELM_FUZZ_SUPPORTED_${fuzz_cxx})
  message(STATUS "parser fuzz target: no compiler with -fsanitize=fuzzer, test skipped")
  add_test(NAME parser.fuzz
           COMMAND sh -c "echo 'no compiler with -fsanitize=fuzzer'; exit 77")
  set_tests_properties(parser.fuzz PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()

get_property(parser_sources GLOBAL PROPERTY VELM_PARSER_SOURCES)
get_property(parser_generated GLOBAL PROPERTY VELM_PARSER_GENERATED_SOURCES)
get_property(parser_includes GLOBAL PROPERTY VELM_PARSER_INCLUDE_DIRS)
list(FILTER parser_generated INCLUDE REGEX "\\.c$")
list(TRANSFORM parser_includes PREPEND "-I")

set(fuzz_dir "${CMAKE_CURRENT_BINARY_DIR}/fuzz")
file(MAKE_DIRECTORY "${fuzz_dir}")
set(fuzz_compile -g -O1 -fsanitize=fuzzer-no-link ${fuzz_sanitizers} ${parser_includes})
set(fuzz_objects)
foreach(source IN LISTS parser_generated parser_sources
        ITEMS "${CMAKE_CURRENT_SOURCE_DIR}/parser_fuzzer.cpp")
  get_filename_component(stem "${source}" NAME)
  set(object "${fuzz_dir}/${stem}.o")
  if(source MATCHES "\\.c$")
    set(language -x c -std=c11 -w)
  else()
    set(language -std=c++20 -Wall -Wextra)
  endif()
  # The generated sources come from velm_parser's rules; depending on the
  # target orders this after them.
  add_custom_command(
    OUTPUT "${object}"
    COMMAND "${fuzz_cxx}" ${language} ${fuzz_compile} -c "${source}" -o "${object}"
    DEPENDS velm_parser "${source}"
    COMMENT "Compiling ${stem} for the parser fuzz target"
    VERBATIM)
  list(APPEND fuzz_objects "${object}")
endforeach()

set(fuzzer "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/parser_fuzzer")
add_custom_command(
  OUTPUT "${fuzzer}"
  COMMAND "${fuzz_cxx}" -fsanitize=fuzzer ${fuzz_sanitizers} ${fuzz_objects} -o "${fuzzer}"
  DEPENDS ${fuzz_objects}
  COMMENT "Linking the parser fuzz target"
  VERBATIM)
add_custom_target(parser_fuzzer ALL DEPENDS "${fuzzer}")

add_test(NAME parser.fuzz
         COMMAND "${fuzzer}" -max_total_time=20 -max_len=4096 -timeout=10
                 -rss_limit_mb=2048 -close_fd_mask=3
                 "-dict=${CMAKE_CURRENT_SOURCE_DIR}/parser_fuzzer.dict"
                 "-artifact_prefix=${fuzz_dir}/"
         WORKING_DIRECTORY "${fuzz_dir}")
set_tests_properties(parser.fuzz PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  TIMEOUT 120)
