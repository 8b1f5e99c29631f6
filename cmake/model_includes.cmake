# model_includes.cmake -- fails when a file of the model (the rules and the
# playfield's map, tiles, tongue and levels) includes a header from outside
# it: SDL, drawing, the sound service, the screens or the shell. The model is
# what runs a game with no screen and no sound (the bot's threads, replays).
# Run as: cmake -DSOURCE_DIR=<tree> -P model_includes.cmake
file(GLOB model_files
  ${SOURCE_DIR}/rules/*.cpp ${SOURCE_DIR}/rules/*.h
  ${SOURCE_DIR}/playfield/level_map.* ${SOURCE_DIR}/playfield/level_table.h
  ${SOURCE_DIR}/playfield/level_file.* ${SOURCE_DIR}/playfield/level_rules.*
  ${SOURCE_DIR}/playfield/tongue.* ${SOURCE_DIR}/playfield/tile.h ${SOURCE_DIR}/playfield/play_screen_layout.h)
# The play mode lives in rules/ but is a screen.
list(FILTER model_files EXCLUDE REGEX "/rules/game_mode\\.(cpp|h)$")
# Headers from outside the model that need nothing outside it.
set(allowed
  "audio/sound_cues.h" "core/fatal_error.h" "core/random.h" "core/text_table.h"
  "gfx/glyph_tables.h" "gfx/glyph_measure.h" "gfx/code_points.h")
set(model_headers
  "playfield/level_file.h" "playfield/level_rules.h" "playfield/level_map.h" "playfield/level_table.h" "playfield/tongue.h" "playfield/tile.h"
  "playfield/play_screen_layout.h")
set(failed FALSE)
foreach(file ${model_files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "[<\"](SDL[^>\"]*)[>\"]")
      message(SEND_ERROR "${file}: the model includes SDL: ${line}")
      set(failed TRUE)
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(header MATCHES "^rules/" AND NOT header MATCHES "^rules/game_mode\\.h$")
        continue()
      endif()
      list(FIND allowed ${header} a)
      list(FIND model_headers ${header} m)
      if(a EQUAL -1 AND m EQUAL -1)
        message(SEND_ERROR "${file}: the model includes ${header}, which is not a model header")
        set(failed TRUE)
      endif()
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "The model must build without SDL, drawing, sound or screens.")
endif()
