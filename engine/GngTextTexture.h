// Text painted into a frame-buffer texture and put on model nodes: the registration and
// competition number on an aircraft's airframe.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngFBOTexture2.h"
#include "engine/GngFont.h"
#include "engine/GngNode.h"
#include "engine/GngVec4f.h"

class GngScene;

namespace Vnt {

// Renders the text centred into a width x height texture (made in the scene's texture
// manager, or the given one drawn into again), cleared to the background, and puts it
// on unit 0 of every node's state. Null when the given texture is no frame-buffer
// texture or a new one cannot be set up; the nodes are then left as they were.
BtkRefPtr<GngFBOTexture2> applyTextTexture(GngScene* scene, const GngNodeList& nodes, GngTexture* texture,
                                           const char* text, int width, int height, const GngVec4f& textColour,
                                           const GngVec4f& backgroundColour, GngFont* font, int samples);

} // namespace Vnt
