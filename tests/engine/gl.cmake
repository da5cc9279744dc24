# GL access layer, state cache, texture environment, lights, materials and arrays. The
# cache and array logic runs headless against a recorder; the GL test needs a context.
vt_add_test(engine engine_state_cache_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GngStateManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngArrayTest.cpp
  DEPS vt_engine)
vt_add_test(engine engine_gl_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngGLTest.cpp
  DEPS vt_engine)
