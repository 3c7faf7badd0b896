# Run by cpack on its staging folder before it builds the package: gzip -9n every manual
# page, as Debian wants them (-n leaves out the name and time, so the bytes repeat).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER pages INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$")
if(pages)
  execute_process(COMMAND gzip -9nf ${pages} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of the manual pages failed: ${status}")
  endif()
endif()
