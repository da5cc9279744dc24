# GL state cache: apply of an unchanged state, against a recorder (no GL context).
vt_add_bench(bench_engine_state_cache SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateCacheBench.cpp DEPS vt_engine)
