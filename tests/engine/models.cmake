# Model files: the GNG2 frame, reader and writer. Headless: no GL context.
vt_add_test(engine engine_models_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GngNativeIOTest.cpp
  DEPS vt_engine)

# The model generator: its meshes, its description reader and the models it writes.
vt_add_test(engine engine_model_gen_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/VtModelGenTest.cpp
  DEPS vt_model_gen_lib)
# The committed models are also read back from the build's data folder.
add_dependencies(engine_model_gen_test vt_demo_models)
