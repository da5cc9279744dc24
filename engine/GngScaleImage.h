// Resamples an image to a given width and height: nearest pixel, box average (shrinking)
// or a separable filter with one of six kernels. The texture upload uses the box method to
// bring pictures to a size the hardware accepts.
#pragma once

#include "engine/GngImageTransform.h"

class GngImage;

class GngScaleImage : public GngImageTransform
{
public:
    enum Method {
        SCALE_NEAREST = 0,
        SCALE_BOX = 1, // nearest when enlarging in either direction
        SCALE_HERMITE = 2,
        SCALE_TRIANGLE = 3,
        SCALE_BELL = 4,
        SCALE_BSPLINE = 5,
        SCALE_LANCZOS3 = 6,
        SCALE_MITCHELL = 7,
    };
    using Filter = double (*)(double);

    GngScaleImage(int targetWidth, int targetHeight, int method);

    // Sets filter and support of the method; an unknown method is stored (and makes apply
    // fail) with filter and support left as they were.
    void setMethod(int method);
    int getMethod() const { return method_; }
    Filter getFilter() const { return filter_; }
    double getSupport() const { return support_; }

    bool apply(const GngImage& source, GngImage& destination) override;

private:
    void nearest(const GngImage& source, GngImage& destination, double sx, double sy) const;
    void box(const GngImage& source, GngImage& destination, double sx, double sy) const;
    bool filtered(const GngImage& source, GngImage& destination) const;

    int targetWidth_;
    int targetHeight_;
    double support_ = 0.0; // half width of the kernel (source pixels)
    int method_ = SCALE_NEAREST;
    Filter filter_ = nullptr;
};
