# The demo data generators run through tools/data-cache.sh: a cache of their outputs, shared by
# every checkout and build folder on the machine like the compiler cache, so that a fresh build
# folder restores the data instead of generating it again (minutes in the sanitizer builds).

option(VT_DATA_CACHE "Restore the generated demo data from a cache shared between build folders" ON)
if(DEFINED ENV{VT_DATA_CACHE_DIR} AND NOT "$ENV{VT_DATA_CACHE_DIR}" STREQUAL "")
  set(vt_default_data_cache "$ENV{VT_DATA_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(vt_default_data_cache "$ENV{XDG_CACHE_HOME}/ventora-data")
else()
  set(vt_default_data_cache "$ENV{HOME}/.cache/ventora-data")
endif()
set(VT_DATA_CACHE_DIR "${vt_default_data_cache}" CACHE PATH "Folder of the generated data cache")
set(VT_DATA_CACHE_KEEP 6 CACHE STRING "Entries kept per generator step in the data cache")
set(VT_DATA_CACHE_SCRIPT ${CMAKE_SOURCE_DIR}/tools/data-cache.sh)

# What the generators' outputs may depend on besides their sources and inputs: the compiler,
# the flags and sanitizers (floating-point results differ between the clang -O1 sanitizer
# builds and the gcc -O2 Release build), and the versions of the C library and of Qt, whose
# maths and painting the generators use. Written only when it changes, since the generator
# steps depend on it.
set(VT_DATA_CACHE_FLAVOUR ${CMAKE_BINARY_DIR}/data-cache/flavour.txt)
if(VT_DATA_CACHE)
  find_package(Qt5 QUIET COMPONENTS Core Gui)
  execute_process(COMMAND getconf GNU_LIBC_VERSION OUTPUT_VARIABLE vt_libc ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" vt_build_type)
  get_directory_property(vt_compile_options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  get_directory_property(vt_link_options DIRECTORY ${CMAKE_SOURCE_DIR} LINK_OPTIONS)
  set(vt_flavour
    "system ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR} ${vt_libc}"
    "c++ ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}"
    "c ${CMAKE_C_COMPILER_ID} ${CMAKE_C_COMPILER_VERSION}"
    "build type ${CMAKE_BUILD_TYPE}"
    "c++ flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${vt_build_type}}"
    "c flags ${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${vt_build_type}}"
    "link flags ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${vt_build_type}}"
    "compile options ${vt_compile_options}"
    "link options ${vt_link_options}"
    "sanitizers address+undefined=${VT_SANITIZE} thread=${VT_TSAN} fuzzer=${VT_FUZZ}"
    "qt ${Qt5Core_VERSION} ${Qt5Gui_VERSION}")
  string(REPLACE ";" "\n" vt_flavour "${vt_flavour}")
  set(vt_old_flavour "")
  if(EXISTS ${VT_DATA_CACHE_FLAVOUR})
    file(READ ${VT_DATA_CACHE_FLAVOUR} vt_old_flavour)
  endif()
  if(NOT vt_old_flavour STREQUAL "${vt_flavour}\n")
    file(WRITE ${VT_DATA_CACHE_FLAVOUR} "${vt_flavour}\n")
  endif()
endif()

# The folders fontconfig finds fonts in: the generators that paint text depend on them. Listed
# by name, size and time, not read (tens of megabytes).
set(VT_DATA_CACHE_FONT_DIRS)
foreach(dir /etc/fonts /usr/share/fonts /usr/local/share/fonts $ENV{HOME}/.local/share/fonts $ENV{HOME}/.fonts)
  if(IS_DIRECTORY ${dir})
    list(APPEND VT_DATA_CACHE_FONT_DIRS ${dir})
  endif()
endforeach()

# vt_add_data_command(NAME entry TOOL target COMMAND generator args... OUTPUT files...
#                     [OUTPUT_DIRS folders...] [STAMP file] SOURCE_DIRS folders... [INPUTS paths...]
#                     [PAINTS_TEXT] [DEPENDS ...] COMMENT text)
# A custom command that runs a data generator through the cache. OUTPUT are the files Ninja
# knows and the cache keeps, OUTPUT_DIRS whole folders the generator writes besides them (all
# of their files are kept), STAMP a file touched after a run or restore. SOURCE_DIRS are the
# folders of the checkout the generator is built from, its libraries' folders included, and
# INPUTS the files it reads; both go into the key, so over-naming costs a little, missing one
# restores stale data (the end of the configure checks the libraries). PAINTS_TEXT: the output
# depends on the system's fonts.
function(vt_add_data_command)
  cmake_parse_arguments(ARG "PAINTS_TEXT" "NAME;TOOL;STAMP;COMMENT"
                        "COMMAND;OUTPUT;OUTPUT_DIRS;SOURCE_DIRS;INPUTS;DEPENDS" ${ARGN})
  if(NOT ARG_NAME MATCHES "^[A-Za-z0-9_][A-Za-z0-9._-]*$")
    message(FATAL_ERROR "vt_add_data_command: NAME \"${ARG_NAME}\" must be a plain file name")
  endif()
  # The folders the outputs go into exist before the generator runs, as they always did.
  set(folders)
  foreach(path ${ARG_OUTPUT} ${ARG_STAMP})
    get_filename_component(folder ${path} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  foreach(path ${ARG_OUTPUT_DIRS})
    list(APPEND folders ${path})
  endforeach()
  list(REMOVE_DUPLICATES folders)

  set(run ${ARG_COMMAND})
  set(extra_depends)
  if(VT_DATA_CACHE)
    set(run bash ${VT_DATA_CACHE_SCRIPT} --cache ${VT_DATA_CACHE_DIR} --name ${ARG_NAME}
        --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR}
        --flavour ${VT_DATA_CACHE_FLAVOUR} --keep ${VT_DATA_CACHE_KEEP})
    foreach(folder ${ARG_SOURCE_DIRS})
      list(APPEND run --sources ${folder})
    endforeach()
    foreach(path ${ARG_INPUTS})
      list(APPEND run --input ${path})
    endforeach()
    if(ARG_PAINTS_TEXT)
      foreach(folder ${VT_DATA_CACHE_FONT_DIRS})
        list(APPEND run --listing ${folder})
      endforeach()
    endif()
    foreach(path ${ARG_OUTPUT} ${ARG_OUTPUT_DIRS})
      list(APPEND run --output ${path})
    endforeach()
    list(APPEND run -- ${ARG_COMMAND})
    set(extra_depends ${VT_DATA_CACHE_SCRIPT} ${VT_DATA_CACHE_FLAVOUR})
  endif()
  set(touch)
  if(ARG_STAMP)
    set(touch COMMAND ${CMAKE_COMMAND} -E touch ${ARG_STAMP})
  endif()
  add_custom_command(OUTPUT ${ARG_OUTPUT} ${ARG_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
    COMMAND ${run}
    ${touch}
    DEPENDS ${ARG_TOOL} ${ARG_DEPENDS} ${extra_depends}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VT_DATA_COMMANDS ${ARG_NAME})
  set_property(GLOBAL PROPERTY VT_DATA_${ARG_NAME}_TOOL ${ARG_TOOL})
  set_property(GLOBAL PROPERTY VT_DATA_${ARG_NAME}_SOURCES ${ARG_SOURCE_DIRS})
endfunction()

# The targets a target is built from: what it links, followed through the libraries.
function(vt_built_from target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    list(APPEND seen ${current})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      foreach(link ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(TARGET ${link})
          list(APPEND todo ${link})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Every folder a generator's code comes from must be in its key: checked once all targets exist.
function(vt_check_data_commands)
  get_property(names GLOBAL PROPERTY VT_DATA_COMMANDS)
  foreach(name ${names})
    get_property(tool GLOBAL PROPERTY VT_DATA_${name}_TOOL)
    get_property(declared GLOBAL PROPERTY VT_DATA_${name}_SOURCES)
    vt_built_from(${tool} targets)
    foreach(target ${targets})
      get_target_property(folder ${target} SOURCE_DIR)
      file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
      set(covered OFF)
      foreach(dir ${declared})
        if(folder STREQUAL dir OR folder MATCHES "^${dir}/")
          set(covered ON)
        endif()
      endforeach()
      if(NOT covered)
        message(FATAL_ERROR "The data step ${name} runs ${tool}, which is built from ${target} in "
                            "${folder}/: add that folder to its SOURCE_DIRS, or the data cache "
                            "would restore data made by the old code")
      endif()
    endforeach()
  endforeach()
endfunction()
