// An operation that computes one image from another; applyInPlace replaces an image by its
// transformed copy without copying the pixel block (GngImage::take).
#pragma once

class GngImage;

class GngImageTransform
{
public:
    GngImageTransform() = default;
    virtual ~GngImageTransform();

    // Computes the destination from the source; the base class does nothing.
    virtual bool apply(const GngImage& source, GngImage& destination);
    // On success the image takes the result; on failure it is unchanged.
    virtual bool applyInPlace(GngImage& image);
};
