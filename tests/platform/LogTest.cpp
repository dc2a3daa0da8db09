/*
 * Checks that Log drops lines below its threshold, using a sink that collects each line as level
 * name and text, and that ParseLevel recognises names; level and sink are shared by the whole
 * process, so the fixture puts the saved level back after each test.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = Log::Level();
        Log::SetSink([this](LogLevel level, std::string_view line) {
            lines_.push_back(std::string(Log::LevelName(level)) + ":" + std::string(line));
        });
    }
    void TearDown() override {
        Log::SetSink({});
        Log::SetLevel(saved_);
    }
    LogLevel saved_{};
    std::vector<std::string> lines_;
};

TEST_F(LogTest, LinesBelowThresholdAreDropped) {
    Log::SetLevel(LogLevel::Info);
    Log::Debug("hidden");
    Log::Info("shown");
    Log::Error("also shown");
    EXPECT_EQ(lines_, (std::vector<std::string>{"info:shown", "error:also shown"}));
}

TEST_F(LogTest, OffSilencesEverything) {
    Log::SetLevel(LogLevel::Off);
    Log::Error("nothing");
    EXPECT_TRUE(lines_.empty());
}

TEST(LogParse, KnownAndUnknownNames) {
    LogLevel level = LogLevel::Info;
    EXPECT_TRUE(Log::ParseLevel("debug", level));
    EXPECT_EQ(level, LogLevel::Debug);
    EXPECT_FALSE(Log::ParseLevel("loud", level));
    // A failed parse leaves the output alone, so Debug from the first call is still there.
    EXPECT_EQ(level, LogLevel::Debug);
}

}  // namespace
