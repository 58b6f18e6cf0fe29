// Audio sources: how long a clip plays at a pitch, one-shots, stop, and the record of
// requests the front-end plays from.
#include <gtest/gtest.h>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"

namespace engine {
namespace {

// The clip lasts exactly one second, so a play time in seconds is also the share of the clip heard
// at pitch 1.
class AudioSourceTest : public ::testing::Test {
 protected:
  HeadlessDriver driver;
  std::shared_ptr<AudioClip> merge = AudioClip::Create("merge", 1.f, 660.f);
  AudioSource* source = nullptr;

  void SetUp() override {
    // The request record is static and outlives a test, so leftovers are dropped before anything
    // is counted.
    AudioSystem::TakePlayRequests();
    GameObject* go = GameObject::Create("Cube");
    go->transform().SetPosition({1.f, 2.f, 3.f});
    source = go->AddComponent<AudioSource>(merge);
  }
  // Frames of 1/8 s (exact in binary).
  void Run(float seconds) { driver.Step(static_cast<int>(seconds * 8.f + 0.5f), 0.125f); }
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOverThePitch) {
  struct Case {
    float pitch;
    float stillPlaying, stopped;  // seconds after Play
  };
  // Each pair is one frame apart around the end, 1 s divided by the size of the pitch: 0.5 s at
  // pitch 2, 2 s at 0.5. A pitch of -2 lasts as long as 2.
  const Case cases[] = {{1.f, 0.875f, 1.f}, {2.f, 0.375f, 0.5f}, {0.5f, 1.875f, 2.f}, {-2.f, 0.375f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    source->SetPitch(c.pitch);
    source->Play();
    Run(c.stillPlaying);
    EXPECT_TRUE(source->isPlaying());
    Run(c.stopped - c.stillPlaying);
    EXPECT_FALSE(source->isPlaying());
  }
}

TEST_F(AudioSourceTest, PitchChangeMidPlayChangesTheRest) {
  source->Play();
  Run(0.5f);  // half the clip at pitch 1
  source->SetPitch(0.25f);
  Run(1.875f);  // 0.46875 of the remaining 0.5 s of clip
  EXPECT_TRUE(source->isPlaying());
  // One more frame adds 0.125 * 0.25 = 0.03125 s of clip, which completes the second exactly.
  Run(0.125f);
  EXPECT_FALSE(source->isPlaying());
  // Playback runs in unscaled time: a paused game hears its sounds end.
  Time::SetTimeScale(0.f);
  source->SetPitch(1.f);
  source->Play();
  Run(1.f);
  EXPECT_FALSE(source->isPlaying());
  // The time scale is global, so it is put back for the tests that follow.
  Time::SetTimeScale(1.f);
}

TEST_F(AudioSourceTest, PlayRestartsOneShotsOverlapAndStopEndsAll) {
  source->Play();
  Run(0.75f);
  source->Play();  // from the start again
  Run(0.75f);
  // 1.5 s have passed since the first Play, so only a restart can explain a sound that is still
  // running.
  EXPECT_TRUE(source->isPlaying());
  Run(0.25f);
  EXPECT_FALSE(source->isPlaying());

  auto hit = AudioClip::Create("hit", 2.f);
  source->PlayOneShot(hit, 0.5f);
  Run(1.5f);
  EXPECT_TRUE(source->isPlaying()) << "a one-shot counts as playing";
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  source->loop = true;
  source->Play();
  Run(5.f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.f, 1e-4f) << "five whole loops";
  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying()) << "deactivating stops it";
}

TEST_F(AudioSourceTest, RequestsCarryWhatTheFrontEndPlays) {
  source->volume = 0.8f;
  source->SetPitch(1.5f);
  source->Play();
  source->PlayOneShot(AudioClip::Create("coin", 0.2f), 0.5f);
  source->Stop();
  source->SetEnabled(false);
  source->Play();  // a disabled source is silent
  source->SetEnabled(true);
  source->clip = nullptr;
  source->Play();  // nothing to play

  const auto requests = AudioSystem::TakePlayRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].kind, AudioPlayRequest::Kind::Play);
  EXPECT_EQ(requests[0].clip, "merge");
  EXPECT_FLOAT_EQ(requests[0].pitch, 1.5f);
  EXPECT_FLOAT_EQ(requests[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(requests[0].frequency, 660.f);
  EXPECT_EQ(requests[0].position, Vector3(1.f, 2.f, 3.f));
  EXPECT_EQ(requests[1].kind, AudioPlayRequest::Kind::OneShot);
  EXPECT_EQ(requests[1].clip, "coin");
  // The one-shot's scale multiplies the source volume: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(requests[1].volume, 0.4f);
  EXPECT_EQ(requests[2].kind, AudioPlayRequest::Kind::Stop);
  EXPECT_TRUE(AudioSystem::TakePlayRequests().empty());
}

TEST_F(AudioSourceTest, UnreadRequestsStayBounded) {
  const std::size_t limit = AudioSystem::recordLimit();
  // The dropped count keeps growing across tests, so only the difference is checked.
  const std::size_t droppedBefore = AudioSystem::droppedCount();
  AudioSystem::SetRecordLimit(3);
  for (int i = 0; i < 5; ++i) source->PlayOneShot(AudioClip::Create("s" + std::to_string(i), 0.1f));
  const auto requests = AudioSystem::TakePlayRequests();
  // Restored before the assertions, because a failing ASSERT leaves the test and would keep the
  // small limit for later tests.
  AudioSystem::SetRecordLimit(limit);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests.front().clip, "s2") << "the oldest go first";
  // Of s0 to s4, a limit of 3 keeps s2, s3 and s4 and drops two.
  EXPECT_EQ(AudioSystem::droppedCount() - droppedBefore, 2u);
}

}  // namespace
}  // namespace engine
