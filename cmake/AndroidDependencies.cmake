# The libraries the game links, for an Android build (the NDK's CMake, one ABI at a time). Their
# sources sit in CANOPY_ANDROID_DEPS (docs/android.md says which versions and how to fetch them);
# each gets the target name Debian's packages give it, so the rest of the build stays the same.
set(CANOPY_ANDROID_DEPS "${CMAKE_SOURCE_DIR}/android/deps" CACHE PATH "sources of SDL2, its libraries, Box2D, SQLite, curl")
set(deps ${CANOPY_ANDROID_DEPS})
foreach(dir SDL2 SDL2_image SDL2_ttf SDL2_mixer box2d sqlite json glm cpp-httplib)
  if(NOT EXISTS ${deps}/${dir})
    message(FATAL_ERROR "Android build: ${deps}/${dir} is missing; see docs/android.md")
  endif()
endforeach()

set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/SDL2 SDL2)
# The satellites build the formats the game uses (SVG, PNG; TTF with FreeType) and nothing else.
set(SDL2IMAGE_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2IMAGE_AVIF OFF CACHE BOOL "" FORCE)
set(SDL2IMAGE_WEBP OFF CACHE BOOL "" FORCE)
set(SDL2IMAGE_TIF OFF CACHE BOOL "" FORCE)
set(SDL2IMAGE_JXL OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/SDL2_image SDL2_image)
set(SDL2TTF_VENDORED ON CACHE BOOL "" FORCE)
add_subdirectory(${deps}/SDL2_ttf SDL2_ttf)
set(SDL2MIXER_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2MIXER_MIDI OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_OPUS OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_MOD OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/SDL2_mixer SDL2_mixer)

set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/box2d box2d)
if(NOT TARGET box2d::box2d)
  add_library(box2d::box2d ALIAS box2d)
endif()

set(JSON_BuildTests OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/json json)
add_subdirectory(${deps}/glm glm)

# SQLite from its amalgamation (sqlite3.c, sqlite3.h).
add_library(canopy_sqlite STATIC ${deps}/sqlite/sqlite3.c)
target_include_directories(canopy_sqlite PUBLIC ${deps}/sqlite)
target_compile_definitions(canopy_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_DQS=0)
add_library(SQLite::SQLite3 ALIAS canopy_sqlite)

# curl, built for the ABI with the NDK beforehand (docs/android.md) into deps/curl/ABI.
add_library(CURL::libcurl STATIC IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES
  IMPORTED_LOCATION ${deps}/curl/${ANDROID_ABI}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps}/curl/${ANDROID_ABI}/include
  INTERFACE_LINK_LIBRARIES "z")

# cpp-httplib is header-only upstream.
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/cpp-httplib)
