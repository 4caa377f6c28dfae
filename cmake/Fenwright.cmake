# Build helpers shared by every folder.
#
# The build lays out a tree shaped like an installation in ${FW_TREE_DIR}:
#   bin/            the libraries (<Name>.so, no "lib" prefix) and QvBrowse
#   pptconversion/  the converter QvSwfMaker
# Tests point InstallPath at it.

set(FW_TREE_DIR ${CMAKE_BINARY_DIR}/tree)
# The corpus of real files beside the project. Tests that need it skip where
# it is absent, and fail there when the variable CI is "true".
set(FW_CORPUS_DIR ${CMAKE_SOURCE_DIR}/../shared/corpus CACHE PATH "Folder of the corpus of real files")
file(MAKE_DIRECTORY ${FW_TREE_DIR}/bin ${FW_TREE_DIR}/pptconversion)

set(FW_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(FW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(FW_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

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
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  install(TARGETS ${name} LIBRARY DESTINATION bin)
endfunction()

# A program of the suite: DEST is bin or pptconversion.
function(fw_program name)
  cmake_parse_arguments(A "" "DEST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FW_TREE_DIR}/${A_DEST})
  target_compile_options(${name} PRIVATE ${FW_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  install(TARGETS ${name} RUNTIME DESTINATION ${A_DEST})
endfunction()

# One GoogleTest binary of a folder, registered with CTest.
# Tests see FW_TEST_TREE (the installation-shaped tree), FW_TEST_DATA (the
# folder's tests/data), FW_CORPUS_DIR (../shared/corpus, may be absent) and
# FW_TEST_BINARY_DIR (a scratch folder of their own).
function(fw_test name)
  if(NOT FW_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${FW_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}.scratch)
  file(MAKE_DIRECTORY ${scratch})
  target_compile_definitions(${name} PRIVATE
    FW_TEST_TREE="${FW_TREE_DIR}"
    FW_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    FW_CORPUS_DIR="${FW_CORPUS_DIR}"
    FW_TEST_BINARY_DIR="${scratch}")
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()

# A libFuzzer target (built only with FW_FUZZ=ON and clang). scripts/test.sh
# runs every fuzz_* program in ${CMAKE_BINARY_DIR}/fuzz for a short time,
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
endfunction()

# The usual shape of a folder: every .cpp below it (recursively, leaving out
# tests/, fuzz/ and the names in EXCLUDE) makes one static library; every
# tests/*.cpp makes one test binary per tests folder; every fuzz/fuzz_*.cpp
# is a fuzz target. New files are picked up without editing CMake files.
function(fw_folder name)
  cmake_parse_arguments(A "" "" "LIBS;EXCLUDE;TEST_LIBS;TEST_DEPENDS" ${ARGN})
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
  if(lib_sources)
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
