// Reader of a model description (the text format of vt_model_gen, whose source shows the
// whole grammar): states by name, then a tree of groups, transforms, linear controls and
// level-of-detail groups whose leaves are boxes, cylinders and lofts. The result is the
// scene tree that the GNG2 writer stores. Example:
//
//   name = shed
//   state wood {
//     diffuse = [ 0.55 0.4 0.25 1 ]
//     texture = planks.png
//   }
//   transform body {
//     translate = [ 0 0 -1.5 ]
//     box walls {
//       state = wood
//       size = [ 4 3 3 ]
//     }
//   }
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngGroup.h"
#include "engine/GngState.h"
#include "engine/GngTextureManager.h"

#include <map>
#include <string>
#include <vector>

class BtkCfgFile;

class ModelDescription
{
public:
    ModelDescription() = default;
    ModelDescription(const ModelDescription&) = delete;
    ModelDescription& operator=(const ModelDescription&) = delete;

    // Reads the file; false with error() set to "file:line: what went wrong".
    bool read(const std::string& path);
    GngGroup* root() const { return root_.get(); }
    const std::string& error() const { return error_; }

    // One "key = value" line of a block: numbers (one or a bracketed list) or a word.
    struct Property
    {
        std::vector<double> numbers;
        std::string text;
        std::string location;
    };
    using Properties = std::multimap<std::string, Property>;

private:
    bool readBlock(BtkCfgFile& cfg, const std::string& kind, const std::string& name, GngGroup* parent);
    bool readProperty(BtkCfgFile& cfg, char* line, const std::string& key, Properties& out);
    bool makeState(const std::string& name, const Properties& props);
    bool makeGeometry(const std::string& kind, const std::string& name, const Properties& props,
                      GngGroup* parent);
    BtkRefPtr<GngGroup> makeGroup(const std::string& kind, const std::string& name, const Properties& props);
    bool fail(const std::string& where, const std::string& what);

    // Checks the keys of a block against those its kind allows.
    bool checkKeys(const std::string& kind, const Properties& props, const std::vector<std::string>& allowed);
    bool numbers(const Properties& props, const std::string& key, size_t count, std::vector<double>& out,
                 const std::vector<double>& fallback);
    bool number(const Properties& props, const std::string& key, double& out, double fallback);

    std::map<std::string, BtkRefPtr<GngState>> states_;
    GngTextureManager textures_;
    BtkRefPtr<GngGroup> root_;
    std::string error_;
    std::string location_;
};
