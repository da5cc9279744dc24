/*
 * Supplies the defaults for image operations: apply() reports failure, and applyInPlace() computes
 * into a separate image before replacing the original.
 */
#include "engine/GngImageTransform.h"

#include "engine/GngImage.h"

GngImageTransform::~GngImageTransform() = default;

bool GngImageTransform::apply(const GngImage&, GngImage&)
{
    return false;
}

bool GngImageTransform::applyInPlace(GngImage& image)
{
    GngImage result;
    if (!apply(image, result))
        return false;
    image.take(result);
    return true;
}
