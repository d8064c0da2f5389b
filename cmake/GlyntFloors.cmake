# The floor check: every source file of the engine, the platform layer and the game includes only files of its
# own floor and of the floors below it, so that no include loop can join two folders again. Run at build time:
#
#   cmake -DGLYNT_ROOT=<source dir> -DGLYNT_FLOORS=<floors> -DGLYNT_STAMP=<file> -P GlyntFloors.cmake
#
# GLYNT_FLOORS lists the floors from the bottom up, separated by ';'; a floor is one folder, or several joined by
# '|' that may include each other. A file belongs to the floor of the longest folder that holds it; a file under no
# floor's folder is reported, so that a new folder is given its place. The check ends the build with the list of
# includes that go up a floor.

if(NOT GLYNT_ROOT OR NOT GLYNT_FLOORS OR NOT GLYNT_STAMP)
    message(FATAL_ERROR "GlyntFloors.cmake needs GLYNT_ROOT, GLYNT_FLOORS and GLYNT_STAMP")
endif()

# Folder -> floor number.
set(folders)
set(floor 0)
foreach(entry IN LISTS GLYNT_FLOORS)
    string(REPLACE "|" ";" members "${entry}")
    foreach(folder IN LISTS members)
        set(floor_of_${folder} ${floor})
        set(floor_name_${floor} "${entry}")
        list(APPEND folders "${folder}")
    endforeach()
    math(EXPR floor "${floor} + 1")
endforeach()

# The floor of a path (relative to the source root) in `out`, -1 when no floor holds it; remembered per folder.
function(floor_of_path path out)
    get_filename_component(directory "${path}" DIRECTORY)
    if(DEFINED floor_of_directory_${directory})
        set(${out} ${floor_of_directory_${directory}} PARENT_SCOPE)
        return()
    endif()
    # The longest folder that holds the path decides.
    set(found -1)
    set(longest 0)
    foreach(folder IN LISTS folders)
        string(FIND "${directory}/" "${folder}/" at)
        string(LENGTH "${folder}" length)
        if(at EQUAL 0 AND length GREATER longest)
            set(found ${floor_of_${folder}})
            set(longest ${length})
        endif()
    endforeach()
    set(floor_of_directory_${directory} ${found} PARENT_SCOPE)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${GLYNT_ROOT}"
    "${GLYNT_ROOT}/Independent/*.h" "${GLYNT_ROOT}/Independent/*.cpp"
    "${GLYNT_ROOT}/Tevra_Branch/*.h" "${GLYNT_ROOT}/Tevra_Branch/*.cpp"
    "${GLYNT_ROOT}/PC/*.h" "${GLYNT_ROOT}/PC/*.cpp"
    "${GLYNT_ROOT}/Game/*.h" "${GLYNT_ROOT}/Game/*.cpp")
list(SORT sources)

set(problems)
foreach(source IN LISTS sources)
    floor_of_path("${source}" own)
    if(own EQUAL -1)
        list(APPEND problems "${source}: its folder is on no floor")
        continue()
    endif()
    file(STRINGS "${GLYNT_ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(Independent|PC|Game|Tevra_Branch)/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        floor_of_path("${included}" theirs)
        if(theirs GREATER own)
            list(APPEND problems
                 "${source}: includes ${included}, a floor above its own (${floor_name_${theirs}} is above ${floor_name_${own}})")
        endif()
    endforeach()
endforeach()

if(problems)
    list(LENGTH problems count)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${count} include(s) against the floors:\n  ${text}\n"
                        "A file may include its own floor and the floors below (GLYNT_FLOORS in CMakeLists.txt).")
endif()
file(TOUCH "${GLYNT_STAMP}")
