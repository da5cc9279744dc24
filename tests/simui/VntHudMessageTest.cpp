// The HUD's message queue: order by priority, ageing of the front message only, clearing,
// prompts that hold the rest back, and the box size of a message's text.
#include "WidgetTestSupport.h"

#include "simui/hud/VntHud.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HudMessageTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // One font fills all four slots, so a text measures the same whichever slot the HUD takes
        // its font from.
        hud.setFonts(font.get(), font.get(), font.get(), font.get());
    }
    // Texts from front to back, so the first string belongs to the message now on show.
    std::vector<std::string> order() const
    {
        std::vector<std::string> texts;
        for (const auto& message : hud.messages)
            texts.push_back(message->text);
        return texts;
    }

    VntHud hud;
};

TEST_F(HudMessageTest, QueueStandsByPriorityNewestFirstAmongEquals)
{
    // Rows list the messages in the order they are added. In the third row, b arrives after a with
    // the same priority 1 and so stands ahead of it, while -5 shows that negative priorities sort
    // below the rest.
    struct Case
    {
        std::vector<std::pair<const char*, int>> queued;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"zero", 0}, {"ten", 10}, {"one", 1}}, {"ten", "one", "zero"}},
        {{{"older", 0}, {"newer", 0}}, {"newer", "older"}},
        {{{"a", 1}, {"low", -5}, {"b", 1}, {"top", 10}}, {"top", "b", "a", "low"}},
    };
    for (const Case& c : cases) {
        // Empties the queue between rows: priority 1000 and whatever is below it goes, and no row
        // uses more than 10.
        hud.clearMessages(1000);
        for (const auto& [text, priority] : c.queued)
            hud.addMessage(text, 1.0, priority);
        EXPECT_EQ(order(), c.expected);
    }
}

TEST_F(HudMessageTest, OneSecondMessageAtSixtyFramesGoesOnTheSixtyThirdUpdate)
{
    // A frame of 1/60 s counts as 16 whole milliseconds: 62 updates give 992, still within the
    // 1000 allowed, and the 63rd reaches 1008.
    hud.addMessage("Tow activated", 1.0, 0);
    for (int update = 1; update <= 62; ++update) {
        hud.update(1.0 / 60.0);
        ASSERT_NE(hud.frontMessage(), nullptr) << "gone after update " << update;
    }
    EXPECT_EQ(hud.frontMessage()->elapsed, 992u);
    hud.update(1.0 / 60.0);
    EXPECT_EQ(hud.frontMessage(), nullptr);
}

TEST_F(HudMessageTest, ElapsedEqualToTheDisplayTimeIsStillShown)
{
    // 0.032 s is kept as 32 ms, and two updates of 16 ms land exactly on it. The message leaves
    // only when elapsed is greater, so one further millisecond is enough.
    hud.addMessage("short", 0.032, 0);
    hud.update(0.016);
    hud.update(0.016);
    ASSERT_NE(hud.frontMessage(), nullptr);
    EXPECT_EQ(hud.frontMessage()->elapsed, hud.frontMessage()->displayTime);
    hud.update(0.001);
    EXPECT_EQ(hud.frontMessage(), nullptr);
}

TEST_F(HudMessageTest, ClearMessagesRemovesThatPriorityAndBelowAndCountsThem)
{
    // Three of the five are at or below 0 (0, -1 and the second 0); 10 and 1 stay.
    for (int priority : {0, 10, -1, 1, 0})
        hud.addMessage("p" + std::to_string(priority), 1.0, priority);
    EXPECT_EQ(hud.clearMessages(0), 3);
    EXPECT_EQ(order(), (std::vector<std::string>{"p10", "p1"}));
    EXPECT_EQ(hud.clearMessages(0), 0);
}

TEST_F(HudMessageTest, BehindThePausePromptMessagesNeitherShowNorAge)
{
    // With a display time of 0 the prompt does not expire: it outlasts the 600 updates, about ten
    // seconds. The reference held here keeps the object alive after its removal, so it can be
    // queued again at the end.
    BtkRefPtr<VntHudMessage> paused = hud.createMessage("Paused, press 'p' to continue", 0.0, 10);
    EXPECT_TRUE(hud.messages.empty()) << "created, not queued";
    hud.queueMessage(paused.get());
    hud.addMessage("Screen shot saved", 1.0, 0);
    for (int i = 0; i < 600; ++i)
        hud.update(1.0 / 60.0);
    ASSERT_EQ(hud.messages.size(), 2u);
    EXPECT_EQ(hud.frontMessage()->text, "Paused, press 'p' to continue");
    // Had its time been running, this one-second message would have expired long before the 600th
    // update.
    EXPECT_EQ(hud.messages.back()->elapsed, 0u);

    EXPECT_TRUE(hud.removeMessage(paused.get()));
    EXPECT_FALSE(hud.removeMessage(paused.get())) << "no longer queued";
    ASSERT_NE(hud.frontMessage(), nullptr);
    EXPECT_EQ(hud.frontMessage()->text, "Screen shot saved");
    EXPECT_EQ(hud.frontMessage()->elapsed, 0u) << "shows with its full time";
    // The owner keeps the prompt for the next pause.
    hud.queueMessage(paused.get());
    EXPECT_EQ(hud.frontMessage(), paused.get());
}

TEST_F(HudMessageTest, QueuedTwiceOneRemoveTakesOnlyTheFirstEntry)
{
    // The queue does not merge duplicates: the same object takes two entries, and one removal
    // leaves the other in place.
    BtkRefPtr<VntHudMessage> prompt = hud.createMessage("Really quit? [Y/N]", 0.0, 10);
    hud.queueMessage(prompt.get());
    hud.queueMessage(prompt.get());
    EXPECT_TRUE(hud.removeMessage(prompt.get()));
    EXPECT_EQ(hud.messages.size(), 1u);
}

TEST_F(HudMessageTest, MessageNotMadeByTheHudIsRefused)
{
    // Built directly instead of through createMessage(), so queueMessage() leaves the queue as it
    // was.
    BtkRefPtr<VntHudMessage> foreign(new VntHudMessage("elsewhere", 1.0, 0));
    hud.queueMessage(foreign.get());
    EXPECT_TRUE(hud.messages.empty());
}

TEST_F(HudMessageTest, ColouredFormKeepsTheColourAndEveryTextIsMeasured)
{
    const float red[4] = {1, 0, 0, 0.5f};
    hud.addMessage("Gear down", red, 2.0, 0);
    VntTextMessage* message = hud.frontMessage();
    EXPECT_EQ(message->colour, GngVec4f(1, 0, 0, 0.5f));
    EXPECT_EQ(message->displayTime, 2000u);
    // The fixture's font measures 8 pixels per character and 10 in height, so nine characters give
    // 72.
    EXPECT_EQ(message->width, 9 * 8);
    EXPECT_EQ(message->height, 10);
    message->setText("Gear down and locked");
    EXPECT_EQ(message->width, 20 * 8) << "the box follows the new text";
    message->setText("Up");
    EXPECT_EQ(message->width, 2 * 8);
}

TEST_F(HudMessageTest, MessageWithoutFontMeasuresNothingAndStillExpires)
{
    // This HUD never gets setFonts(). Drawing has to cope with the missing font too, and the time
    // still runs: 600 ms is past the 500 allowed.
    VntHud bare;
    bare.addMessage("no font", 0.5, 0);
    ASSERT_NE(bare.frontMessage(), nullptr);
    EXPECT_EQ(bare.frontMessage()->width, 0);
    EXPECT_EQ(bare.frontMessage()->height, 0);
    bare.frontMessage()->drawCentred(100, 100);
    bare.update(0.6);
    EXPECT_EQ(bare.frontMessage(), nullptr);
}

} // namespace
