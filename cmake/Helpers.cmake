# Each program folder has portable sources at its top and Win32 sources under win/.
# lumora_portable_lib(name folder): a static library of folder/*.cpp (empty folders give none).
function(lumora_portable_lib name folder)
  file(GLOB _src CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC lumora_common)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE lumora_common)
  endif()
  set_property(GLOBAL APPEND PROPERTY LUMORA_PORTABLE_LIBS ${name})
endfunction()

# lumora_program(target output-name folder [SCR]): a Win32 GUI program from folder/win/*.cpp and *.rc.
function(lumora_program target output folder)
  file(GLOB _src CONFIGURE_DEPENDS "${folder}/win/*.cpp" "${folder}/win/*.rc")
  add_executable(${target} WIN32 ${_src})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${output}"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  target_link_libraries(${target} PRIVATE ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LUMORA_PROGRAMS ${target})
endfunction()
