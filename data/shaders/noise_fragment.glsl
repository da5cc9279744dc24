// Terrain tile with detail noise, fragment stage: the tile texture brightened and
// darkened by four octaves of noise (red coarsest, alpha a fine grain). Each channel's
// bytes lie between 0 and its amplitude, so half the amplitude is subtracted. A program
// replaces the fixed fog, so the fog is applied here: the exponential-squared fog the sky
// sets, with FogDensity 0 while fog is off.
uniform sampler2D ColorTex; // unit 0
uniform sampler2D NoiseTex; // unit 1
uniform float FogDensity;   // 1/m

varying vec2 colorCoord;
varying vec2 noiseCoord;

void main()
{
    vec4 colour = texture2D(ColorTex, colorCoord) * gl_Color;
    vec4 n = texture2D(NoiseTex, noiseCoord);
    float detail = (n.r - 0.25) + (n.g - 0.125) + (n.b - 0.0625) + 0.5 * (n.a - 0.3125);
    float fog = FogDensity * gl_FogFragCoord;
    float clear = clamp(exp(-fog * fog), 0.0, 1.0);
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour.rgb * (1.0 + 0.5 * detail), clear), colour.a);
}
