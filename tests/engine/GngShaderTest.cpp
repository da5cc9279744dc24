// GLSL shaders and programs on a real context (Mesa under Xvfb): linking on first apply,
// the cache's re-apply after a relink, uniforms that reach the pixels, and compile and link
// errors reported as failures. Program records round-trip without GL.
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngObjectIO.h"
#include "engine/GngProgram.h"
#include "engine/GngStateManager.h"
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

namespace {

// With scale at 1 the quad's corners pass straight through as clip coordinates, without any
// matrix. The two shaders together use a float, an int and a vec3 uniform, so each goes out
// through a different glUniform call that the tests can count.
const char* vertexSource = "uniform float scale;\n"
                           "void main() { gl_Position = vec4(gl_Vertex.xy * scale, 0.0, 1.0); }\n";
const char* fragmentSource = "uniform int mode;\n"
                             "uniform vec3 tint;\n"
                             "void main() { gl_FragColor = vec4(tint * float(mode), 1.0); }\n";

// Gives each test its own GL context and a state manager made current on it. The context is
// declared before the manager, so it is built first and destroyed last.
class ShaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test draws without a context.
        // Extensions are loaded after this check because their entry points need a current
        // context.
        ASSERT_TRUE(context.valid());
        GngGL::initExtensions();
        state.makeCurrent();
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the program is unbound while the context still
        // exists and the manager is no longer current when it goes away.
        GngGLCalls::useProgramObject(0);
        GngStateManager::makeCurrent(nullptr);
    }

    // Returns a program whose shaders have their sources but which is not linked yet; the first
    // apply does that. The local shader references end on return, so from then on the program has
    // to keep the shaders alive. With the default fragment source the colour is tint * 1, which
    // reads back as about (255, 128, 0).
    BtkRefPtr<GngProgram> tintProgram(const char* fragment = fragmentSource)
    {
        BtkRefPtr<GngProgram> program = new GngProgram();
        BtkRefPtr<GngShader> vertex = new GngShader();
        BtkRefPtr<GngShader> pixel = new GngShader();
        vertex->setSource(vertexSource, GL_VERTEX_SHADER_ARB);
        pixel->setSource(fragment, GL_FRAGMENT_SHADER_ARB);
        program->addShader(vertex.get());
        program->addShader(pixel.get());
        program->uniform("scale").setFloats({1.0f});
        program->uniform("mode").setInts({1});
        program->uniform("tint").setFloats({1.0f, 0.5f, 0.0f});
        return program;
    }

    // Corners at -1 and 1 cover the whole viewport both through the vertex shader above and
    // through the fixed pipeline with identity matrices, so any pixel can be sampled. Clearing to
    // black first makes a draw that failed visible.
    void drawFullScreenQuad()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }

    GlTestContext context;
    GngStateManager state;
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The word must not be empty, as that would match at every position.
size_t occurrences(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(ShaderTest, ProgramLinksOnFirstApplyAndIsNotSentAgainWhileHeld)
{
    BtkRefPtr<GngProgram> program = tintProgram();
    GngState drawState;
    drawState.setAttribute(program.get());
    // Passing true lets the recorded calls reach GL as well, which the pixel checks below depend
    // on.
    GngGLRecorder recorder(true);
    recorder.start();
    state.apply(drawState);
    EXPECT_EQ(recorder.count("glLinkProgramARB"), 1);
    EXPECT_EQ(recorder.count("glUseProgramObjectARB"), 1);
    EXPECT_EQ(recorder.count("glUniform1fARB"), 1);
    EXPECT_EQ(recorder.count("glUniform1iARB"), 1);
    EXPECT_EQ(recorder.count("glUniform3fARB"), 1);
    EXPECT_FALSE(program->needsApply());

    drawFullScreenQuad();
    auto rgba = context.pixel(context.width() / 2, context.height() / 2);
    EXPECT_EQ(rgba[0], 255);
    // 0.5 * 255 is 127.5, which a driver may round either way.
    EXPECT_NEAR(rgba[1], 128, 1);
    EXPECT_EQ(rgba[2], 0);

    // Applying the same state again must cost no recorded GL call, since the program is still the
    // one held by the cache.
    recorder.clear();
    state.apply(drawState);
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();

    // A relink makes the program answer needsApply once, so the cache sends it again.
    ASSERT_TRUE(program->link());
    EXPECT_TRUE(program->needsApply());
    recorder.clear();
    state.apply(drawState);
    EXPECT_EQ(recorder.count("glUseProgramObjectARB"), 1);
    EXPECT_FALSE(program->needsApply());
    recorder.clear();
    state.apply(drawState);
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
}

TEST_F(ShaderTest, ChangedUniformReachesThePixels)
{
    BtkRefPtr<GngProgram> program = tintProgram();
    // Calls the program directly rather than through the state manager, so the cache can't hold
    // back the second apply. The first one links and draws nothing; the second has to pick up the
    // changed tint.
    program->apply();
    program->uniform("tint").setFloats({0.0f, 0.0f, 1.0f});
    program->apply();
    drawFullScreenQuad();
    auto rgba = context.pixel(1, 1);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
}

TEST_F(ShaderTest, UniformOfUnsupportedSizeLogsTheError)
{
    BtkRefPtr<GngProgram> program = tintProgram();
    // Links with valid values first, so that the capture below holds just the messages of the
    // second apply.
    program->apply();
    program->uniform("tint").setFloats({1, 2, 3, 4, 5});
    testing::internal::CaptureStderr();
    program->apply();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("GngUniform: Unsupported Uniform variable: type = FLOAT, dim = 5, name = tint"),
              std::string::npos)
        << log;
    // The changed mark is cleared even though five floats can't be sent, so the bad value is not
    // left pending.
    EXPECT_FALSE(program->uniform("tint").changed);
}

TEST_F(ShaderTest, CompileErrorIsAFailureAndTheProgramIsNotApplied)
{
    BtkRefPtr<GngShader> broken = new GngShader();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(broken->setSource("void main() { this is not glsl; }\n", GL_FRAGMENT_SHADER_ARB));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[error]: GngShader(GL_FRAGMENT_SHADER_ARB): compile failed"), std::string::npos) << log;
    EXPECT_EQ(broken->object(), 0u);

    BtkRefPtr<GngProgram> program = tintProgram("void main() { this is not glsl; }\n");
    // Recording starts after the shaders were given their sources, so the counts below cover apply
    // alone.
    GngGLRecorder recorder(true);
    recorder.start();
    testing::internal::CaptureStderr();
    program->apply();
    log = testing::internal::GetCapturedStderr();
    // Not applied: the fixed pipeline is made current instead.
    EXPECT_EQ(recorder.count("glUseProgramObjectARB"), 1) << recorder.listing();
    // One call in total and one call with 0 are the same call, which proves that the failed
    // program itself was never bound.
    EXPECT_EQ(recorder.count("glUseProgramObjectARB", 0), 1) << recorder.listing();
    EXPECT_TRUE(program->needsLink());
    EXPECT_NE(log.find("did not compile"), std::string::npos) << log;
}

// Each frame the walk applies the node's state and goes back to its parent's, so a
// program that failed would be compiled and logged again at every frame.
TEST_F(ShaderTest, FailingProgramIsCompiledOnceAndDrawsWithTheFixedPipeline)
{
    // Both recorder and capture start before setSource, because that is where the compile happens.
    // Started later, they would miss the first compile and its message, and the counts of one
    // would not hold.
    GngGLRecorder recorder(true);
    recorder.start();
    testing::internal::CaptureStderr();
    BtkRefPtr<GngProgram> program = new GngProgram();
    BtkRefPtr<GngShader> broken = new GngShader();
    broken->setSource("void main() { this is not glsl; }\n", GL_FRAGMENT_SHADER_ARB);
    program->addShader(broken.get());
    GngState drawState;
    drawState.setAttribute(program.get());
    GngState parentState;
    // Switching to the empty parent state after each draw stops the cache from simply holding the
    // program, so every frame offers it again. Without a remembered failure this would give ten
    // attempts and ten messages.
    for (int frame = 0; frame < 10; ++frame) {
        state.apply(drawState);
        drawFullScreenQuad();
        state.apply(parentState);
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder.count("glCompileShaderARB"), 1) << recorder.listing();
    EXPECT_EQ(recorder.count("glLinkProgramARB"), 0);
    EXPECT_EQ(occurrences(log, "compile failed"), 1u) << log;
    EXPECT_EQ(occurrences(log, "fixed pipeline"), 1u) << log;
    // Equal counts mean that each use call passed 0.
    EXPECT_EQ(recorder.count("glUseProgramObjectARB"), recorder.count("glUseProgramObjectARB", 0));
    auto rgba = context.pixel(context.width() / 2, context.height() / 2);
    EXPECT_EQ(rgba[0], 255); // the fixed pipeline's white, not the program's orange
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 255);

    // A new shader is a new program: it is tried again.
    BtkRefPtr<GngShader> extra = new GngShader();
    program->addShader(extra.get());
    EXPECT_FALSE(program->linkFailed());
}

TEST_F(ShaderTest, LinkErrorIsAFailureWithTheDriversLog)
{
    BtkRefPtr<GngProgram> program = new GngProgram();
    BtkRefPtr<GngShader> vertex = new GngShader();
    // The helper is declared and called but has no body. That is valid for a single shader, so
    // compiling succeeds and the error appears at link time.
    ASSERT_TRUE(vertex->setSource("void helper();\nvoid main() { helper(); gl_Position = ftransform(); }\n",
                                  GL_VERTEX_SHADER_ARB));
    program->addShader(vertex.get());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(program->link());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[error]: GngProgram: link failed"), std::string::npos) << log;
    // A failed link must not ask the cache to send the program again, yet the program still counts
    // as unlinked.
    EXPECT_FALSE(program->needsApply());
    EXPECT_TRUE(program->needsLink());
}

TEST_F(ShaderTest, EmptySourceIsRefusedAfterTheObjectIsMade)
{
    BtkRefPtr<GngShader> shader = new GngShader();
    GngGLRecorder recorder(true);
    recorder.start();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shader->setSource("", GL_VERTEX_SHADER_ARB));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("GngShader::setSource failed: empty shader source!"), std::string::npos) << log;
    EXPECT_EQ(recorder.count("glCreateShaderObjectARB"), 1);
}

TEST_F(ShaderTest, ProgramWithoutShadersSwitchesShadersOff)
{
    GngProgram empty;
    GngGLRecorder recorder(true);
    recorder.start();
    // Besides returning false, link changes GL state here: it binds program 0, so no earlier
    // program stays in use.
    EXPECT_FALSE(empty.link());
    EXPECT_EQ(recorder.count("glUseProgramObjectARB", 0), 1);
}

TEST(ProgramRecord, RoundTripsWithAndWithoutEmbeddedSources)
{
    for (bool embedded : {false, true}) {
        GngProgram program;
        program.embedded = embedded;
        BtkRefPtr<GngShader> shader = new GngShader();
        // This test has no GL context, so the recorder must be in place before setSource issues
        // its compile calls.
        GngGLRecorder recorder(false); // no GL: record the compile only
        recorder.start();
        shader->setSource("void main() {}\n", GL_FRAGMENT_SHADER_ARB);
        program.addShader(shader.get());
        program.uniform("levels").setInts({3, 4});
        // Looking up an unknown name adds a uniform with no type or values. It has to survive the
        // round trip as the second entry, with type 0.
        program.uniform("unset");
        GngObjectIO out;
        ASSERT_TRUE(program.write(out));

        GngObjectIO in(out.bytes());
        GngProgram back;
        ASSERT_TRUE(back.read(in)) << "embedded " << embedded;
        // Nothing left over shows that read consumes exactly what write produced, which matters
        // when another record follows in the same stream.
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_TRUE(back.needsLink());
        ASSERT_EQ(back.shaders().size(), 1u);
        EXPECT_EQ(back.shaders()[0]->getType(), GLenum(GL_FRAGMENT_SHADER_ARB));
        EXPECT_EQ(back.shaders()[0]->getSource(), embedded ? "void main() {}\n" : "");
        ASSERT_EQ(back.uniforms().size(), 2u);
        EXPECT_EQ(back.uniforms()[0].ints, (std::vector<int32_t>{3, 4}));
        // Values read back are marked as changed so that they get sent once the program is linked.
        EXPECT_TRUE(back.uniforms()[0].changed);
        EXPECT_EQ(back.uniforms()[1].type, 0);
    }
}

TEST(ProgramRecord, HostileCountsAreRefused)
{
    GngObjectIO out;
    out.writeU8(1);
    out.writeU16(60000); // shaders that the record does not hold
    // The record ends right after the count, three bytes in all, so read must report failure when
    // the promised shaders can't be read.
    GngObjectIO in(out.bytes());
    GngProgram program;
    EXPECT_FALSE(program.read(in));
}

TEST(Uniform, SizingNeverShrinks)
{
    GngUniform u;
    u.floats = {1, 2, 3, 4};
    // Asking for 2 floats leaves all 4 in place but still sets the type. The ints then grow from
    // empty to 3 zeros in their own vector, and the type follows the latest call.
    u.setFloatSize(2);
    EXPECT_EQ(u.floats.size(), 4u);
    EXPECT_EQ(u.type, GngUniform::FLOAT);
    u.setIntSize(3);
    EXPECT_EQ(u.ints, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(u.type, GngUniform::INT);
}
