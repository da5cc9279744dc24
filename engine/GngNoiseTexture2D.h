// A square texture generated from octaves of gradient noise (the terrain's detail noise);
// it owns its image and uploads it again whenever new noise was added.
#pragma once

#include "engine/GngImage.h"
#include "engine/GngTexture.h"

class GngNoiseTexture2D : public GngTexture
{
public:
    // Keeps the base class's type id.
    GngNoiseTexture2D(GngTextureManager* textureManager, int size, int pixelFormat);

    // Fills one byte channel: octave k uses frequency 2^k times the given one (a power of
    // two) and half the amplitude of the octave before; the first octave sets the byte,
    // later ones add to it (modulo 256).
    void addNoise(int octaves, int frequency, double amplitude, int channel);

    void apply(GngTexUnit& unit) override;
    bool needsApply(const GngTexUnit& unit) const override;

    GngImage& image() { return image_; }
    bool dirty = true;

private:
    GngImage image_;
};
