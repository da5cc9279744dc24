// Terrain tile with detail noise, vertex stage. The tile texture comes through texture
// matrix 0 (it may belong to an ancestor tile); the noise uses the tile's own 0..1
// coordinates, repeated every 512 m of the tile's 2 x TileRadius metres.
uniform float TileRadius; // m, half the tile's north-south size

varying vec2 colorCoord;
varying vec2 noiseCoord;

void main()
{
    colorCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).st;
    noiseCoord = gl_MultiTexCoord0.st * (2.0 * TileRadius / 512.0);
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
