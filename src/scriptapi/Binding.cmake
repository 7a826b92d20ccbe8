# The generated part of the script API binding: tolua++ runs on the package files at build
# time, and the close function's list of globals is read from the same files. Both outputs
# live in the build tree.
set(binding_source ${PROJECT_SOURCE_DIR}/src/scriptapi)
set(binding_output ${CMAKE_BINARY_DIR}/generated/scriptapi)
file(GLOB binding_packages CONFIGURE_DEPENDS ${binding_source}/*.pkg)
add_custom_command(
  OUTPUT ${binding_output}/ScriptBinding.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${binding_output}
  COMMAND ${TOLUA_GENERATOR} -L ScriptTypes.lua -n ScriptBinding -o ${binding_output}/ScriptBinding.cpp ScriptFunction.pkg
  WORKING_DIRECTORY ${binding_source}
  DEPENDS ${binding_packages} ${binding_source}/ScriptTypes.lua
  COMMENT "Generating the script API binding"
  VERBATIM)
add_custom_command(
  OUTPUT ${binding_output}/ScriptBindingNames.inc
  COMMAND ${CMAKE_COMMAND} -DMAIN=${binding_source}/ScriptFunction.pkg -DOUTPUT=${binding_output}/ScriptBindingNames.inc
          -P ${binding_source}/BindingNames.cmake
  DEPENDS ${binding_packages} ${binding_source}/BindingNames.cmake
  VERBATIM)
target_sources(scriptapi PRIVATE ${binding_output}/ScriptBinding.cpp ${binding_output}/ScriptBindingNames.inc)
target_include_directories(scriptapi PRIVATE ${binding_output})
# The generator's code passes parameters it does not use.
set_source_files_properties(${binding_output}/ScriptBinding.cpp PROPERTIES COMPILE_OPTIONS "-Wno-unused-parameter")
