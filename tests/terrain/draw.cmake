# The terrain drawn through the scene graph: cracks, textures, map, noise program, bound.
vt_add_test(terrain terrain_draw_gl_test SOURCES GgTerrainDrawGLTest.cpp DEPS vt_terrain GL)
add_dependencies(terrain_draw_gl_test vt_demo_terrain vt_demo_tiles vt_data)
