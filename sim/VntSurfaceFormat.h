// The simulator window's OpenGL surface format as debug lines of the log.
#pragma once

class QSurfaceFormat;

void printSurfaceFormat(const QSurfaceFormat& format);
