// The hero's power-ups: pick-ups by tag, the timeouts that are never cancelled, durations taken
// at the load and kept by a running timeout, and the level controller's switch-off.

#include "CollectiblesFixture.h"
#include "services/GPGSIds.h"

namespace {

class PowerUpTimes : public CollectiblesFixture {};

TEST_F(PowerUpTimes, PickUpSwitchesItsKindOnWithoutTouchingStock) {
    // The flag is a member pointer, so one loop can check all three kinds. The visual is the child
    // index under PowerUps.
    struct Case {
        const char* tag;
        bool PowerUps::*flag;
        int visual;
    };
    const Case cases[] = {{"Magnet", &PowerUps::Magnet, 1}, {"Shield", &PowerUps::Shield, 0},
                          {"2x", &PowerUps::power2x, 2}};
    // Three stocks of 7 add up to 21; a pick-up that also counted as stock would make it 22.
    PlayerManeger::TotalMagnets = PlayerManeger::TotalShields = PlayerManeger::Total2x = 7;
    float x = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        powers->MagnetTime = powers->ShieldTime = powers->TimeOut2x = 30;
        Ref<GameObject> pickUp = pickUpAt(c.tag, x, 0);
        // The pick-up exists but the hero is elsewhere, which shows that contact, not creation,
        // switches the flag on.
        frames(2);
        EXPECT_FALSE(powers->*c.flag);
        heroTo(x, 0);
        frames(2);
        EXPECT_TRUE(powers->*c.flag);
        EXPECT_TRUE(visual(c.visual)->activeSelf());
        EXPECT_FALSE(pickUp) << "the pick-up is removed";
        EXPECT_EQ(PlayerManeger::TotalMagnets + PlayerManeger::TotalShields + PlayerManeger::Total2x, 21);
        // The next pick-up must appear away from where the hero now stands, or it would be taken
        // before the first check.
        x += 5;
    }
    EXPECT_TRUE(services.isUnlocked(GPGSIds::achievement_collect_first_powerup));
    Ref<GameObject> odd = pickUpAt("Coins", x, 0);
    heroTo(x, 0);
    frames(2);
    EXPECT_TRUE(odd) << "a tag that names no power-up is left alone";
}

TEST_F(PowerUpTimes, SecondPickUpDoesNotExtendTheFirst) {
    powers->TimeOut2x = 5;
    powers->power2x = true;
    powers->ManageCorutines(3);
    seconds(3);
    powers->ManageCorutines(3);
    // This reaches 4.9 s after the first start, and the next wait 5.1 s. Had the second call
    // restarted the timeout, the flag would last until 8 s.
    seconds(1.9);
    EXPECT_TRUE(powers->power2x);
    seconds(0.2);
    EXPECT_FALSE(powers->power2x) << "off 5 s after the first";
    EXPECT_FALSE(visual(2)->activeSelf());
}

TEST_F(PowerUpTimes, TimeoutsStandStillWhilePaused) {
    powers->ShieldTime = 2;
    powers->Shield = true;
    powers->ManageCorutines(2);
    seconds(1);
    // One of the two seconds is used up by now. The five paused seconds add nothing, and 1.1 more
    // after resuming bring the scaled time to 2.1.
    Time::setTimeScale(0);
    seconds(5);
    EXPECT_TRUE(powers->Shield);
    Time::setTimeScale(1);
    seconds(1.1);
    EXPECT_FALSE(powers->Shield);
}

TEST_F(PowerUpTimes, RestartSwitchesOffAtOnceAndTheOldTimeoutStillEndsALaterOne) {
    powers->MagnetTime = 5;
    powers->Magnet = true;
    powers->ManageCorutines(1);
    seconds(1);
    // This clears flags and visuals but leaves the timeout running, which the rest of the test
    // depends on.
    for (int i = 0; i < powers->totalPowerUps; ++i) powers->disablePowerUps(i);
    EXPECT_FALSE(powers->Magnet);
    EXPECT_FALSE(visual(1)->activeSelf());
    seconds(1);
    powers->Magnet = true;
    powers->ManageCorutines(1); // its own timeout would end at 7 s
    // The second start was at 2 s, so this ends at 5.1 s. Both timeouts clear the same flag, so
    // the earlier one cuts the later power-up short.
    seconds(3.1);
    EXPECT_FALSE(powers->Magnet) << "the first timeout ends at 5 s";
}

TEST_F(PowerUpTimes, DurationsComeFromTheStoreAndARunningTimeoutKeepsItsOwn) {
    PlayerManeger::MagnetDuration = 2;
    PlayerManeger::ShieldDuration = 7;
    PlayerManeger::Duration2x = 9;
    powers->setPowerUps();
    EXPECT_EQ(powers->MagnetTime, 2);
    EXPECT_EQ(powers->ShieldTime, 7);
    EXPECT_EQ(powers->TimeOut2x, 9);
    powers->Magnet = true;
    powers->ManageCorutines(1);
    PlayerManeger::MagnetDuration = 20;
    PlayerManeger::PowersUpgrade(); // no camera here: stores only
    // The reload changes the duration for later starts only. The running timeout began with 2 and
    // still ends then, just before the 2.1 s check.
    powers->setPowerUps();
    seconds(2.1);
    EXPECT_FALSE(powers->Magnet);
    EXPECT_EQ(Prefs::GetInt("MagnetDuration"), 20);
}

TEST_F(PowerUpTimes, UnknownKindsChangeNothing) {
    // The two methods number differently: ManageCorutines takes 1 to 3 and disablePowerUps 0 to 2,
    // so 3 is valid for the first and unknown to the second.
    for (int a : {0, 4, -1}) powers->ManageCorutines(a);
    for (int a : {3, -1}) powers->disablePowerUps(a);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(visual(i)->activeSelf());
}

} // namespace
