#pragma once
// The source and build folders of the tree a test was built in. They come from one small
// generated file per build folder, not from the compile line, so that every other test object
// is the same in any checkout and the compiler cache can share it.
const char* vtTestSourceDir();
const char* vtTestBinaryDir();
