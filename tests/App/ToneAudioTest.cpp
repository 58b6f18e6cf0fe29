// The stand-in sounds: a play request becomes a tone at the clip's frequency times the
// source's pitch, lasting the clip's played length, and Stop silences its source.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "App/cuberun/ToneAudio.h"

namespace cuberun {
namespace {

engine::AudioPlayRequest Request(float frequency, float pitch, float length, engine::ObjectId source) {
  engine::AudioPlayRequest r;
  r.kind = engine::AudioPlayRequest::Kind::OneShot;
  r.clip = "merge";
  r.frequency = frequency;
  r.pitch = pitch;
  r.length = length;
  r.source = source;
  return r;
}

// Rising zero crossings per second of a mono buffer.
double Frequency(const std::vector<float>& s) {
  int crossings = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0.f && s[i] >= 0.f) ++crossings;
  return crossings * static_cast<double>(ToneAudio::kSampleRate) / static_cast<double>(s.size());
}

TEST(ToneAudioTest, PitchScalesTheToneAndTheLength) {
  struct Case {
    float frequency, pitch, length;
    double expectHz;
    int expectSamples;  // how long it sounds
  };
  const Case cases[] = {
      {440.f, 1.f, 0.2f, 440.0, ToneAudio::kSampleRate / 5},
      {440.f, 2.f, 0.2f, 880.0, ToneAudio::kSampleRate / 10},
      {300.f, -0.5f, 0.1f, 150.0, ToneAudio::kSampleRate / 5},
      {500.f, 1.f, 10.f, 500.0, static_cast<int>(ToneAudio::kMaxToneSeconds * ToneAudio::kSampleRate)},
  };
  for (const Case& c : cases) {
    ToneAudio audio;
    const engine::AudioPlayRequest r = Request(c.frequency, c.pitch, c.length, {1, 1});
    audio.Handle({&r, 1});
    std::vector<float> samples(static_cast<std::size_t>(c.expectSamples));
    audio.Mix(samples);
    // One zero crossing more or less is the counting's own error.
    const double slack = c.expectHz * 0.02 + ToneAudio::kSampleRate / static_cast<double>(samples.size());
    EXPECT_NEAR(Frequency(samples), c.expectHz, slack) << c.frequency << " x " << c.pitch;
    EXPECT_EQ(audio.activeVoices(), 0u) << "ends after its length";
  }
}

TEST(ToneAudioTest, StopSilencesOnlyItsSourceAndPitchZeroIsSilent) {
  ToneAudio audio;
  std::vector<engine::AudioPlayRequest> requests = {Request(440.f, 1.f, 0.5f, {1, 1}),
                                                    Request(660.f, 1.f, 0.5f, {2, 1}),
                                                    Request(660.f, 0.f, 0.5f, {3, 1})};
  audio.Handle(requests);
  EXPECT_EQ(audio.activeVoices(), 2u);
  engine::AudioPlayRequest stop;
  stop.kind = engine::AudioPlayRequest::Kind::Stop;
  stop.source = {1, 1};
  audio.Handle({&stop, 1});
  EXPECT_EQ(audio.activeVoices(), 1u);
  std::vector<float> samples(4800);
  audio.Mix(samples);
  EXPECT_NEAR(Frequency(samples), 660.0, 30.0);
  for (float s : samples) ASSERT_LE(std::abs(s), 1.f);
}

}  // namespace
}  // namespace cuberun
