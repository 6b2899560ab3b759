# run(WHAT COMMAND...): runs a command in WORK_DIR and stops the script with WHAT, its status and
# its output when it fails; leaves its standard output in `out`.
function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# require_installed(PREFIX FILE...): stops the script when the install under PREFIX lacks one of
# the files.
function(require_installed prefix)
  foreach(file ${ARGN})
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "the install lacks ${file}")
    endif()
  endforeach()
endfunction()
