// vt_model_gen: writes a GNG2 model file from a model description, the text format below
// (the configuration syntax of all data files: "key = value" lines, "#" comments,
// bracketed number lists that may run over several lines, named blocks in braces).
//
//   vt_model_gen windsock.txt windsock.gng
//
// Axes are those of the model: tile models stand in the local north-east-down frame
// (x north, y east, z down, so "up" is -z); lengths are metres, angles degrees.
//
// The file holds an optional "name = <root name>" (default: the file's stem), then
// blocks; a block's name is one word, or any text in double quotes. Blocks named in the
// first column may appear at the top level or inside the
// node blocks group, transform, control and level; a block's keys come before its blocks.
//
//   state <name> { ... }          render state, defined before the geometry that uses it
//     diffuse = [ r g b (a) ]     material colour of both faces; ambient follows it
//     ambient, specular, emission = [ r g b (a) ]
//     shininess = <0..128>
//     colour = [ r g b (a) ]      current colour (for unlit states)
//     texture = <file.png>        unit 0, repeating, mipmapped; found in the scenery's
//                                 models/textures folder when loaded
//     lighting, cull, blend = 0|1 switch the mode on (1) or off (0); unset: inherited.
//                                 blend also sets source alpha, one minus source alpha
//     alpha_test = <reference>    alpha test on, passing above the reference
//     depth_write = 0|1
//   group <name> { ... }          plain group of its blocks
//   transform <name> { ... }      translate = [ x y z ], rotate = [ ax ay az degrees ],
//                                 scale = <uniform factor>; applied as T x R x S
//   control <name> { ... }        linear control: type = rotation|translation,
//                                 pivot = [ x y z ], axis = [ x y z ] (used as given),
//                                 range = [ start end ] (radians or axis lengths); its
//                                 owner drives it by name (e.g. "wind_dir", "aileron")
//   lod <name> { level <name> { min = <metric> ... } ... }
//                                 level-of-detail group; each level a group drawn from
//                                 its minimum metric (model units per pixel) up
//   box <name> { ... }            state = <name>, centre = [ x y z ], size = [ dx dy dz ],
//                                 tex_scale = <repeats per metre>
//   cylinder <name> { ... }       state, from = [ x y z ], to = [ x y z ], radius = <m>,
//                                 radius_to = <m> (default radius; 0 makes a cone),
//                                 segments = <3..256>, caps = 0|1, tex_scale
//   loft <name> { ... }           a cross-section swept through stations along an axis:
//                                 axis = x|y|z; profile = [ u0 v0 u1 v1 ... ] with u, v
//                                 the next two axes in turn (y z for x, z x for y, x y
//                                 for z), counter-clockwise for outward faces;
//                                 section = [ station centre_u centre_v scale_u scale_v ]
//                                 once per station; closed = 0|1 (default 1) joins the
//                                 profile's ends; caps = 0|1 closes the end sections
//
// A short example, a post with a sign that turns:
//
//   state paint {
//     diffuse = [ 0.9 0.9 0.9 ]
//   }
//   cylinder post {
//     state = paint
//     from = [ 0 0 0 ]
//     to = [ 0 0 -2 ]
//     radius = 0.05
//   }
//   control sign_dir {
//     type = rotation
//     pivot = [ 0 0 -2 ]
//     axis = [ 0 0 1 ]
//     range = [ 0 6.2832 ]
//     box sign {
//       state = paint
//       centre = [ 0.3 0 -2 ]
//       size = [ 0.6 0.02 0.3 ]
//     }
//   }
//
// Every box, cylinder and loft becomes a vertex-array group with one index render that
// draws its triangles under its state; states and textures used twice are stored once.
#include "ModelDescription.h"

#include "engine/GngNativeIO.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vt_model_gen <description.txt> <model.gng>\n");
        return 2;
    }
    ModelDescription description;
    if (!description.read(argv[1])) {
        std::fprintf(stderr, "vt_model_gen: %s\n", description.error().c_str());
        return 1;
    }
    GngNativeIO writer;
    if (!writer.write(description.root(), argv[2])) {
        std::fprintf(stderr, "vt_model_gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
