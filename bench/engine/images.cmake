# DXT compression and decompression of a 1024 x 1024 RGBA picture.
vt_add_bench(bench_engine_images SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ImageBench.cpp DEPS vt_engine)
