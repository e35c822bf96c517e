# Third-party libraries, each behind one imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
# Boost.JSON and Boost.URL are Debian's libraries (libboost-json1.81-dev, libboost-url1.81-dev); JSON's
# parser reads as fast as one compiled in.
find_package(Boost 1.81 REQUIRED COMPONENTS json url)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
# Local calendar days under the system's time zone rules (the tz database of the system).
find_package(date REQUIRED CONFIG)

pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(WEBPDEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)

# Boost.Asio is header-only; its coroutine support needs nothing more than C++20.
add_library(quorvel_boost INTERFACE)
target_link_libraries(quorvel_boost INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(quorvel_boost INTERFACE
  BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_DISABLE_BOOST_COROUTINE BOOST_ALLOW_DEPRECATED_HEADERS)

# The pinned SQLite amalgamation lives in the checkout's ignored build/deps (scripts/setup fetches it
# there), at a path that does not depend on who builds: it is in every compile command.
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/deps/sqlite.txt sqlite_version REGEX "^version ")
string(REPLACE "version " "" sqlite_version "${sqlite_version}")
set(QUORVEL_SQLITE_DIR "${CMAKE_SOURCE_DIR}/build/deps/sqlite-${sqlite_version}" CACHE PATH
  "Folder holding sqlite3.c and sqlite3.h")
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/deps/sqlite.txt sqlite_lines REGEX "^sha256 ")
foreach(line IN LISTS sqlite_lines)
  string(REPLACE " " ";" parts "${line}")
  list(GET parts 1 name)
  list(GET parts 2 want)
  if(NOT EXISTS ${QUORVEL_SQLITE_DIR}/${name})
    message(FATAL_ERROR "${QUORVEL_SQLITE_DIR}/${name} is missing: run scripts/setup, which fetches it")
  endif()
  file(SHA256 ${QUORVEL_SQLITE_DIR}/${name} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${QUORVEL_SQLITE_DIR}/${name} does not match its checksum")
  endif()
endforeach()

add_library(quorvel_sqlite STATIC ${QUORVEL_SQLITE_DIR}/sqlite3.c)
target_include_directories(quorvel_sqlite SYSTEM PUBLIC ${QUORVEL_SQLITE_DIR})
target_compile_definitions(quorvel_sqlite PUBLIC
  SQLITE_THREADSAFE=1       # connections are opened without the mutex; the library stays safe to share
  SQLITE_DQS=0              # double-quoted strings are identifiers only
  SQLITE_USE_URI=1
  SQLITE_DEFAULT_FOREIGN_KEYS=1
  SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_ENABLE_MATH_FUNCTIONS)
# SQLite is built optimised even in debug builds: it is large and never debugged here. The release,
# which is built for size, builds it for size as well.
target_compile_options(quorvel_sqlite PRIVATE $<IF:$<CONFIG:Release>,-Os,-O2> -w)
target_link_libraries(quorvel_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
