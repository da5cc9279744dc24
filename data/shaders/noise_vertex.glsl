// Terrain tile with detail noise, vertex stage. The tile texture comes through texture
// matrix 0 (it may belong to an ancestor tile); the noise uses the tile's own 0..1
// coordinates, repeated a whole number of times across the tile (about every 512 m of
// its 2 x TileRadius metres), so that neighbouring tiles meet on the same noise.
uniform float TileRadius; // m, half the tile's north-south size

varying vec2 colorCoord;
varying vec2 noiseCoord;

void main()
{
    colorCoord = (gl_TextureMatrix[0] * gl_MultiTexCoord0).st;
    noiseCoord = gl_MultiTexCoord0.st * max(1.0, floor(2.0 * TileRadius / 512.0 + 0.5));
    gl_FrontColor = gl_Color;
    // m along the view axis, the distance the fixed pipeline fogs the rest of the scene by
    gl_FogFragCoord = abs((gl_ModelViewMatrix * gl_Vertex).z);
    gl_Position = ftransform();
}
