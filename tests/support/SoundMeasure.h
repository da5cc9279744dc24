// Measures rendered output: the main frequency from the rising zero crossings (linearly
// interpolated) and the RMS level.
#pragma once

#include <cmath>
#include <vector>

// Both functions reduce a whole buffer to one number: the frequency in Hz is the count of full
// periods between the first and last crossing over the time they span.
inline double mainFrequency(const std::vector<float>& samples, int rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            // From -0.25 to 0.75 the crossing lies 0.25 of a step past sample i - 1.
            const double at = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

inline double rmsLevel(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float value : samples)
        sum += static_cast<double>(value) * value;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}
