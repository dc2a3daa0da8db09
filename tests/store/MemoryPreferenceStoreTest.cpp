/*
 * Checks typed reads with their defaults, and how writes and saves are counted apart from the
 * saved snapshot. Each test builds its own store, so they share no state and can run in any order.
 */
#include "backends/store/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryPreferenceStoreTest, TypedReadsWithDefaults) {
    MemoryPreferenceStore store;
    store.SetInt("deckSize", 40);
    store.SetFloat("velocity", 0.75f);
    store.SetString("lang", "es");

    EXPECT_EQ(store.GetInt("deckSize", 48), 40);
    EXPECT_EQ(store.GetFloat("velocity", 0.5f), 0.75f);
    EXPECT_EQ(store.GetString("lang", "en"), "es");
    // A key of another type reads as missing: the stored 40 is not converted to 40.0f, and the
    // caller's default comes back.
    EXPECT_EQ(store.GetFloat("deckSize", 0.5f), 0.5f);
    EXPECT_EQ(store.GetInt("velocity", 48), 48);
    EXPECT_EQ(store.GetInt("lang", 48), 48);
    EXPECT_EQ(store.GetString("missing", "en"), "en");
    EXPECT_TRUE(store.HasKey("velocity"));
    EXPECT_FALSE(store.HasKey("missing"));
}

TEST(MemoryPreferenceStoreTest, CountsWritesAndSavesAndKeepsTheSavedSnapshot) {
    MemoryPreferenceStore store;
    store.SetInt("totalPointsPlayer", 10);
    store.SetInt("totalPointsCpu", 20);
    EXPECT_EQ(store.UnsavedWriteCount(), 2);
    EXPECT_FALSE(store.Saved().Has("totalPointsPlayer"));

    store.Save();
    EXPECT_EQ(store.UnsavedWriteCount(), 0);
    EXPECT_EQ(store.Saved().GetInt("totalPointsPlayer", 0), 10);

    // Writing the same value again still counts as a write that needs a save.
    store.SetInt("totalPointsPlayer", 10);
    EXPECT_EQ(store.UnsavedWriteCount(), 1);
    store.SetInt("totalPointsPlayer", 11);
    EXPECT_EQ(store.Saved().GetInt("totalPointsPlayer", 0), 10);
    // Four writes in all: 10 and 20 before the save, 10 and 11 after it. Save() resets only the
    // unsaved count.
    EXPECT_EQ(store.WriteCount(), 4);
    EXPECT_EQ(store.SaveCount(), 1);
}

}  // namespace
