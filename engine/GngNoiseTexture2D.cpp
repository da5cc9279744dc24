/*
 * Builds an image in memory from summed noise octaves and sends it to GL when the texture is next
 * applied. The two halves meet in the dirty flag: addNoise sets it after changing pixels, and
 * apply answers by dropping the GL texture and uploading afresh.
 */
#include "engine/GngNoiseTexture2D.h"

#include "base/BtkNoise.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImageTexture.h"
#include "engine/GngTexUnit.h"

#include <cstdio>

GngNoiseTexture2D::GngNoiseTexture2D(GngTextureManager* textureManager, int size, int pixelFormat)
    : GngTexture(textureManager)
{
    if (size > 0) {
        image_.setFormat(pixelFormat);
        image_.setWidth(size);
        image_.setHeight(size);
        image_.allocate();
    }
}

void GngNoiseTexture2D::addNoise(int octaves, int frequency, double amplitude, int channel)
{
    const int width = image_.getWidth(), height = image_.getHeight();
    const int stride = image_.formatInfo().channels;
    uint8_t* data = image_.getData();
    if (!data || frequency <= 0 || channel < 0 || channel >= stride)
        return;
    for (int octave = 0; octave < octaves; ++octave) {
        setPerlinNoiseSize(frequency);
        // The size of a noise cell in pixels: width 256 at frequency 4 gives 64, the next octave
        // 32. Once the frequency exceeds the width the quotient is 0, and stopping there avoids
        // the division by zero below.
        const int cx = width / frequency, cy = height / frequency;
        if (cx <= 0 || cy <= 0)
            break;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double n = perlinNoise2(x * (1.0 / cx), y * (1.0 / cy));
                // Shifts noise from -1..1 to a byte: with amplitude 1, n = 0.5 gives 191. A second
                // octave at 0.5 has half the amplitude and adds 95, and 286 is stored as 30.
                const int v = int((n + 1.0) * amplitude * 0.5 * 255.0);
                uint8_t& byte = data[channel + size_t(stride) * (size_t(x) + size_t(y) * size_t(width))];
                byte = octave == 0 ? uint8_t(v) : uint8_t(byte + v);
            }
        }
        frequency *= 2;
        amplitude *= 0.5;
    }
    dirty = true;
}

void GngNoiseTexture2D::apply(GngTexUnit& unit)
{
    unloaded = false;
    if (dirty) {
        // The upload branch below needs glName to be 0, so the old texture has to go before new
        // pixels can be sent.
        releaseGLTexture();
        dirty = false;
    }
    if (glName != 0) {
        if (unit.texture.get() != this)
            GngGLCalls::bindTexture(target, glName);
        if (parametersChanged)
            applyParameters();
    } else if (image_.getData()) {
        GngGLCalls::genTextures(1, &glName);
        fprintf(stderr, "apply noise texture: %u\n", glName);
        fprintf(stderr, "img: %d x %d, %u bytes\n", image_.getWidth(), image_.getHeight(), image_.getBytes());
        GngGLCalls::bindTexture(target, glName);
        applyParameters();
        GngImageTexture(this, GL_TEXTURE_2D, image_, 0);
    } else {
        GngGLCalls::bindTexture(target, 0);
    }
    unit.texture = this;
    touch();
}

bool GngNoiseTexture2D::needsApply(const GngTexUnit& unit) const
{
    return unit.texture.get() != this || dirty || unloaded || (glName != 0 && parametersChanged);
}
