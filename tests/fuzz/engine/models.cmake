# The GNG2 model reader under fuzzing. Its smoke corpus (the sample model in several
# versions and a few broken copies) is written by a generator at build time.
set(model_corpus ${CMAKE_CURRENT_BINARY_DIR}/model_corpus)
add_executable(make_model_corpus ${CMAKE_CURRENT_SOURCE_DIR}/ModelCorpusMaker.cpp)
target_link_libraries(make_model_corpus PRIVATE vt_engine vt_warnings)
target_include_directories(make_model_corpus PRIVATE ${CMAKE_SOURCE_DIR}/tests)
add_custom_command(OUTPUT ${model_corpus}/corpus.stamp
  COMMAND make_model_corpus ${model_corpus}
  DEPENDS make_model_corpus
  COMMENT "Writing the model fuzz corpus")
add_custom_target(model_fuzz_corpus ALL DEPENDS ${model_corpus}/corpus.stamp)

vt_add_fuzzer(engine fuzz_model SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzModelReader.cpp DEPS vt_engine
  CORPUS ${model_corpus})
add_dependencies(fuzz_model model_fuzz_corpus)
