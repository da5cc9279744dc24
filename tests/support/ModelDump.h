// A text picture of a scene tree for tests that compare two trees: one line per node with
// its class, name and fields, shared objects (nodes, states, attributes, textures,
// arrays) numbered in first-seen order so that equal text means equal sharing.
#pragma once

#include "engine/GngGroup.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLinearControl.h"
#include "engine/GngObjectIO.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngState.h"
#include "engine/GngTexture2D.h"
#include "engine/GngTransform.h"
#include "engine/GngTranslateAnim.h"
#include "engine/GngVertexArrayGroup.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

// Walks a scene tree depth first and writes it into one string stream, so that two trees can be
// compared as plain strings. A call to dump builds a fresh instance, which starts the numbering
// again at 1 and lets equal trees give equal text wherever their objects lie in memory. From there
// node writes its own line, then its state, arrays and levels, and last its children, one indent
// deeper. The helpers share the stream and the address map, so the order of the calls decides
// which number an object gets. The root must not be null, and the tree must stay alive and
// unchanged during the walk.
class ModelDump
{
public:
    static std::string dump(GngNode* root)
    {
        ModelDump d;
        d.node(root, 0);
        return d.out_.str();
    }

    // "#n" for an object seen before, "n:" the first time (then true).
    bool label(const void* object, std::string& text)
    {
        auto found = ids_.find(object);
        if (found != ids_.end()) {
            text = "#" + std::to_string(found->second);
            return false;
        }
        // The size is read before the insertion below makes the map grow, so the first object gets
        // 1 and the next 2.
        int id = int(ids_.size()) + 1;
        ids_[object] = id;
        text = std::to_string(id) + ":";
        return true;
    }
    // The object's own record as hex: its values, whatever its class.
    static std::string record(GngObject* object)
    {
        GngObjectIO io;
        object->write(io);
        std::string hex;
        // Two hex digits and the terminating zero; the byte 10 gives "0a", so a record always has
        // two characters per byte.
        char two[3];
        for (uint8_t b : io.bytes()) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        return hex;
    }
    // Indents by two spaces per level (depth 2 gives four) and returns the stream, so that the
    // caller can finish the line.
    std::ostream& line(int depth) { return out_ << std::string(size_t(2 * depth), ' '); }
    void object(GngObject* object, int depth, const char* role)
    {
        std::string text;
        // A null object gets a line but no number, so an empty slot shows in the text without
        // shifting later numbers.
        if (!object) {
            line(depth) << role << " none\n";
            return;
        }
        bool first = label(object, text);
        // The stream keeps its number base between writes; without std::dec, later counts and
        // indices would come out in hex.
        line(depth) << role << " " << text << " " << std::hex << object->type() << std::dec;
        if (first)
            out_ << " " << record(object);
        out_ << "\n";
    }

private:
    void node(GngNode* n, int depth)
    {
        std::string text;
        bool first = label(n, text);
        line(depth) << text << " " << std::hex << n->type() << std::dec << " '" << n->name() << "' push "
                    << n->pushState;
        // A node met again ends here, with its label, type, name and push flag. Its children are
        // not walked twice, and a loop in the tree would end too.
        if (!first) {
            out_ << "\n";
            return;
        }
        fields(n);
        out_ << "\n";
        state(n->state(), depth + 1);
        // The class checks are independent, not an else chain, so a node that matches several
        // classes adds the lines of each.
        if (auto* arrays = dynamic_cast<GngVertexArrayGroup*>(n)) {
            object(arrays->vertices.get(), depth + 1, "vertices");
            object(arrays->normals.get(), depth + 1, "normals");
            object(arrays->colours.get(), depth + 1, "colours");
            for (const auto& coords : arrays->texCoords)
                object(coords.get(), depth + 1, "texcoords");
        }
        if (auto* render = dynamic_cast<GngIndexRender*>(n))
            for (const auto& indices : render->indexArrays)
                object(indices.get(), depth + 1, "indices");
        if (auto* lod = dynamic_cast<GngLODGroup*>(n))
            for (const GngLODEntry& entry : lod->entries()) {
                // Finds the entry's position among the group's children, which compares between
                // trees where an address would not. If no child matches, the index stops at the
                // child count: with two children it reads "child 2".
                size_t index = 0;
                while (index < lod->childCount() && lod->child(index) != entry.child.get())
                    ++index;
                line(depth + 1) << "level " << entry.minimum << " child " << index << "\n";
            }
        if (auto* group = dynamic_cast<GngGroup*>(n))
            for (const BtkRefPtr<GngNode>& child : group->children())
                node(child.get(), depth + 1);
    }

    // Appends to the line node has begun. Fractions come out with the stream's default six
    // significant digits, so 0.70710678 reads 0.707107.
    void fields(GngNode* n)
    {
        if (auto* group = dynamic_cast<GngGroup*>(n))
            out_ << " dl " << group->useDisplayList;
        if (auto* render = dynamic_cast<GngRenderNode*>(n))
            out_ << " transparent " << render->transparent;
        if (auto* t = dynamic_cast<GngTransform*>(n)) {
            out_ << " kind " << t->matrix.kind << " m";
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    out_ << " " << t->matrix.at(r, c);
        }
        if (auto* a = dynamic_cast<GngAnimationNode*>(n))
            out_ << " reverse " << a->reverse << " range " << a->startTime() << ".." << a->endTime() << " t "
                 << a->time();
        if (auto* lc = dynamic_cast<GngLinearControl*>(n))
            out_ << " control " << lc->controlType << " pivot " << lc->pivot[0] << "," << lc->pivot[1] << ","
                 << lc->pivot[2] << " axis " << lc->axis[0] << "," << lc->axis[1] << "," << lc->axis[2];
        if (auto* q = dynamic_cast<GngQuaternionAnim*>(n)) {
            out_ << " offset " << q->offset[0] << "," << q->offset[1] << "," << q->offset[2] << " keys";
            // The loop runs over the key times, so there must be a rotation for each of them.
            for (size_t k = 0; k < q->keyTimes.size(); ++k)
                out_ << " " << q->keyTimes[k] << "=" << q->keyRotations[k][0] << "," << q->keyRotations[k][1] << ","
                     << q->keyRotations[k][2] << "," << q->keyRotations[k][3];
        }
        if (auto* p = dynamic_cast<GngTranslateAnim*>(n)) {
            out_ << " offset " << p->offset[0] << "," << p->offset[1] << "," << p->offset[2] << " keys";
            for (size_t k = 0; k < p->keyTimes.size(); ++k)
                out_ << " " << p->keyTimes[k] << "=" << p->keyPositions[k][0] << "," << p->keyPositions[k][1] << ","
                     << p->keyPositions[k][2];
        }
    }

    void state(GngState* s, int depth)
    {
        // Unlike object, a missing state writes no line at all.
        if (!s)
            return;
        std::string text;
        bool first = label(s, text);
        line(depth) << "state " << text;
        if (!first) {
            out_ << "\n";
            return;
        }
        modes(s->enables, s->disables);
        out_ << " reflection " << s->reflectionPercentage << "/" << s->reflectionUnit << "\n";
        for (const auto& entry : s->attributes)
            object(entry.second.get(), depth + 1, "attribute");
        for (size_t u = 0; u < s->units.size(); ++u) {
            const GngTexUnit& unit = s->units[u];
            line(depth + 1) << "unit " << u;
            modes(unit.enables, unit.disables);
            out_ << "\n";
            // A 2D texture is described by its file name, wrap and filter instead of its record. A
            // null texture fails the cast as well and goes to object, which writes "texture none".
            if (auto* t2 = dynamic_cast<GngTexture2D*>(unit.texture.get())) {
                std::string tex;
                bool firstTexture = label(t2, tex);
                line(depth + 2) << "texture " << tex;
                if (firstTexture)
                    out_ << " " << t2->fileName() << " wrap " << t2->wrapS << "," << t2->wrapT << " filter "
                         << t2->magFilter << "," << t2->minFilter;
                out_ << "\n";
            } else {
                object(unit.texture.get(), depth + 2, "texture");
            }
            object(unit.environment.get(), depth + 2, "environment");
            object(unit.generation.get(), depth + 2, "generation");
        }
    }

    // The sets iterate in ascending order, so the order in which modes were switched does not
    // affect the text. With 0xb50 in on and 0xbe2 in off it appends " on b50 off be2"; an empty
    // set leaves just its word.
    void modes(const std::set<uint32_t>& on, const std::set<uint32_t>& off)
    {
        out_ << " on";
        for (uint32_t m : on)
            out_ << " " << std::hex << m << std::dec;
        out_ << " off";
        for (uint32_t m : off)
            out_ << " " << std::hex << m << std::dec;
    }

    std::ostringstream out_;
    // One number sequence for nodes, states, attributes, textures and arrays, keyed by address.
    std::map<const void*, int> ids_;
};
