/*
 * Loads the forest's tree models, texture and configuration, and draws the tree tiles in view.
 * Models and billboards share one vertex and one texture coordinate array, and each tree type has
 * an index array into them. During a frame updateTinTile() requests tree data for near tiles and
 * adds visible tree tiles to drawList; draw() renders that list and empties it. The map from TIN
 * tile to tree tiles has its own lock, and readers of it work on a copy. The GL calls need a
 * current context.
 */
#include "terrain/GgForestGen.h"

#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkTimer.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageIO.h"
#include "engine/GngIndexRender.h"
#include "engine/GngNativeIO.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexture2D.h"
#include "engine/GngTextureEnv.h"
#include "engine/GngVertexArrayGroup.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTreeElevRequest.h"
#include "terrain/GgTreeTile.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Shared defaults, in metres where they are distances. An instance works with the copies made by
// copySettings() for the near, far, spread and impostor distances and the level count, so changing
// those here has no effect on it until the next copy.
double GgForestGen::treeScale = 2.0;
double GgForestGen::farDistance = 3000.0;
double GgForestGen::nearDistance = 50.0;
double GgForestGen::spreadDistance = 20.0;
double GgForestGen::impostorDistance = 750.0;
int32_t GgForestGen::numLevels = 5;
std::string GgForestGen::shaderDir = ".";
// Counters for the current frame, reset by the first draw() that sees a new frame number. drawRate
// is in trees per millisecond.
int32_t GgForestGen::modelsDrawn = 0;
int32_t GgForestGen::billboardsDrawn = 0;
int32_t GgForestGen::drawRate = 0;
int32_t GgForestGen::statisticsFrame = -1;

namespace {

// The ARB program entry points come from the context; each call is recorded like every
// other GL call and skipped when its entry point is missing.
template <class Function>
Function procedure(const char* name)
{
    return reinterpret_cast<Function>(GngGLProcs::get(name));
}

// Records the call if a recorder is set and tells the caller whether to issue it for real. Without
// a recorder the answer is true; with one, the recorder may hold the call back.
bool pass(const char* name, int64_t a0 = 0, int64_t a1 = 0, int64_t a2 = 0)
{
    GngGLRecorder* recorder = GngGLCalls::recorder();
    if (!recorder)
        return true;
    recorder->add(name, a0, a1, a2, 0);
    return recorder->forwards();
}

void genPrograms(GLsizei n, GLuint* ids)
{
    auto call = procedure<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB");
    if (pass("glGenProgramsARB", n) && call)
        call(n, ids);
}

void deletePrograms(GLsizei n, const GLuint* ids)
{
    auto call = procedure<PFNGLDELETEPROGRAMSARBPROC>("glDeleteProgramsARB");
    if (pass("glDeleteProgramsARB", n) && call)
        call(n, ids);
}

void bindProgram(GLenum target, GLuint id)
{
    auto call = procedure<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB");
    if (pass("glBindProgramARB", target, id) && call)
        call(target, id);
}

// True when the driver took the text; false with the position and message it gave.
bool programString(GLenum target, const std::string& text, GLint& errorPosition, std::string& message)
{
    auto call = procedure<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB");
    // A call that is recorded but not forwarded counts as accepted, since no driver is there to
    // judge the text.
    if (!pass("glProgramStringARB", target, GLsizei(text.size())))
        return true;
    if (!call) {
        errorPosition = -1;
        message = "no glProgramStringARB";
        return false;
    }
    // Empties errors left by earlier calls, so the check after the call sees only what this one
    // raised.
    while (glGetError() != GL_NO_ERROR) {
    }
    call(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
    // The ARB program extension reports a text it cannot load as GL_INVALID_OPERATION; the
    // position and message are only read in that case.
    if (glGetError() != GL_INVALID_OPERATION)
        return true;
    GngGLCalls::getIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    const char* text2 = reinterpret_cast<const char*>(GngGLCalls::getString(GL_PROGRAM_ERROR_STRING_ARB));
    message = text2 ? text2 : "";
    return false;
}

// Accepts both kinds of slash: "a/b/tree.x" gives "a/b", and a bare "tree.x" gives ".".
std::string directoryOf(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? "." : path.substr(0, cut);
}

} // namespace

ARBProgram::ARBProgram(uint32_t programTarget, const std::string& path) : target(programTarget)
{
    // The name has to exist before load(), which binds it.
    genPrograms(1, &id);
    loaded_ = load(path);
}

ARBProgram::~ARBProgram()
{
    if (id)
        deletePrograms(1, &id);
}

bool ARBProgram::readFile(const std::string& path, Buffer& buffer)
{
    FILE* file = Btk::fopenRegularFile(path);
    if (!file) {
        logPrintf(LOG_ERROR, "File: couldn't not open \"%s\"\n", path.c_str());
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0) {
        std::fclose(file);
        return false;
    }
    // One byte more than the file keeps the text zero-terminated; `length` leaves that byte out. A
    // file of 100 bytes gives a buffer of 101 and a length of 100.
    buffer.bytes.assign(size_t(size) + 1, '\0');
    buffer.length = std::fread(buffer.bytes.data(), 1, size_t(size), file);
    buffer.bytes[buffer.length] = '\0';
    std::fclose(file);
    // A short read counts as a failure, so a partly read program is not handed to the driver.
    return buffer.length == size_t(size);
}

bool ARBProgram::load(const std::string& path)
{
    logInfo() << "ARBProgram: Load program " << path;
    Buffer buffer;
    if (!readFile(path, buffer)) {
        logError() << "ARBProgram: failed to load program: " << path;
        return false;
    }
    // glProgramStringARB fills whichever program is bound to the target, so the binding has to
    // come first.
    bindProgram(target, id);
    GLint position = 0;
    std::string message;
    if (!programString(target, std::string(buffer.bytes.data(), buffer.length), position, message)) {
        logError() << "ARBProgram: error at " << position << ": " << message;
        return false;
    }
    return true;
}

void ARBProgram::bind() const
{
    bindProgram(target, id);
}

GgForestGen::GgForestGen(GgTerrain* owner)
    : terrain(owner), vertices(new GngVertexArray3f()), texCoords(new GngTexCoordArray2f()), state(new GngState())
{
    // White modulated with the texture leaves the texture's colours as they are.
    state->setColor(GngVec4f(1, 1, 1, 1));
    state->disable(GL_LIGHTING);
    state->disable(GL_FOG);
    state->enable(GL_BLEND);
    state->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    state->enable(GL_ALPHA_TEST);
    // Drops fragments whose alpha is 0.4 or less, so the clear parts of a tree picture do not
    // write depth and hide what is drawn later behind them.
    state->setAttribute(new GngAlphaFunc(GL_GREATER, 0.4f));
    state->setTextureModeOn(GL_TEXTURE_2D, 0);
    state->getTexUnit(0).environment = new GngTextureEnv(GL_MODULATE);
    copySettings();
}

GgForestGen::~GgForestGen()
{
    delete program;
    program = nullptr;
    forestDir.clear();
    state = nullptr;
    billboards.clear();
    models.clear();
    texCoords = nullptr;
    vertices = nullptr;
    classes.clear();
    drawList.clear();
}

// Called by the constructor and again by initFromDirectory(), so defaults changed between the two
// still take effect.
void GgForestGen::copySettings()
{
    near = nearDistance;
    far = farDistance;
    levels = numLevels;
    spread = spreadDistance;
    impostor = impostorDistance;
}

BtkRandom& GgForestGen::placementRandom()
{
    // One generator per thread needs no lock, and the fixed seed makes each thread's sequence
    // start the same way.
    thread_local BtkRandom random(12345u);
    return random;
}

bool GgForestGen::init(GngScene* scene)
{
    std::string dataDir = terrain ? terrain->dataDir : std::string(".");
    return initFromDirectory(scene, dataDir + "/forest/");
}

// The steps depend on each other: the configuration names the texture that loadTexture() reads,
// and useVertexProgram decides whether a program is loaded. A missing configuration, model or
// texture fails the whole set-up, but an unusable vertex program does not.
bool GgForestGen::initFromDirectory(GngScene* scene, const std::string& directory)
{
    forestDir = directory;
    useVertexProgram = GngGL::hasVertexProgram();
    copySettings();
    if (!readConfiguration(scene, forestDir + "/forest.cfg"))
        return false;
    if (!loadTexture(scene))
        return false;
    if (useVertexProgram)
        loadProgram();
    return true;
}

// Reads the file line by line and loads the models as their blocks are met. An unknown line is
// passed over. A block that the file ends without closing is dropped, and what was read before it
// is kept.
bool GgForestGen::readConfiguration(GngScene* scene, const std::string& path)
{
    BtkCfgFile cfg(path);
    if (!cfg.is_open()) {
        logError() << "Couldn't open forest config file " << path;
        return false;
    }
    // Used unless a texture_file line replaces it.
    texturePath = forestDir + "/trees.dds";
    char line[512];
    std::string value;
    while (cfg.getLine(line, sizeof line)) {
        if (BtkCfgFile::getString(line, "texture_file", value)) {
            // Paths in the file are relative to the forest directory.
            texturePath = forestDir + "/" + value;
        } else if (BtkCfgFile::getInt(line, "tile_rows", tileRows) || BtkCfgFile::getInt(line, "tile_cols", tileCols) ||
                   BtkCfgFile::getDouble(line, "spread_range", spreadRange)) {
        } else if (cfg.isBlock(line, "tree_type")) {
            // Stays -1 if the block has no id, which is how a type without one is recognised and
            // skipped.
            int id = -1;
            std::string model, billboard;
            bool closed = false;
            while (cfg.getLine(line, sizeof line)) {
                if (BtkCfgFile::isBlockEnd(line)) {
                    closed = true;
                    break;
                }
                if (!BtkCfgFile::getInt(line, "id", id) && !BtkCfgFile::getString(line, "model", model))
                    BtkCfgFile::getString(line, "bb_model", billboard);
            }
            if (!closed)
                break;
            if (id < 0) {
                logError() << "GgForestGen: Illegal tree type, no ID given!";
                continue;
            }
            std::string modelPath = forestDir + "/" + model;
            // The same id is used in both lists, so models[id] and billboards[id] are the near and
            // far forms of one tree type.
            if (!loadTreeModel(id, models, modelPath, scene)) {
                logError() << "GgForestGen: Failed to load tree model " << modelPath;
                return false;
            }
            std::string billboardPath = forestDir + "/" + billboard;
            if (!loadTreeModel(id, billboards, billboardPath, scene)) {
                logError() << "GgForestGen: Failed to load tree billboard model " << billboardPath;
                return false;
            }
        } else if (cfg.isBlock(line, "forest_class")) {
            ForestClass forestClass;
            bool closed = false;
            while (cfg.getLine(line, sizeof line)) {
                if (BtkCfgFile::isBlockEnd(line)) {
                    closed = true;
                    break;
                }
                std::vector<int> types;
                if (!BtkCfgFile::getInt(line, "code", forestClass.code) && !cfg.getIntArray(line, "tree_types", types))
                    cfg.getDoubleArray(line, "tree_prob", forestClass.treeProb);
                // Filled only from a line that held types, so the other lines of the block do not
                // wipe the list.
                if (!types.empty())
                    forestClass.treeTypes.assign(types.begin(), types.end());
            }
            if (!closed)
                break;
            classes.push_back(forestClass);
        }
    }
    return true;
}

// Appends one model's vertices to the shared arrays and its triangles to list[id]. The file must
// hold exactly one vertex array group, with as many texture coordinates in unit 0 as vertices, and
// exactly one index render made of plain triangles.
bool GgForestGen::loadTreeModel(int id, std::vector<BtkRefPtr<GngIndexArray16>>& list, const std::string& path,
                                GngScene* scene)
{
    GngNativeIO io;
    BtkRefPtr<GngGroup> graph = io.read(scene, path, directoryOf(path), nullptr);
    if (!graph) {
        logError() << "GgTreeRender: Couldn't open tree model file: " << path;
        return false;
    }
    GngNodeList groups;
    graph->findByType(GngTypeId::VertexArrayGroup, groups);
    if (groups.size() != 1) {
        logError() << "GgForestGen: Invalid tree model file: " << path << " (#vertex arrays = " << groups.size()
                   << ")";
        return false;
    }
    auto* group = static_cast<GngVertexArrayGroup*>(groups[0].get());
    GngTexCoordArray* unit0 = group->texCoords.empty() ? nullptr : group->texCoords[0].get();
    if (!group->vertices || !unit0 || group->vertices->size() != unit0->size()) {
        logError() << "GgForestGen: illegal vertex data!";
        return false;
    }
    // The position of this model's first vertex in the shared array; it has to be taken before
    // anything is appended.
    size_t base = vertices->size();
    // Indices are 16 bits wide, so the highest vertex they reach is 65535. With 65000 vertices
    // present, a model of 536 still fits and one of 537 is refused. Models and billboards count
    // together.
    if (base + group->vertices->size() > 65536) {
        logError() << "GgForestGen: Invalid tree model file: " << path << " (more than 65536 vertices in the forest)";
        return false;
    }
    for (size_t i = 0; i < group->vertices->size(); ++i) {
        vertices->append(group->vertices->get(i));
        texCoords->append(unit0->get(i));
    }
    GngNodeList renders;
    graph->findByType(GngTypeId::IndexRender, renders);
    if (renders.size() != 1) {
        logError() << "GgForestGen: Invalid tree model file: " << path << " (#index arrays = " << renders.size()
                   << ")";
        return false;
    }
    if (id < 0)
        return false;
    // Fills gaps with empty arrays so that the id is the position: id 3 in a list of one entry
    // adds three. An id given twice adds its triangles to the same entry.
    while (list.size() <= size_t(id))
        list.push_back(new GngIndexArray16(GL_TRIANGLES, 0));
    GngIndexArray16& entry = *list[size_t(id)];
    entry.mode = GL_TRIANGLES;
    for (const BtkRefPtr<GngIndexArray>& indices : static_cast<GngIndexRender*>(renders[0].get())->indexArrays) {
        if (indices->mode != GL_TRIANGLES) {
            char mode[16];
            std::snprintf(mode, sizeof mode, "%x", indices->mode);
            logError() << "GgForestGen: Invalid tree model file: " << path << " (mesh type = 0x" << mode << ")";
            return false;
        }
        // The file counts from its own first vertex, so index 5 of a model that starts at 300
        // becomes 305.
        for (size_t i = 0; i < indices->size(); ++i)
            entry.append(int(base) + indices->get(i));
    }
    return true;
}

bool GgForestGen::loadTexture(GngScene* scene)
{
    BtkRefPtr<GngImageIO> source = GngImageIO::create(texturePath);
    if (!source) {
        logError() << "GgForestGen: Create image loader failed!";
        return false;
    }
    // Decoded only to find an unreadable picture during set-up; the pixels are dropped when the
    // function returns.
    BtkRefPtr<GngImage> image = new GngImage();
    if (!source->load(*image)) {
        logError() << "couldn't open forest texture!";
        return false;
    }
    // The picture was readable; the texture reads it again when it is first applied.
    texture_ = new GngTexture2D(scene ? scene->textureManager() : nullptr, 0);
    texture_->imagePath = texturePath;
    texture_->setMinFilter(GL_LINEAR_MIPMAP_LINEAR);
    state->setTexture(texture_.get(), 0);
    return true;
}

void GgForestGen::loadProgram()
{
    program = new ARBProgram(GL_VERTEX_PROGRAM_ARB, shaderDir + "/vertexProgramInstancing.vp");
    if (program->loaded())
        return;
    // Binding a program the driver refused would draw nothing: go without it.
    logWarning() << "GgForestGen: tree vertex program unusable, trees are drawn without it";
    delete program;
    program = nullptr;
    // Cleared along with the pointer so that draw() does not turn on vertex program mode with
    // nothing bound.
    useVertexProgram = false;
}

// Returns a copy, so the caller can walk the list without the lock. Its references keep the tiles
// alive even if releaseTreeTiles() runs meanwhile.
GgForestGen::TreeTileList GgForestGen::treeTilesOf(const GgTinTile* tinTile)
{
    BtkScopedLock guard(treeTilesLock_);
    auto found = treeTiles_.find(tinTile);
    return found == treeTiles_.end() ? TreeTileList() : found->second;
}

void GgForestGen::setTreeTiles(const GgTinTile* tinTile, TreeTileList tiles)
{
    BtkScopedLock guard(treeTilesLock_);
    // Replaces the list the tile had, if any.
    treeTiles_[tinTile] = std::move(tiles);
}

void GgForestGen::releaseTreeTiles(const GgTinTile* tinTile)
{
    // Declared outside the locked block: the tiles are swapped into it and let go after the lock
    // is released, so their destruction does not hold up other threads.
    TreeTileList released;
    {
        BtkScopedLock guard(treeTilesLock_);
        auto found = treeTiles_.find(tinTile);
        if (found == treeTiles_.end())
            return;
        released.swap(found->second);
        treeTiles_.erase(found);
    }
}

void GgForestGen::addVisibleTreeTiles(GgTinTile* tinTile, GngCamera* camera, const GngMatrix& modelview)
{
    for (const BtkRefPtr<GgTreeTile>& tile : treeTilesOf(tinTile))
        if (tinTile->visibility == GgTile::Inside || tile->isVisible(camera, modelview) != 0)
            drawList.push_back(tile);
}

// Moves treeState from 0 to 1 when it posts the request, so a tile asks only once. Its trees are
// drawn in states 2 and 3.
void GgForestGen::updateTinTile(GgTinTile* tinTile, GngCamera* camera, const GngMatrix& modelview)
{
    // Distance to the tile's bounding sphere, 0 when the eye is inside it.
    double distance = std::max(0.0, (GgTerrain::eyePoint - tinTile->centre).length() - tinTile->radius); // m
    // Asks a tenth beyond the drawing distance, to give the data time to arrive. With far at 3000,
    // a tile with its centre 5000 m away and a radius of 1800 m is at 3200: it is requested (below
    // 3300) but not drawn yet. Without a reader the state stays 0 and the next call tries again.
    if (tinTile->treeState == 0 && distance < 1.1 * far) {
        if (GgDataReader* reader = tinTile->terrain()->dataReader()) {
            tinTile->treeState = 1;
            reader->postTreeRequest(tinTile);
        }
    }
    if ((tinTile->treeState == 2 || tinTile->treeState == 3) && distance < far) {
        tinTile->treeLastUse = int32_t(tinTile->lastUse);
        addVisibleTreeTiles(tinTile, camera, modelview);
    }
}

// The kind decides the cast, so it must match the request's real class. False means the request is
// not a forest one and was left untouched.
bool GgForestGen::applyRequest(GgDataRequest* request)
{
    if (request->kind == GgDataRequest::TreeMap) {
        static_cast<GgTreeDataRequest*>(request)->apply();
        return true;
    }
    if (request->kind == GgDataRequest::TreeElevation) {
        static_cast<GgTreeElevRequest*>(request)->apply();
        return true;
    }
    return false;
}

void GgForestGen::draw(GngCamera* camera, const GngMatrix& modelview)
{
    GngStateManager* manager = GngStateManager::current();
    if (!manager) {
        // Emptied even when nothing can be drawn, or the list would grow from frame to frame.
        drawList.clear();
        return;
    }
    manager->pushState();
    manager->apply(*state);
    manager->pushArrays();
    // Set once for all tiles, because every tree type indexes the same arrays. It follows
    // pushArrays(), so popArrays() brings back the caller's arrays.
    manager->setVertexArray(vertices.get());
    GngTexCoordArrayList unit0{texCoords};
    manager->setTexCoordArrays(unit0);

    // Without a terrain the frame equals statisticsFrame, so the counters are not reset and run
    // on.
    int32_t frame = terrain ? int32_t(terrain->frameNumber) : statisticsFrame;
    if (frame != statisticsFrame) {
        modelsDrawn = 0;
        billboardsDrawn = 0;
        statisticsFrame = frame;
    }
    if (useVertexProgram && program) {
        GngGLCalls::enable(GL_VERTEX_PROGRAM_ARB);
        program->bind();
    }
    double t0 = Btk::currentTimeMs();
    const BtkVec3d& eye = GgTerrain::eyePoint;
    double eyeLength = eye.length();
    // The angle from the polar axis turned into a latitude from the earth's centre: an eye on the
    // z axis gives 90 - 0 = 90 degrees, one in the equator plane 90 - 90 = 0. An eye at the origin
    // would divide by zero and gets 0 instead.
    double eyeLat = eyeLength > 0 ? 90.0 - std::acos(eye.z / eyeLength) * 180.0 / M_PI : 0.0;
    double eyeLon = std::atan2(eye.y, eye.x) * 180.0 / M_PI;
    // The counters may already hold trees from an earlier draw in this frame; subtracting them
    // leaves this call's share.
    int32_t before = modelsDrawn + billboardsDrawn;
    for (const BtkRefPtr<GgTreeTile>& tile : drawList)
        tile->render(camera, modelview, eyeLat, eyeLon);
    drawList.clear();
    double elapsed = Btk::currentTimeMs() - t0;
    // 1200 trees in 4 ms give 300. When the timer shows no time passed the rate is 0, which avoids
    // a division by zero.
    drawRate = elapsed > 0 ? int32_t((modelsDrawn + billboardsDrawn - before) / elapsed) : 0;

    if (useVertexProgram && program)
        GngGLCalls::disable(GL_VERTEX_PROGRAM_ARB);
    // While an element buffer is bound, GL takes index pointers as offsets into it; unbinding lets
    // later code draw from plain memory.
    GngGLCalls::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Undone in the reverse order of the pushes above.
    manager->popArrays();
    manager->popState();
}
