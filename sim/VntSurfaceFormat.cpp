/*
 * Logs what a QSurfaceFormat holds, one debug line per property, with the renderable type turned
 * into words first.
 */
#include "sim/VntSurfaceFormat.h"

#include "base/BtkLogger.h"

#include <QSurfaceFormat>

namespace {
const char* renderableTypeName(QSurfaceFormat::RenderableType type)
{
    switch (type) {
    case QSurfaceFormat::OpenGL: return "OpenGL";
    case QSurfaceFormat::OpenGLES: return "OpenGL ES";
    case QSurfaceFormat::OpenVG: return "OpenVG";
    // Covers DefaultRenderableType, where Qt picks the API itself, and values without a case of
    // their own.
    default: return "Unspecified";
    }
}
} // namespace

void printSurfaceFormat(const QSurfaceFormat& format)
{
    logDebug() << "Renderable type.: " << renderableTypeName(format.renderableType());
    logDebug() << "Version.........: " << format.majorVersion() << "." << format.minorVersion();
    // Buffer sizes and sample counts that were not set come out as -1, Qt's mark for unspecified.
    logDebug() << "Red bits........: " << format.redBufferSize();
    logDebug() << "Green bits......: " << format.greenBufferSize();
    logDebug() << "Blue bits.......: " << format.blueBufferSize();
    logDebug() << "Alpha bits......: " << format.alphaBufferSize();
    logDebug() << "Depth bits......: " << format.depthBufferSize();
    logDebug() << "Stencil bits....: " << format.stencilBufferSize();
    logDebug() << "Num. samples....: " << format.samples();
}
