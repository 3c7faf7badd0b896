# Fails when a file of LAYER_DIR/port or LAYER_DIR/core includes anything but the C++ standard
# library and headers that lie in ALLOWED_DIRS (the ports and the core itself). Run as
#   cmake -DLAYER_DIR=<folder> "-DALLOWED_DIRS=<dir;dir...>" -P CheckCoreIncludes.cmake
# so that a POSIX, terminal or other system header in the logic is caught by the tests.

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution expected filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
  map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
  ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)
# Reaching the system through the standard library is still reaching the system.
set(system_reaching_headers csignal filesystem fstream iostream thread future mutex
  condition_variable stop_token semaphore latch barrier syncstream)

file(REAL_PATH "${LAYER_DIR}" layer_dir)
set(allowed)
foreach(dir ${ALLOWED_DIRS})
  file(REAL_PATH "${dir}" real)
  list(APPEND allowed "${real}")
endforeach()

set(failures "")
file(GLOB files "${layer_dir}/port/*.h" "${layer_dir}/port/*.cpp" "${layer_dir}/core/*.h"
     "${layer_dir}/core/*.cpp")
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(file_dir "${file}" DIRECTORY)
  foreach(line ${lines})
    if(line MATCHES "<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      list(FIND standard_headers "${header}" index)
      list(FIND system_reaching_headers "${header}" reaching)
      if(index EQUAL -1 OR NOT reaching EQUAL -1)
        string(APPEND failures "${file}: <${header}> is not allowed in the logic\n")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      set(found "")
      foreach(dir "${file_dir}" ${allowed})
        if(NOT found AND EXISTS "${dir}/${header}")
          file(REAL_PATH "${dir}/${header}" found)
        endif()
      endforeach()
      set(inside FALSE)
      foreach(dir ${allowed})
        string(FIND "${found}" "${dir}/" at)
        if(at EQUAL 0)
          set(inside TRUE)
        endif()
      endforeach()
      if(NOT inside)
        string(APPEND failures "${file}: \"${header}\" is outside the core and its ports\n")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "The logic reaches past its ports:\n${failures}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of ${layer_dir} include only the standard library and ports")
