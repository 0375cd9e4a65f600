# The layers of the tree, stated by the build.
#
# Game code (gameplay/, frontend/, ads/, props/, ...) sees platform/ and the game folders
# and nothing else: its include root is a folder in the build tree holding links to exactly
# those folders, so "engine/..." and Bullet's headers do not resolve there. Headers on the
# system path (SDL, SQLite, GL, spdlog, nlohmann) cannot be hidden by an include path; a
# check run before each game library compiles refuses them, naming file and line.

set(TS_GAME_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include/game)
set(TS_CHECK_GAME_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check-game-includes.sh)
file(MAKE_DIRECTORY ${TS_GAME_INCLUDE_DIR})

# Puts <source>/<folder> on the game's include root.
function(ts_expose_to_game folder)
  if(NOT EXISTS ${TS_GAME_INCLUDE_DIR}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${TS_GAME_INCLUDE_DIR}/${folder} SYMBOLIC)
  endif()
endfunction()

# platform/: the narrow interfaces, with GLM underneath platform/Math.h. The libraries that
# implement them are linked in, but none of their headers or include paths are visible.
ts_expose_to_game(platform)
add_library(ts_platform INTERFACE)
target_include_directories(ts_platform INTERFACE ${TS_GAME_INCLUDE_DIR})
target_link_libraries(ts_platform INTERFACE glm::glm
  $<LINK_ONLY:ts_vehicle> $<LINK_ONLY:ts_physics> $<LINK_ONLY:ts_tween>
  $<LINK_ONLY:ts_services> $<LINK_ONLY:ts_core>)

# Compiles TARGET as game code: the game's include root instead of the source root, and
# platform/ plus the game libraries given as the only usage requirements.
function(ts_game_rules target)
  set_property(TARGET ${target} PROPERTY INCLUDE_DIRECTORIES "")
  target_link_libraries(${target} PUBLIC ts_platform ${ARGN})
endfunction()

# ts_game_library(NAME SOURCES... [USES GAME_LIBRARY...])
# A static library of the game code in the current folder, which joins the game's include
# root. It sees platform/ and the game libraries after USES, and its includes are checked.
function(ts_game_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  ts_expose_to_game(${folder})
  add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  ts_game_rules(${name} ${arg_USES})

  file(GLOB_RECURSE checked CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${TS_CHECK_GAME_INCLUDES} ${CMAKE_SOURCE_DIR} ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked} ${TS_CHECK_GAME_INCLUDES}
    COMMENT "Checking the includes of ${folder}/"
    VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  add_dependencies(${name} ${name}_includes)
endfunction()
