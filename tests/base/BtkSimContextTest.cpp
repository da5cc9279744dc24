#include "base/BtkSimContext.h"

#include <gtest/gtest.h>

namespace {
class FakeContext : public BtkNullSimContext
{
public:
    double timeScale() const override { return 4.0; }
};
} // namespace

// Checks that a default context answers until another is installed, and that installing null
// brings that same object back.
TEST(SimContext, NullContextStandsInUntilOneIsInstalled)
{
    BtkSimContext& before = BtkSimContext::current();
    EXPECT_EQ(before.timeScale(), 1.0);
    EXPECT_FALSE(before.isMultiplayer());
    EXPECT_TRUE(before.simulationLock().tryLock());
    before.simulationLock().unlock();

    FakeContext fake;
    BtkSimContext::install(&fake);
    EXPECT_EQ(&BtkSimContext::current(), &fake);
    EXPECT_EQ(BtkSimContext::current().timeScale(), 4.0);
    // `fake` is a local, so without this current() would go on referring to it after the test.
    BtkSimContext::install(nullptr);
    EXPECT_EQ(&BtkSimContext::current(), &before);
}
