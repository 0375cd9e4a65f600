# Build speed. None of it changes what the game does.
#
# - ccache, when installed, serves the compiles it has seen before; lld, when installed, links.
# - GCC's garbage collector waits until a compile's heap passes 512 MB.
# - Precompiled headers (TS_PCH, on by default) hold the standard library, GLM and, for test
#   programs, GoogleTest: never a header of this tree, so editing one of ours rebuilds no
#   precompiled header. They are made twice (plain, tests) and reused by every target built
#   with the same flags. ./test.sh builds once without them, so a missing #include still
#   fails there.
# - Test programs are compiled with -Og in optimised builds: quicker to build and easier to
#   step through; the code under test keeps the build type's flags.
# - RelWithDebInfo keeps line tables only (-g1): backtraces and profiles still name file and
#   line, and each compile takes a fifth to a third less time. TS_FULL_DEBUG_INFO=ON gives
#   back full -g (variables and types for a debugger).
# - Unity builds (TS_UNITY, with the precompiled headers): each library and program compiles
#   its sources in batches (four files of plain game code, up to eight of the files that see
#   the component headers and of test programs), so the headers they share are read and
#   their inline code compiled once a batch, not once a file. The build without precompiled headers
#   compiles every file alone, so a missing #include still fails there.

find_program(TS_CCACHE ccache)
if(TS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers are cacheable with these two sloppinesses.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
                                  ${TS_CCACHE})
endif()

# lld links several times faster than the default linker.
option(TS_LLD "Link with lld when it is installed" ON)
if(TS_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TS_LLD_WORKS)
  if(TS_LLD_WORKS)
    # One thread a link: a build runs many links beside its compiles, and for programs of
    # this size lld's threads cost more processor time in handing work round than they save.
    add_link_options(-fuse-ld=lld LINKER:--threads=1)
  endif()
endif()

# GCC collects its garbage whenever its heap has grown past a floor (128 MB here by
# default), which about a fourth of the batches a header touch recompiles pass (the JSON
# readers, the scene builders). With the floor at 512 MB, above the largest compile of this
# tree, none stops to collect: about 8% less processor time for those, nothing for the
# rest, the same code out, some 10% more memory at the peak.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:--param=ggc-min-heapsize=524288>
                    $<$<COMPILE_LANG_AND_ID:C,GNU>:--param=ggc-min-heapsize=524288>)

option(TS_FULL_DEBUG_INFO "Full debug information (-g) in RelWithDebInfo builds, not line tables only" OFF)
if(NOT TS_FULL_DEBUG_INFO)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
           "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

include(CMakeDependentOption)
option(TS_PCH "Precompile the standard library, GLM and GoogleTest headers" ON)

cmake_dependent_option(TS_UNITY "Compile each target's sources in batches (a unity build)" ON "TS_PCH" OFF)
set(CMAKE_UNITY_BUILD ${TS_UNITY})
# Small batches: most of the headers' cost is shared already, and a batch stays short enough
# not to hold up the build's end, nor the rebuild of one edited file.
set(CMAKE_UNITY_BUILD_BATCH_SIZE 4)
# Files that see the component headers, and a test program's files, go in batches of up
# to eight. Touching platform/Component.h recompiles every batch of the first kind, and each
# batch pays again for the headers its files share and the templates they instantiate
# (GoogleTest's alone take a quarter of a second a batch, even from the precompiled header):
# seven files in one batch take four fifths of the processor time of the same files in two.
# The price: an edited file of those kinds recompiles up to seven neighbours.
set(TS_UNITY_LARGE_BATCH_SIZE 8)

# Options a test program adds to the build type's (see ts_test). In a batch, a test's fixture
# in an anonymous namespace is no longer in the main file, which GCC would warn of.
set(TS_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
if(TS_UNITY)
  list(APPEND TS_TEST_COMPILE_OPTIONS -Wno-subobject-linkage)
endif()

set(TS_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <functional> <limits> <map>
  <memory> <optional> <string> <string_view> <tuple> <type_traits> <utility> <variant> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/matrix_transform.hpp>)

if(TS_PCH)
  # SDL's pkg-config asks for _REENTRANT, which glibc ignores under _GNU_SOURCE (always
  # defined by g++); left in, it would make SDL's users need precompiled headers of their own.
  get_target_property(sdl_options PkgConfig::SDL2 INTERFACE_COMPILE_OPTIONS)
  if(sdl_options)
    list(REMOVE_ITEM sdl_options -D_REENTRANT)
    set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_COMPILE_OPTIONS "${sdl_options}")
  endif()

  set(stub ${CMAKE_BINARY_DIR}/pch-stub.cpp)
  file(WRITE ${stub} "")
  add_library(ts_pch_plain OBJECT ${stub})
  target_precompile_headers(ts_pch_plain PRIVATE ${TS_PCH_HEADERS})
  # For the position-independent libraries of the media module.
  add_library(ts_pch_pic OBJECT ${stub})
  set_target_properties(ts_pch_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(ts_pch_pic PRIVATE ${TS_PCH_HEADERS})
  if(TS_BUILD_TESTS)
    add_library(ts_pch_test OBJECT ${stub})
    target_link_libraries(ts_pch_test PRIVATE GTest::gtest)
    target_compile_options(ts_pch_test PRIVATE ${TS_TEST_COMPILE_OPTIONS})
    target_precompile_headers(ts_pch_test PRIVATE ${TS_PCH_HEADERS} <gtest/gtest.h>)
  endif()
endif()

# Every target below DIR.
function(ts_targets_below dir out)
  get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subs})
    ts_targets_below(${sub} more)
    list(APPEND here ${more})
  endforeach()
  set(${out} ${here} PARENT_SCOPE)
endfunction()

# Called once every target exists: gives each C++ library and program its precompiled
# headers, the tests' set to those on GoogleTest. A precompiled header must be used with the
# flags it was made with, so targets with compile options of their own keep plain headers.
function(ts_use_pch)
  if(NOT TS_PCH)
    return()
  endif()
  ts_targets_below(${CMAKE_SOURCE_DIR} targets)
  get_property(common DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(t MATCHES "^ts_pch_" OR excluded OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    get_target_property(options ${t} COMPILE_OPTIONS)
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(pic ${t} POSITION_INDEPENDENT_CODE)
    if(NOT sources)
      continue()
    elseif(pic AND "${options}" STREQUAL "${common}")
      target_precompile_headers(${t} REUSE_FROM ts_pch_pic)
    elseif("${options}" STREQUAL "${common};${TS_TEST_COMPILE_OPTIONS}" AND links MATCHES "GTest::|ts_test_")
      target_precompile_headers(${t} REUSE_FROM ts_pch_test)
    elseif("${options}" STREQUAL "${common}" AND NOT links MATCHES "GTest::|ts_test_")
      target_precompile_headers(${t} REUSE_FROM ts_pch_plain)
    endif()
  endforeach()
endfunction()

# Whether FILE reaches the component headers (KIND components) or the JSON library (KIND json)
# through its #includes: quoted ones resolved from the source root, then from the file's
# folder. Remembered per file and kind for the configure run.
set(TS_HUB_HEADER ${CMAKE_SOURCE_DIR}/platform/Component.h)
function(ts_reaches kind file out)
  get_property(known GLOBAL PROPERTY "TS_REACHES_${kind}:${file}" SET)
  if(known)
    get_property(seen GLOBAL PROPERTY "TS_REACHES_${kind}:${file}")
    set(${out} ${seen} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "TS_REACHES_${kind}:${file}" FALSE)  # an include cycle ends here
  set(seen FALSE)
  if(kind STREQUAL "components" AND file STREQUAL TS_HUB_HEADER)
    set(seen TRUE)
  elseif(EXISTS ${file})
    if(kind STREQUAL "json")
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<nlohmann/json\\.hpp>")
      if(lines)
        set(seen TRUE)
      endif()
    endif()
    if(NOT seen)
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      get_filename_component(here ${file} DIRECTORY)
      foreach(line ${lines})
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" name "${line}")
        if(EXISTS ${CMAKE_SOURCE_DIR}/${name})
          set(header ${CMAKE_SOURCE_DIR}/${name})
        elseif(EXISTS ${here}/${name})
          get_filename_component(header ${here}/${name} ABSOLUTE)
        else()
          continue()
        endif()
        ts_reaches(${kind} ${header} sees)
        if(sees)
          set(seen TRUE)
          break()
        endif()
      endforeach()
    endif()
  endif()
  set_property(GLOBAL PROPERTY "TS_REACHES_${kind}:${file}" ${seen})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Called once every target exists: the unity batches. A target's sources that see the component
# headers are batched apart from those that do not, so touching the header everything sees
# recompiles no batch of files that never read it. Within each kind the files that read the
# JSON library come first, so they share as few batches as they can (its header alone takes
# about a second to compile). Sources in `alone` compile by themselves:
# each defines file-local helpers under a name another file of its library uses too, or
# (GlWindow.cpp) meets a false warning of GCC 12 about string concatenation when inlined
# together with its neighbours.
function(ts_unity_batches)
  if(NOT TS_UNITY)
    return()
  endif()
  set(alone content/MenuScene.cpp content/world/Scenery.cpp content/pictures/MenuPictures.cpp
            content/pictures/SurfaceTextures.cpp engine/media/GlWindow.cpp)
  list(TRANSFORM alone PREPEND ${CMAKE_SOURCE_DIR}/)
  ts_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(unity ${t} UNITY_BUILD)
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^ts_pch_" OR NOT unity OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    set(json_first)
    set(others)
    foreach(src ${sources})
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
      if(path IN_LIST alone)
        continue()
      endif()
      ts_reaches(json ${path} json)
      if(json)
        list(APPEND json_first ${path})
      else()
        list(APPEND others ${path})
      endif()
    endforeach()
    set(files_components)
    set(files_plain)
    foreach(path ${json_first} ${others})
      ts_reaches(components ${path} sees)
      if(sees)
        list(APPEND files_components ${path})
      else()
        list(APPEND files_plain ${path})
      endif()
    endforeach()
    get_target_property(links ${t} LINK_LIBRARIES)
    foreach(kind components plain)
      if(kind STREQUAL "components" OR links MATCHES "ts_test_")
        set(size ${TS_UNITY_LARGE_BATCH_SIZE})
      else()
        set(size ${CMAKE_UNITY_BUILD_BATCH_SIZE})
      endif()
      list(LENGTH files_${kind} n)
      if(n EQUAL 0)
        continue()
      endif()
      # As few batches as the size allows, their files shared out evenly (9 files: 5 and 4).
      math(EXPR batches "(${n} + ${size} - 1) / ${size}")
      set(i 0)
      foreach(path ${files_${kind}})
        math(EXPR batch "${i} * ${batches} / ${n}")
        math(EXPR i "${i} + 1")
        set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES UNITY_GROUP ${t}_${kind}_${batch})
      endforeach()
    endforeach()
    set_target_properties(${t} PROPERTIES UNITY_BUILD_MODE GROUP)
  endforeach()
endfunction()
