# The server: its core units, the parser and the interpreter, linked whole so
# that every exported function reaches the modules.
file(GLOB core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp)
add_library(velm_core STATIC ${core_sources})
target_include_directories(velm_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velm_core PUBLIC velm_module_api)

set(server_parts velm_core)
if(TARGET velm_parser)
  list(APPEND server_parts velm_parser)
else()
  add_library(velm_parser_standin STATIC core/stubs/no_parser.cpp)
  target_include_directories(velm_parser_standin PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(velm_parser_standin PRIVATE velm_module_api)
  list(APPEND server_parts velm_parser_standin)
endif()
if(TARGET velm_interp)
  list(APPEND server_parts velm_interp)
else()
  add_library(velm_interp_standin STATIC core/stubs/no_interp.cpp)
  target_include_directories(velm_interp_standin PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(velm_interp_standin PRIVATE velm_module_api)
  list(APPEND server_parts velm_interp_standin)
endif()
list(JOIN server_parts "," server_parts_list)

# Everything the server is made of, for the executable and for tests that
# run server code in-process (link it and set ENABLE_EXPORTS).
add_library(velm_server_objects INTERFACE)
target_link_libraries(velm_server_objects INTERFACE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,${server_parts_list}>" velm_module_api ${CMAKE_DL_LIBS})
target_include_directories(velm_server_objects INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(velm-server main.cpp)
target_link_libraries(velm-server PRIVATE velm_server_objects)
set_target_properties(velm-server PROPERTIES ENABLE_EXPORTS ON)
install(TARGETS velm-server RUNTIME DESTINATION bin)
