# Build helpers shared by every folder.
#
# The build lays out a tree shaped like an installation in ${FW_TREE_DIR}:
#   bin/            the libraries (<Name>.so, no "lib" prefix) and QvBrowse,
#                   with the libraries every deliverable shares: QvPlatform.so
#                   (the platform layers), QvShared.so (the foundation),
#                   QvModel.so (the converter's model and the .ppt file
#                   library under it) and QvPowerPoint.so (the PowerPoint
#                   stand-in, built on the model)
#   pptconversion/  the converter QvSwfMaker
# Tests point InstallPath at it. Modules and programs find the shared
# libraries through a run path relative to their own folder, so the tree in
# the build and the installed tree both run where they lie; test programs
# keep the build's run path.

set(FW_TREE_DIR ${CMAKE_BINARY_DIR}/tree)
# The corpus of real files beside the project. Tests that need it skip where
# it is absent, and fail there when the variable CI is "true".
set(FW_CORPUS_DIR ${CMAKE_SOURCE_DIR}/../shared/corpus CACHE PATH "Folder of the corpus of real files")
file(MAKE_DIRECTORY ${FW_TREE_DIR}/bin ${FW_TREE_DIR}/pptconversion)

set(FW_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# The sanitizers. With FW_SANITIZE and FW_FUZZ together (the test command's
# one build) every library carries the fuzzers' coverage counters, so the
# fuzz targets link the very objects the tests run, and the tests run under
# AddressSanitizer and UndefinedBehaviorSanitizer. Any report of either ends
# the program: a fault is never a line in a log that passes.
set(FW_SANITIZERS)
if(FW_SANITIZE OR FW_FUZZ)
  set(FW_SANITIZERS address,undefined)
endif()
if(FW_SANITIZERS)
  add_compile_options(-fsanitize=${FW_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${FW_SANITIZERS})
endif()
if(FW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FW_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(FW_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# clang's sanitizers leave their runtime to the program that loads a shared
# library or module, so only builds without them check those for undefined
# symbols.
set(FW_NO_UNDEFINED -Wl,--no-undefined)
if(FW_FUZZ OR (FW_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  set(FW_NO_UNDEFINED)
endif()

# Test programs are glue around the libraries they test: compiled without
# optimisation (most of their build time is the optimiser's), without the
# fuzzers' coverage counters, and with GoogleTest and the standard headers
# precompiled once per test program.
set(FW_TEST_COMPILE_OPTIONS -O0)
if(FW_FUZZ)
  list(APPEND FW_TEST_COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()
set(FW_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <algorithm> <cstdint> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string>
    <vector>)

# Run paths: a file in bin/ finds its siblings beside it, a program in
# pptconversion/ finds them in ../bin. RUNPATH (not RPATH), so that
# LD_LIBRARY_PATH still wins where someone sets it.
function(fw_run_path target dest)
  if(dest STREQUAL "bin")
    set(rp "$ORIGIN")
  else()
    set(rp "$ORIGIN/../bin")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rp}" BUILD_WITH_INSTALL_RPATH ON)
  target_link_options(${target} PRIVATE -Wl,--enable-new-dtags)
endfunction()

# A static library of one folder.
function(fw_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${FW_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
endfunction()

# A library of the suite that is loaded by file name: <tree>/bin/<Name>.so
function(fw_module name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${FW_TREE_DIR}/bin
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
  target_compile_options(${name} PRIVATE ${FW_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE ${FW_NO_UNDEFINED})
  fw_run_path(${name} bin)
  install(TARGETS ${name} LIBRARY DESTINATION bin)
endfunction()

# A library that every deliverable of a process shares: <tree>/bin/<Name>.so,
# made of the folders that name it with fw_folder(... PART_OF <Name>) between
# fw_shared_library(<Name>) and fw_shared_library_done(<Name>). Its symbols
# stay visible, for the modules and programs that link it. One copy in the
# process holds the state the folders keep (the settings store's caches, the
# ui driver and clock, the PowerPoint application).
function(fw_shared_library name)
  add_library(${name} SHARED)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${FW_TREE_DIR}/bin)
  target_compile_options(${name} PRIVATE ${FW_WARNINGS})
  target_link_options(${name} PRIVATE ${FW_NO_UNDEFINED})
  fw_run_path(${name} bin)
  install(TARGETS ${name} LIBRARY DESTINATION bin)
endfunction()

# Links what the folders of a shared library asked for by target name, now
# that every target is known; the folders of the library itself drop out.
function(fw_shared_library_done name)
  get_property(libs GLOBAL PROPERTY FW_PART_${name}_LIBS)
  get_property(members GLOBAL PROPERTY FW_PART_${name}_MEMBERS)
  if(libs)
    list(REMOVE_DUPLICATES libs)
  endif()
  foreach(m ${members})
    list(REMOVE_ITEM libs ${m})
  endforeach()
  # A static library goes inside; those who link this one do not link it again.
  foreach(l ${libs})
    set(scope PUBLIC)
    if(TARGET ${l})
      get_target_property(type ${l} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        set(scope PRIVATE)
      endif()
    endif()
    target_link_libraries(${name} ${scope} ${l})
  endforeach()
endfunction()

# A program of the suite: DEST is bin or pptconversion.
function(fw_program name)
  cmake_parse_arguments(A "" "DEST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FW_TREE_DIR}/${A_DEST})
  target_compile_options(${name} PRIVATE ${FW_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  fw_run_path(${name} ${A_DEST})
  install(TARGETS ${name} RUNTIME DESTINATION ${A_DEST})
endfunction()

# The precompiled GoogleTest and standard headers, made once for every test
# program (they share their compile options; the defines that differ come
# after the headers and touch nothing in them).
function(fw_test_pch_holder)
  if(TARGET fw_test_pch)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/fw_test_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "int main() { return 0; }\n")
  endif()
  add_executable(fw_test_pch ${src})
  target_compile_options(fw_test_pch PRIVATE ${FW_WARNINGS} ${FW_TEST_COMPILE_OPTIONS})
  target_link_libraries(fw_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(fw_test_pch PRIVATE ${FW_TEST_PCH})
endfunction()

# One GoogleTest binary of a folder, registered with CTest.
# Tests see FW_TEST_TREE (the installation-shaped tree), FW_TEST_DATA (the
# folder's tests/data), FW_CORPUS_DIR (../shared/corpus, may be absent) and
# FW_TEST_BINARY_DIR (a scratch folder of their own) and FW_TEST_CACHE_DIR
# (results of outside programs kept for every test of the build, such as
# LibreOffice's renderings). Each test gets one of
# the labels unit, corpus or tools (see fw_test_labels); its tests are
# registered when the folder's CMakeLists.txt has been read, so the labels
# may be given after the program.
function(fw_test name)
  if(NOT FW_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${FW_WARNINGS} ${FW_TEST_COMPILE_OPTIONS})
  fw_test_pch_holder()
  target_precompile_headers(${name} REUSE_FROM fw_test_pch)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}.scratch)
  file(MAKE_DIRECTORY ${scratch})
  target_compile_definitions(${name} PRIVATE
    FW_TEST_TREE="${FW_TREE_DIR}"
    FW_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    FW_CORPUS_DIR="${FW_CORPUS_DIR}"
    FW_TEST_BINARY_DIR="${scratch}"
    FW_TEST_CACHE_DIR="${CMAKE_BINARY_DIR}/test-cache"
    FW_TEST_SUPPORT_DIR="${CMAKE_SOURCE_DIR}/platform/testing")
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL fw_test_discover [[${name}]])")
endfunction()

# The labels of a test program's tests, as GoogleTest filters (patterns
# joined by ':'): TOOLS for the tests that start an outside program
# (LibreOffice, Apache POI's Java, Chromium, sox and the like), CORPUS for
# those that read ../shared/corpus and start none. Every other test is a
# unit test: `ctest -L unit` is the quick loop. The test-support header
# (platform/testing/TestSupport.h) fails a test whose needs its label does
# not allow, so the lists stay true.
function(fw_test_labels name)
  cmake_parse_arguments(A "" "" "CORPUS;TOOLS" ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  string(JOIN ":" corpus ${A_CORPUS})
  string(JOIN ":" tools ${A_TOOLS})
  set_target_properties(${name} PROPERTIES FW_CORPUS_FILTER "${corpus}" FW_TOOLS_FILTER "${tools}")
endfunction()

function(fw_test_discover name)
  get_target_property(corpus ${name} FW_CORPUS_FILTER)
  get_target_property(tools ${name} FW_TOOLS_FILTER)
  if(NOT corpus)
    set(corpus "")
  endif()
  if(NOT tools)
    set(tools "")
  endif()
  # Programs the tools tests start are slow to come up: those tests start
  # first (COST), so that the quick ones fill the cores around them.
  if(tools)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_FILTER "${tools}"
      PROPERTIES TIMEOUT 900 LABELS tools COST 1000
                 ENVIRONMENT "FW_TEST_LABEL=tools")
  endif()
  if(corpus)
    set(filter "${corpus}")
    if(tools)
      set(filter "${corpus}-${tools}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_FILTER "${filter}"
      PROPERTIES TIMEOUT 600 LABELS corpus COST 500
                 ENVIRONMENT "FW_TEST_LABEL=corpus")
  endif()
  set(unit "*")
  if(tools OR corpus)
    string(JOIN ":" both ${tools} ${corpus})
    set(unit "*-${both}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "${unit}"
    PROPERTIES TIMEOUT 600 LABELS unit
               ENVIRONMENT "FW_TEST_LABEL=unit")
endfunction()

# A libFuzzer target (built only with FW_FUZZ=ON and clang), linking the
# same objects the tests run. With the tests it is also a test of the label
# fuzz: scripts/fuzz-run.sh runs it for FW_FUZZ_SECONDS (default 20),
# seeded from the folder given as CORPUS.
function(fw_fuzzer name)
  if(NOT FW_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(A_CORPUS)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus "${A_CORPUS}")
  endif()
  if(FW_TESTS)
    add_test(NAME ${name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fuzz-run.sh ${CMAKE_BINARY_DIR}/fuzz ${name})
    set_tests_properties(${name} PROPERTIES LABELS fuzz COST 2000 TIMEOUT 600)
  endif()
endfunction()

# The usual shape of a folder: every .cpp below it (recursively, leaving out
# tests/, fuzz/ and the names in EXCLUDE) makes one static library; every
# tests/*.cpp makes one test binary per tests folder; every fuzz/fuzz_*.cpp
# is a fuzz target. New files are picked up without editing CMake files.
# With PART_OF <Name> the folder's sources go into the shared library <Name>
# (made by fw_shared_library once every folder of it is read), and the
# folder's target links that library.
function(fw_folder name)
  cmake_parse_arguments(A "" "PART_OF" "LIBS;EXCLUDE;TEST_LIBS;TEST_DEPENDS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources)
  set(test_dirs)
  set(fuzz_sources)
  foreach(f ${all})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    get_filename_component(fname ${rel} NAME)
    get_filename_component(fdir ${rel} DIRECTORY)
    if(rel MATCHES "(^|/)tests/")
      string(REGEX REPLACE "/?tests/.*$" "" owner "${rel}")
      if(owner STREQUAL "")
        set(owner ".")
      endif()
      list(APPEND test_dirs "${owner}")
    elseif(rel MATCHES "(^|/)fuzz/")
      list(APPEND fuzz_sources ${f})
    elseif(NOT fname IN_LIST A_EXCLUDE AND NOT rel IN_LIST A_EXCLUDE)
      list(APPEND lib_sources ${f})
    endif()
  endforeach()
  if(A_PART_OF)
    target_sources(${A_PART_OF} PRIVATE ${lib_sources})
    # Imported targets are known in this folder only: linked here. Targets
    # of the project may not exist yet: fw_shared_library_done links them.
    foreach(l ${A_LIBS})
      if(l MATCHES "::")
        target_link_libraries(${A_PART_OF} PUBLIC ${l})
      else()
        set_property(GLOBAL APPEND PROPERTY FW_PART_${A_PART_OF}_LIBS ${l})
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY FW_PART_${A_PART_OF}_MEMBERS ${name})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_PART_OF})
  elseif(lib_sources)
    fw_library(${name} SOURCES ${lib_sources} LIBS ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
  list(REMOVE_DUPLICATES test_dirs)
  foreach(d ${test_dirs})
    if(d STREQUAL ".")
      set(tdir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      set(tname ${name}_tests)
    else()
      set(tdir ${CMAKE_CURRENT_SOURCE_DIR}/${d}/tests)
      string(REPLACE "/" "_" dn ${d})
      set(tname ${name}_${dn}_tests)
    endif()
    file(GLOB_RECURSE tsrc CONFIGURE_DEPENDS ${tdir}/*.cpp)
    fw_test(${tname} SOURCES ${tsrc} LIBS ${name} ${A_TEST_LIBS} DEPENDS ${A_TEST_DEPENDS})
    if(TARGET ${tname})
      target_compile_definitions(${tname} PRIVATE FW_TEST_DATA_DIR="${tdir}/data")
    endif()
  endforeach()
  foreach(f ${fuzz_sources})
    get_filename_component(fn ${f} NAME_WE)
    get_filename_component(fd ${f} DIRECTORY)
    set(seed "")
    if(EXISTS ${fd}/corpus/${fn})
      set(seed ${fd}/corpus/${fn})
    endif()
    fw_fuzzer(${fn} SOURCES ${f} LIBS ${name} CORPUS "${seed}")
  endforeach()
endfunction()

# The layers of cmake/layers.txt: scripts/check-layers.py lays out one
# include folder a line in <build>/layers and writes layers.cmake, which
# names each source folder's line (FW_LAYER_OF_<folder>), each line's
# include folder (FW_LAYER_INCLUDE_<line>) and its arrows
# (FW_LAYER_ARROWS_<line>). A file that does not hold together stops the
# configuration; editing it, or the script, configures again.
function(fw_layers_load)
  set(out ${CMAKE_BINARY_DIR}/layers)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-layers.py --build-folder ${out} ${CMAKE_SOURCE_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/layers.txt: ${output}")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/cmake/layers.txt ${CMAKE_SOURCE_DIR}/scripts/check-layers.py)
  include(${out}/layers.cmake)
  foreach(v FW_LAYER_FOLDERS)
    set(${v} ${${v}} PARENT_SCOPE)
  endforeach()
  get_cmake_property(vars VARIABLES)
  foreach(v ${vars})
    if(v MATCHES "^FW_LAYER_")
      set(${v} "${${v}}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Gives every source file of the tree, in every target, the include folder
# of its line, and no other folder of the tree: called once every folder is
# read. Sources outside the tree (written into the build) get none.
function(fw_layer_includes)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(t DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${t})
    list(APPEND dirs ${sub})
  endwhile()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(sdir ${target} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    foreach(s ${sources})
      if(s MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${sdir} NORMALIZE OUTPUT_VARIABLE full)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${full} NORMALIZE inside)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${full} NORMALIZE built)
      if(NOT inside OR built)
        continue()
      endif()
      cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
      cmake_path(GET rel PARENT_PATH folder)
      string(REPLACE "/" "_" key "${folder}")
      if(key STREQUAL "")
        set(key "_")
      endif()
      set(line "${FW_LAYER_OF_${key}}")
      if(line STREQUAL "")
        message(FATAL_ERROR "${rel} (target ${target}): its folder has no line in cmake/layers.txt")
      endif()
      set_property(SOURCE ${full} TARGET_DIRECTORY ${target} APPEND PROPERTY INCLUDE_DIRECTORIES
        ${FW_LAYER_INCLUDE_${line}})
    endforeach()
  endforeach()
endfunction()
