# The source layers from src/layers.txt. Each layer gets an include root in the build tree that
# holds one link per folder of the layer (layers/components/game -> src/game, ...), so that
# "game/x.h" resolves only for a target given that root, and an INTERFACE target
# weighin_<layer>_headers carrying it. No target is given src/ itself.

# Reads the table into WEIGHIN_LAYERS (the layer names, lowest first) and, for each layer,
# WEIGHIN_LAYER_<layer>_FOLDERS and WEIGHIN_LAYER_<layer>_USES.
function(weighin_read_layers table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines)
  set(layers "")
  foreach(line ${lines})
    # Folder edges ("ads => game") concern the layer test only; the include roots are per layer.
    if(line MATCHES "^[ \t]*(#|$)" OR line MATCHES "^[ \t]*[a-z_]+[ \t]*=>")
      continue()
    endif()
    if(NOT line MATCHES "^[ \t]*([a-z_]+):([^>]*)->(.*)$")
      message(FATAL_ERROR "${table}: not a layer line (layer: folders -> layers): ${line}")
    endif()
    set(layer ${CMAKE_MATCH_1})
    separate_arguments(folders UNIX_COMMAND "${CMAKE_MATCH_2}")
    separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_3}")
    foreach(used ${uses})
      if(NOT used IN_LIST layers)
        message(FATAL_ERROR "${table}: layer ${layer} may include ${used}, which is not a layer below it")
      endif()
    endforeach()
    list(APPEND layers ${layer})
    set(WEIGHIN_LAYER_${layer}_FOLDERS ${folders} PARENT_SCOPE)
    set(WEIGHIN_LAYER_${layer}_USES ${uses} PARENT_SCOPE)
  endforeach()
  set(WEIGHIN_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# Makes the include root of every layer read by weighin_read_layers, and its target.
function(weighin_make_layer_roots source_dir)
  foreach(layer ${WEIGHIN_LAYERS})
    set(root ${CMAKE_BINARY_DIR}/layers/${layer})
    # Links left from an earlier table go; file(REMOVE) takes the link, never what it points at.
    file(GLOB stale LIST_DIRECTORIES true ${root}/*)
    foreach(entry ${stale})
      file(REMOVE ${entry})
    endforeach()
    file(MAKE_DIRECTORY ${root})
    foreach(folder ${WEIGHIN_LAYER_${layer}_FOLDERS})
      if(NOT IS_DIRECTORY ${source_dir}/${folder})
        message(FATAL_ERROR "layer ${layer}: no folder ${source_dir}/${folder}")
      endif()
      file(CREATE_LINK ${source_dir}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    add_library(weighin_${layer}_headers INTERFACE)
    target_include_directories(weighin_${layer}_headers INTERFACE ${root})
  endforeach()
endfunction()
