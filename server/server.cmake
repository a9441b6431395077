# The server: its core units, the parser and the interpreter, linked whole so
# that every exported function reaches the modules.
file(GLOB core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp)
add_library(velm_core STATIC ${core_sources})
target_include_directories(velm_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velm_core PUBLIC velm_module_api velm_diag)

set(server_parts velm_core)
foreach(part velm_parser velm_interp)
  if(TARGET ${part})
    list(APPEND server_parts ${part})
  endif()
endforeach()
list(JOIN server_parts "," server_parts_list)

# Everything the server is made of, for the executable and for tests that
# run server code in-process (link it and set ENABLE_EXPORTS).
add_library(velm_server_objects INTERFACE)
target_link_libraries(velm_server_objects INTERFACE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,${server_parts_list}>" velm_diag velm_module_api ${CMAKE_DL_LIBS})
target_include_directories(velm_server_objects INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(velm-server main.cpp)
target_link_libraries(velm-server PRIVATE velm_server_objects velm_parallel)
set_target_properties(velm-server PROPERTIES ENABLE_EXPORTS ON)
install(TARGETS velm-server RUNTIME DESTINATION bin)
