# The DDS reader under fuzzing. Its smoke corpus (small valid and broken DDS files, plain
# and gzip-compressed) is written by a generator at build time.
find_package(ZLIB REQUIRED)
set(dds_corpus ${CMAKE_CURRENT_BINARY_DIR}/dds_corpus)
add_executable(make_dds_corpus ${CMAKE_CURRENT_SOURCE_DIR}/DdsCorpusMaker.cpp)
target_link_libraries(make_dds_corpus PRIVATE ZLIB::ZLIB vt_warnings)
add_custom_command(OUTPUT ${dds_corpus}/corpus.stamp
  COMMAND make_dds_corpus ${dds_corpus}
  DEPENDS make_dds_corpus
  COMMENT "Writing the DDS fuzz corpus")
add_custom_target(dds_fuzz_corpus ALL DEPENDS ${dds_corpus}/corpus.stamp)

vt_add_fuzzer(engine fuzz_dds SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzDdsReader.cpp DEPS vt_engine
  CORPUS ${dds_corpus})
add_dependencies(fuzz_dds dds_fuzz_corpus)
