// The options the clouds follow, taken from the options record once the flight screen has
// read it, and the sample count of the window's surface.
#pragma once

#include "navdata/VntOptions.h"

struct VntCloudSettings
{
    double detail = 1.0;                           // factor on every box's particle count
    double impostorDistance = 500.0;               // m beyond the bound: impostors
    double impostorTolerance = 0.9659258262890683; // cosine of the turn that keeps an impostor
    int impostorResolution = 128;                  // pixels, largest impostor texture
    double clippingDistance = 30000.0;             // m: farther clouds fade out and vanish
    bool useFbo = true;                            // impostors in frame-buffer objects, else copied
    bool useFog = true;
    int surfaceSamples = 0; // of the window; clouds switch multisampling off while drawn

    static VntCloudSettings fromOptions(const VntOptions& options, int samples)
    {
        VntCloudSettings s;
        s.detail = options.cloud_detail;
        s.impostorDistance = options.cloud_impostor_dist;
        s.impostorTolerance = options.cloud_impostor_tol;
        s.impostorResolution = options.cloud_impostor_res;
        s.clippingDistance = options.cloud_clipping_dist;
        s.useFbo = options.use_fbo;
        s.useFog = options.use_fog;
        s.surfaceSamples = samples;
        return s;
    }
};
