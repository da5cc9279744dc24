# Images, pixel formats, image files, the DXT codec and resampling.
vt_add_test(engine engine_image_test SOURCES GngImageTest.cpp DEPS vt_engine)
vt_add_test(engine engine_dxt_test SOURCES GngDxtTest.cpp DEPS vt_engine)
vt_add_test(engine engine_image_io_test SOURCES GngImageIOTest.cpp DEPS vt_engine)
vt_add_test(engine engine_scale_image_test SOURCES GngScaleImageTest.cpp DEPS vt_engine)
