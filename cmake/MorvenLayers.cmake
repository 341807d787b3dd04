# One static library a layer of src/, morven_<layer>, in the order of cmake/layers.txt: each
# is linked to the libraries of the nearest line before its own that this build has, and
# through them to every layer lower down. Its folder's CMakeLists.txt adds its sources and
# what else it links.
#
# Every file includes another layer's header as "<layer>/File.h". The include root of a layer
# is a folder of the build tree holding one link, <layer> -> src/<layer>, and a library sees
# only the roots of itself and of the layers it links: an include of a layer above or beside
# it is not found, and the build fails. (src/ itself is on no include path: it would show
# every layer to every other.)
#
#   morven_add_layers([WITH_QT] [WITHOUT layer...])
# WITH_QT adds the layers after the line "Qt"; WITHOUT leaves out layers this build lacks.
function(morven_add_layers)
  cmake_parse_arguments(arg "WITH_QT" "" "WITHOUT" ${ARGN})
  cmake_path(SET src NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src")
  file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/layers.txt" lines REGEX "^[^#]")
  set(below)
  set(qt FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "Qt")
      if(NOT arg_WITH_QT)
        break()
      endif()
      set(qt TRUE)
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" side_by_side "${line}")
    set(here)
    foreach(layer IN LISTS side_by_side)
      if(layer IN_LIST arg_WITHOUT)
        continue()
      endif()
      set(root ${CMAKE_CURRENT_BINARY_DIR}/${layer}/include)
      file(MAKE_DIRECTORY ${root})
      file(CREATE_LINK ${src}/${layer} ${root}/${layer} SYMBOLIC)
      add_library(morven_${layer} STATIC)
      if(NOT qt)
        set_target_properties(morven_${layer} PROPERTIES AUTOMOC OFF)
      endif()
      target_include_directories(morven_${layer} PUBLIC ${root})
      target_link_libraries(morven_${layer} PUBLIC ${below})
      add_subdirectory(${src}/${layer} ${CMAKE_CURRENT_BINARY_DIR}/${layer})
      list(APPEND here morven_${layer})
    endforeach()
    if(here)
      set(below ${here})
    endif()
  endforeach()
endfunction()
