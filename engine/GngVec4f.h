// Four floats (r, g, b, a): colours of states, materials and lights.
#pragma once

struct GngVec4f
{
    float v[4] = {0, 0, 0, 0};

    constexpr GngVec4f() = default;
    constexpr GngVec4f(float r, float g, float b, float a) : v{r, g, b, a} {}

    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
    const float* data() const { return v; }
    float* data() { return v; }
    bool operator==(const GngVec4f& o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
    bool operator!=(const GngVec4f& o) const { return !(*this == o); }
};
