/*
 * Checks when a requested scene load takes effect and in which order behaviours get their calls.
 * Recorders append tagged entries to a log owned by the test, which steps the driver and compares
 * the log with the expected sequence. A load waits for the next step; that step destroys the old
 * scene, builds the new one and takes it through awake, start, update and late update. A behaviour
 * attached in the middle of an update is woken at once but starts one frame later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/HeadlessDriver.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// Records every engine call, tagged with the scene it belongs to.
class Recorder : public Behaviour {
  public:
    Recorder(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    void Awake() override { log_.push_back(tag_ + ":awake"); }
    void Start() override { log_.push_back(tag_ + ":start"); }
    void Update(float) override { log_.push_back(tag_ + ":update"); }
    void LateUpdate(float) override { log_.push_back(tag_ + ":late"); }
    void OnDestroy() override { log_.push_back(tag_ + ":destroy"); }

  private:
    std::vector<std::string>& log_;
    std::string tag_;
};

class SceneLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"A", "B"}) {
            // The name is captured by value because the builder runs long after this loop. It
            // points to a string literal, so it stays valid.
            d.Registry().Register(name, [this, name](Scene& s) {
                s.CreateObject("controller").AddBehaviour<Recorder>(log, name);
            });
        }
    }
    std::vector<std::string> log;  // declared first: the driver's teardown still writes to it
    HeadlessDriver d;
};

TEST_F(SceneLoadTest, FirstFrameCreatesStartsAndStepsTheScene) {
    d.LoadScene("A");
    EXPECT_EQ(d.CurrentScene(), nullptr);
    d.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"A:awake", "A:start", "A:update", "A:late"}));
    EXPECT_EQ(d.CurrentSceneName(), "A");
}

TEST_F(SceneLoadTest, LoadRequestedDuringAFrameReplacesTheSceneAtTheNextBoundary) {
    d.LoadScene("A");
    d.Step();
    // Drops the entries of the first frame, so the comparison below covers only the change of
    // scene.
    log.clear();
    d.CurrentScene()->LoadScene("B");
    EXPECT_EQ(d.CurrentSceneName(), "A");  // nothing happens before the boundary
    d.Step();
    // A is destroyed before B wakes and gets no update in this frame, while B runs a whole frame
    // at once.
    EXPECT_EQ(log,
              (std::vector<std::string>{"A:destroy", "B:awake", "B:start", "B:update", "B:late"}));
    EXPECT_EQ(d.CurrentSceneName(), "B");
}

TEST_F(SceneLoadTest, UnknownSceneNameKeepsTheCurrentScene) {
    d.LoadScene("A");
    d.Step();
    // The request is accepted here and fails at the boundary, so the step is needed before the
    // check means anything.
    d.CurrentScene()->LoadScene("Nowhere");
    d.Step();
    EXPECT_EQ(d.CurrentSceneName(), "A");
}

}  // namespace

namespace {

TEST(BehaviourOrderTest, RunInAttachOrderAndDisabledOnesSkipTheirSteps) {
    std::vector<std::string> log;
    HeadlessDriver d;
    d.Registry().Register("S", [&](Scene& s) {
        s.CreateObject("controller").AddBehaviour<Recorder>(log, "ctl");
        GameObject& card = s.CreateObject("card");
        card.visible = false;  // hidden objects still run
        card.AddBehaviour<Recorder>(log, "card");
        // Disabled after it was attached. The log below shows that it is still woken and started,
        // and later destroyed, but gets neither update nor late update.
        s.CreateObject("off").AddBehaviour<Recorder>(log, "off").enabled = false;
    });
    d.LoadScene("S");
    d.Step();
    // Each phase runs over all the objects before the next begins: every awake comes before the
    // first start, and every update before the first late update.
    EXPECT_EQ(log, (std::vector<std::string>{"ctl:awake", "card:awake", "off:awake", "ctl:start",
                                             "card:start", "off:start", "ctl:update", "card:update",
                                             "ctl:late", "card:late"}));
    d.Registry().Register("Empty", [](Scene&) {});
    d.LoadScene("Empty");
    // Cleared after the load request and before the step, so only the teardown is logged. The new
    // scene is empty and adds nothing.
    log.clear();
    d.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"ctl:destroy", "card:destroy", "off:destroy"}));
}

TEST(BehaviourOrderTest, BehaviourAttachedDuringUpdateStartsNextFrame) {
    std::vector<std::string> log;
    HeadlessDriver d;
    struct Spawner : Behaviour {
        std::vector<std::string>* log = nullptr;
        void Update(float) override {
            // Without this guard a new object would appear in each frame, and the second step
            // would log a further awake.
            if (!done) {
                done = true;
                GetScene()->CreateObject("late").AddBehaviour<Recorder>(*log, "new");
            }
        }
        bool done = false;
    };
    d.Registry().Register(
        "S", [&](Scene& s) { s.CreateObject("spawner").AddBehaviour<Spawner>().log = &log; });
    d.LoadScene("S");
    d.Step();
    // The new behaviour misses even the late update of the frame that created it. Its start comes
    // at the beginning of the next one, ahead of its first update.
    EXPECT_EQ(log, (std::vector<std::string>{"new:awake"}));
    d.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"new:awake", "new:start", "new:update", "new:late"}));
}

}  // namespace
