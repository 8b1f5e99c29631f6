# The built-in levels: every playfield/levels/*.level file is read, checked and
# compiled into the level table by level_compiler, a host program built from
# the game's own level reader. A broken file stops the build with its
# file:line:column; an edited file rebuilds the table.
set(SNUFFLEWICK_LEVELS_DIR ${CMAKE_SOURCE_DIR}/playfield/levels)

# The stage records in the table's order. Files are named after the stage they
# are played as; in the first section record 1 is stage 3 and record 2 stage 2
# (see kStageOrder), from stage 6 on record n - 1 is stage n.
set(SNUFFLEWICK_STAGE_LEVELS stage01 stage03 stage02 stage04 stage05)
foreach(stage RANGE 6 50)
  if(stage LESS 10)
    set(stage 0${stage})
  endif()
  list(APPEND SNUFFLEWICK_STAGE_LEVELS stage${stage})
endforeach()
set(SNUFFLEWICK_TUTORIAL_LEVELS tutorial1 tutorial2)

set(SNUFFLEWICK_STAGE_LEVEL_FILES "")
foreach(name ${SNUFFLEWICK_STAGE_LEVELS})
  list(APPEND SNUFFLEWICK_STAGE_LEVEL_FILES ${SNUFFLEWICK_LEVELS_DIR}/${name}.level)
endforeach()
set(SNUFFLEWICK_TUTORIAL_LEVEL_FILES "")
foreach(name ${SNUFFLEWICK_TUTORIAL_LEVELS})
  list(APPEND SNUFFLEWICK_TUTORIAL_LEVEL_FILES ${SNUFFLEWICK_LEVELS_DIR}/${name}.level)
endforeach()
set(SNUFFLEWICK_LEVEL_FILES ${SNUFFLEWICK_STAGE_LEVEL_FILES} ${SNUFFLEWICK_TUTORIAL_LEVEL_FILES})

# A level file added to the folder but not to the lists above would never be played.
file(GLOB found_levels CONFIGURE_DEPENDS ${SNUFFLEWICK_LEVELS_DIR}/*.level)
foreach(found ${found_levels})
  if(NOT found IN_LIST SNUFFLEWICK_LEVEL_FILES)
    message(FATAL_ERROR "${found}: not in the level table's list in cmake/levels.cmake")
  endif()
endforeach()

# The reader and the map rules, also linked into the game.
set(SNUFFLEWICK_LEVEL_READER_SOURCES ${CMAKE_SOURCE_DIR}/playfield/level_file.cpp
                                     ${CMAKE_SOURCE_DIR}/playfield/level_rules.cpp)
add_executable(level_compiler ${CMAKE_SOURCE_DIR}/tools/levels/level_compiler.cpp ${SNUFFLEWICK_LEVEL_READER_SOURCES})
target_include_directories(level_compiler PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(level_compiler PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(SNUFFLEWICK_LEVEL_TABLE_CPP ${CMAKE_BINARY_DIR}/generated/level_records.cpp)
add_custom_command(
  OUTPUT ${SNUFFLEWICK_LEVEL_TABLE_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND level_compiler ${SNUFFLEWICK_LEVEL_TABLE_CPP} --stages ${SNUFFLEWICK_STAGE_LEVEL_FILES}
          --tutorials ${SNUFFLEWICK_TUTORIAL_LEVEL_FILES}
  DEPENDS level_compiler ${SNUFFLEWICK_LEVEL_FILES}
  COMMENT "Compiling the level files into the level table"
  VERBATIM)
# The tables alone, as data: no SDL, nothing but the record type.
add_library(snufflewick_level_records STATIC ${SNUFFLEWICK_LEVEL_TABLE_CPP})
target_include_directories(snufflewick_level_records PUBLIC ${CMAKE_SOURCE_DIR})
