# Textures, the texture manager, the image upload, shaders and programs. The manager and
# upload rules run headless against a recorder; the GL tests need a context.
vt_add_test(engine engine_texture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngTextureTest.cpp DEPS vt_engine)
vt_add_test(engine engine_texture_gl_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngTextureGLTest.cpp DEPS vt_engine)
vt_add_test(engine engine_shader_gl_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngShaderTest.cpp DEPS vt_engine)
