/*
 * Checks the intrusive count behind BtkRefPtr: objects start at zero, holders raise and lower the
 * count, and the release that reaches zero deletes the object unless canDelete() refuses. The test
 * classes report their destruction through a pointer to a counter local to the test, so that
 * counter must be declared before the holders and outlive them. Raw pointers kept beside the
 * holders read the count and are valid only while the object lives.
 */
#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts its deletions and refuses deletion while `busy` is set.
class Probe : public BtkObject
{
public:
    explicit Probe(int* deletions) : deletions_(deletions) {}
    ~Probe() override { ++*deletions_; }
    bool canDelete() override { return !busy; }
    bool busy = false;

private:
    int* deletions_;
};

// A list cell: the only reference to the next cell is held by the one before it.
class Cell : public BtkObject
{
public:
    explicit Cell(int* deletions) : deletions_(deletions) {}
    ~Cell() override { ++*deletions_; }
    BtkRefPtr<Cell> next;

private:
    int* deletions_;
};

// Appends behind a raw tail pointer, which adds no reference, so each cell ends with a count of
// exactly 1. For length 3 the loop runs with i = 1 and 2; a length below 1 still yields the head.
BtkRefPtr<Cell> makeChain(int length, int* deletions)
{
    BtkRefPtr<Cell> head(new Cell(deletions));
    Cell* tail = head.get();
    for (int i = 1; i < length; ++i) {
        tail->next = new Cell(deletions);
        tail = tail->next.get();
    }
    return head;
}

} // namespace

TEST(BtkObject, StartsAtZeroAndDeletesOnLastRelease)
{
    int deletions = 0;
    auto* probe = new Probe(&deletions);
    EXPECT_EQ(probe->refCount(), 0);
    {
        BtkRefPtr<Probe> a(probe);
        BtkRefPtr<Probe> b = a;
        EXPECT_EQ(probe->refCount(), 2);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(BtkObject, RefusedReleaseKeepsObjectAliveUntilItAgrees)
{
    int deletions = 0;
    auto* probe = new Probe(&deletions);
    probe->busy = true;
    BtkRefPtr<Probe> holder(probe);
    // The count falls to 0 but canDelete() refuses, so the object now lives without a holder and
    // `probe` is the only way back to it.
    holder.reset();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(probe->refCount(), 0);
    // The owner finishes its work and releases again.
    probe->busy = false;
    // Raises the count from 0 to 1, so that the next reset() reaches zero a second time and asks
    // canDelete() again.
    holder = probe;
    holder.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(BtkRefPtr, AssigningHeldPointerKeepsCount)
{
    int deletions = 0;
    BtkRefPtr<Probe> holder(new Probe(&deletions));
    Probe* raw = holder.get();
    // Releasing before taking would drop the count from 1 to 0 and delete the very object being
    // assigned.
    holder = raw;
    BtkRefPtr<Probe>& same = holder; // through a reference: a plain self-assignment draws a warning
    holder = same;
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(deletions, 0);
}

TEST(BtkRefPtr, AssignmentReleasesOldAndTakesNew)
{
    int deletions = 0;
    BtkRefPtr<Probe> holder(new Probe(&deletions));
    auto* second = new Probe(&deletions);
    holder = second;
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(second->refCount(), 1);
    BtkRefPtr<Probe> moved(std::move(holder));
    EXPECT_FALSE(holder);
    EXPECT_EQ(second->refCount(), 1);
}

TEST(BtkObject, EightThreadsLeaveTheCountExact)
{
    int deletions = 0;
    // Holds one reference throughout, so the count can't reach zero inside the threads and the
    // plain int `deletions` is written only after the joins.
    BtkRefPtr<Probe> keeper(new Probe(&deletions));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                BtkRefPtr<Probe> local(keeper.get());
                BtkRefPtr<Probe> copy = local;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Each pass adds two references and drops two, so a single lost update among the 160000 passes
    // would leave a count other than 1.
    EXPECT_EQ(keeper->refCount(), 1);
    EXPECT_EQ(deletions, 0);
    keeper.reset();
    EXPECT_EQ(deletions, 1);
}

// Stepping a holder to an object that only the old object keeps alive: the raw,
// holder and move forms all must take the child before the parent goes.
TEST(BtkRefPtr, AssigningChildOfHeldObjectKeepsChildAlive)
{
    using Step = void (*)(BtkRefPtr<Cell>&);
    const Step steps[] = {
        [](BtkRefPtr<Cell>& p) { p = p->next.get(); },
        [](BtkRefPtr<Cell>& p) { p = p->next; },
        [](BtkRefPtr<Cell>& p) { p = std::move(p->next); },
    };
    for (Step step : steps) {
        int deletions = 0;
        BtkRefPtr<Cell> p = makeChain(3, &deletions);
        step(p);
        // Only the head has gone. The second cell lost the head's reference but gained that of p,
        // hence its count of 1.
        EXPECT_EQ(deletions, 1);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->refCount(), 1);
        ASSERT_TRUE(p->next);
        step(p);
        EXPECT_EQ(deletions, 2);
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->next);
        p.reset();
        EXPECT_EQ(deletions, 3);
    }
}

TEST(BtkRefPtr, SelfAssignmentInEveryFormKeepsObject)
{
    int deletions = 0;
    BtkRefPtr<Cell> p(new Cell(&deletions));
    BtkRefPtr<Cell>& alias = p;
    p = alias.get();
    p = alias;
    p = std::move(alias);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->refCount(), 1);
    EXPECT_EQ(deletions, 0);
}
