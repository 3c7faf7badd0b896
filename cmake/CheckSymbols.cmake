# Fails when LIBRARY (a static library of a core or a fake) calls or uses a symbol that is
# neither defined by itself or by the libraries in PROVIDERS (the program's own libraries it
# links) nor matched by a pattern of one of the ALLOW_LISTS. Run as
#   cmake -DNM=<nm> -DLIBRARY=<lib.a> "-DPROVIDERS=<lib.a;...>" "-DALLOW_LISTS=<file;...>"
#         -P CheckSymbols.cmake
# Includes show what the logic may see; the symbols show what it really calls, so that
# std::getenv, std::fopen or a clock reached through an allowed header are caught too.

function(symbols_of archive mode out)
  execute_process(COMMAND ${NM} -C ${mode} "${archive}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${archive}: ${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(names)
  foreach(line ${lines})
    # "<address> T name" for a definition, "         U name" for a use; member headers
    # ("file.o:") and blank lines carry no symbol.
    if(line MATCHES "^[0-9a-f ]+ [A-Za-z] (.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(patterns)
foreach(list_file ${ALLOW_LISTS})
  file(STRINGS "${list_file}" entries REGEX "^[^#]")
  foreach(entry ${entries})
    string(STRIP "${entry}" entry)
    if(entry)
      list(APPEND patterns "${entry}")
    endif()
  endforeach()
endforeach()

symbols_of("${LIBRARY}" --defined-only defined)
foreach(provider ${PROVIDERS})
  symbols_of("${provider}" --defined-only provided)
  list(APPEND defined ${provided})
endforeach()
symbols_of("${LIBRARY}" --undefined-only used)

set(failures "")
foreach(symbol ${used})
  list(FIND defined "${symbol}" index)
  if(NOT index EQUAL -1)
    continue()
  endif()
  set(allowed FALSE)
  foreach(pattern ${patterns})
    if(symbol MATCHES "${pattern}")
      set(allowed TRUE)
      break()
    endif()
  endforeach()
  if(NOT allowed)
    string(APPEND failures "  ${symbol}\n")
  endif()
endforeach()

get_filename_component(name "${LIBRARY}" NAME)
if(failures)
  message(FATAL_ERROR "${name} uses symbols outside the allowed runtime:\n${failures}")
endif()
list(LENGTH used count)
message(STATUS "${name}: its ${count} outside symbols are its own libraries' or allowed")
