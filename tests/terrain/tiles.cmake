# Tile textures, tile models and windsocks.
vt_add_test(terrain terrain_texture_test SOURCES GgTextureTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_tile_model_test SOURCES GgTileModelTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_texture_upload_test SOURCES GgTextureUploadTest.cpp DEPS vt_terrain GL)
vt_add_test(terrain terrain_demo_tiles_test SOURCES GgDemoTilesTest.cpp DEPS vt_terrain)
add_dependencies(terrain_demo_tiles_test vt_demo_terrain vt_demo_tiles)
vt_add_test(terrain terrain_airfield_models_gl_test SOURCES GgAirfieldModelsGLTest.cpp DEPS vt_terrain GL)
add_dependencies(terrain_airfield_models_gl_test vt_demo_terrain vt_demo_tiles)
