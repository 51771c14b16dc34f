# The Windows resource file (icon and version resource), made from resources/gardebase.rc.in
# with the version of the project that includes this file: one version for the whole program.
#   gardebase_configure_rc(<output .rc file>)
set(_GB_RC_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(gardebase_configure_rc output)
    set(numbers)
    foreach(part MAJOR MINOR PATCH TWEAK)
        set(number ${PROJECT_VERSION_${part}})
        if(number STREQUAL "")
            set(number 0)
        endif()
        list(APPEND numbers ${number})
    endforeach()
    list(JOIN numbers "," GARDEBASE_RC_VERSION_NUMBERS)
    list(JOIN numbers "." GARDEBASE_RC_VERSION_TEXT)
    get_filename_component(GARDEBASE_RC_ICON ${_GB_RC_SOURCE_ROOT}/resources/images/gardebase.ico ABSOLUTE)
    configure_file(${_GB_RC_SOURCE_ROOT}/resources/gardebase.rc.in ${output} @ONLY)
endfunction()
