# The Win32 implementations of the platform layer, free of Qt. Listed once, for
# the program's Windows build and for the Windows test project that builds them
# without Qt.
set(GB_PLATFORM_WIN_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/winregistry.cpp ${CMAKE_CURRENT_LIST_DIR}/winregistry.h
    ${CMAKE_CURRENT_LIST_DIR}/winfolders.cpp ${CMAKE_CURRENT_LIST_DIR}/winfolders.h
    ${CMAKE_CURRENT_LIST_DIR}/winversion.cpp ${CMAKE_CURRENT_LIST_DIR}/winversion.h
    ${CMAKE_CURRENT_LIST_DIR}/winfileattributes.cpp ${CMAKE_CURRENT_LIST_DIR}/winfileattributes.h
)
# advapi32: registry; shell32, ole32, uuid: known folders; version: version resources.
set(GB_PLATFORM_WIN_LIBS advapi32 shell32 ole32 uuid version)
