# What every build of the tree shares: the warnings and sanitizers, the sources of each
# library (each folder globbed, so a new source file joins its library without editing a
# build file) and the functions that make the libraries. The main build and the fuzz build
# (a project of its own, built by clang for libFuzzer) both include this file, with
# TAVRIN_ROOT set to the top of the tree.
set(TAVRIN_WARNINGS -Wall -Wextra)
set(TAVRIN_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# The system, floor by floor: screen/ and document/ at the bottom, page/, the commands
# (navigate/, print/), and viewer/ with the main loop and start-up at the top.
file(GLOB TAVRIN_SYSTEM_SOURCES CONFIGURE_DEPENDS
  ${TAVRIN_ROOT}/screen/*.cpp ${TAVRIN_ROOT}/document/*.cpp ${TAVRIN_ROOT}/page/*.cpp
  ${TAVRIN_ROOT}/navigate/*.cpp ${TAVRIN_ROOT}/print/*.cpp ${TAVRIN_ROOT}/viewer/*.cpp)
file(GLOB TAVRIN_PC_SOURCES CONFIGURE_DEPENDS ${TAVRIN_ROOT}/host/pc/*.cpp)
file(GLOB TAVRIN_POSIX_SOURCES CONFIGURE_DEPENDS ${TAVRIN_ROOT}/host/posix/*.cpp)
# The terminal host without its entry point, which only the viewer program takes: the
# terminal library (term/), the live host on the user's terminal (live/), the plain output
# (plain/) and, in host/terminal itself, what chooses between the two hosts.
file(GLOB TAVRIN_TERMINAL_SOURCES CONFIGURE_DEPENDS ${TAVRIN_ROOT}/host/terminal/*.cpp
  ${TAVRIN_ROOT}/host/terminal/term/*.cpp ${TAVRIN_ROOT}/host/terminal/live/*.cpp
  ${TAVRIN_ROOT}/host/terminal/plain/*.cpp)
list(FILTER TAVRIN_TERMINAL_SOURCES EXCLUDE REGEX "_main\\.cpp$")
file(GLOB TAVRIN_SCRIPT_SOURCES CONFIGURE_DEPENDS ${TAVRIN_ROOT}/host/script/*.cpp)
file(GLOB TAVRIN_CODEPAGE_SOURCES CONFIGURE_DEPENDS ${TAVRIN_ROOT}/codepage/*.cpp)
file(GLOB TAVRIN_SESSION_SOURCES CONFIGURE_DEPENDS ${TAVRIN_ROOT}/tests/fuzz/session/*.cpp)
list(APPEND TAVRIN_SESSION_SOURCES ${TAVRIN_ROOT}/tests/support/document_fixture.cpp)
# The system's files that the generator compiles in too: it reads texts through the document's
# own walk.
set(TAVRIN_GENERATOR_SYSTEM_SOURCES ${TAVRIN_ROOT}/document/text_walk.cpp)
# The core: the system, the emulated PC and the POSIX services.
set(TAVRIN_CORE_SOURCES ${TAVRIN_SYSTEM_SOURCES} ${TAVRIN_PC_SOURCES} ${TAVRIN_POSIX_SOURCES})

# A library built twice: plain for the shipped programs and with sanitizers (name_san) for
# the tests.
function(tavrin_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${TAVRIN_ROOT})
  target_compile_options(${name} PRIVATE ${TAVRIN_WARNINGS})
  add_library(${name}_san STATIC ${ARGN})
  target_include_directories(${name}_san PUBLIC ${TAVRIN_ROOT})
  target_compile_options(${name}_san PRIVATE ${TAVRIN_WARNINGS} PUBLIC ${TAVRIN_SANITIZE})
  target_link_options(${name}_san PUBLIC ${TAVRIN_SANITIZE})
endfunction()

# The test host (scripted keys, virtual clock, recorded printer) on the core library `core`,
# and the randomised sessions' driver on it: tavrin_script_host<suffix> and
# tavrin_session_driver<suffix>. They take the core's sanitizers.
function(tavrin_test_host_libraries suffix core)
  add_library(tavrin_script_host${suffix} STATIC ${TAVRIN_SCRIPT_SOURCES})
  target_include_directories(tavrin_script_host${suffix} PUBLIC ${TAVRIN_ROOT})
  target_compile_options(tavrin_script_host${suffix} PRIVATE ${TAVRIN_WARNINGS})
  target_link_libraries(tavrin_script_host${suffix} PUBLIC ${core})
  add_library(tavrin_session_driver${suffix} STATIC ${TAVRIN_SESSION_SOURCES})
  target_include_directories(tavrin_session_driver${suffix} PUBLIC ${TAVRIN_ROOT})
  target_compile_options(tavrin_session_driver${suffix} PRIVATE ${TAVRIN_WARNINGS})
  target_link_libraries(tavrin_session_driver${suffix} PUBLIC tavrin_script_host${suffix})
endfunction()

# Markdown in: libcmark-gfm and its extensions (Debian's libcmark-gfm-dev and
# libcmark-gfm-extensions-dev), from their static archives, for the generator's libraries
# alone; found when a build links them, so that a build of the viewer alone needs neither.
function(tavrin_link_markdown)
  find_library(TAVRIN_CMARK_GFM NAMES libcmark-gfm.a cmark-gfm REQUIRED)
  find_library(TAVRIN_CMARK_GFM_EXTENSIONS NAMES libcmark-gfm-extensions.a cmark-gfm-extensions REQUIRED)
  foreach(target ${ARGN})
    target_link_libraries(${target} PUBLIC ${TAVRIN_CMARK_GFM_EXTENSIONS} ${TAVRIN_CMARK_GFM})
  endforeach()
endfunction()
