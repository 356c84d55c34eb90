/*
 * Writes one message at each of the four levels to a RecordingLog and compares the levels it kept
 * with the row for that minimum. Each row builds its own log, so nothing kept under one minimum
 * can show up in the next row.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <vector>

using engine::LogLevel;

TEST(Log, TheMinimumLevelKeepsItselfAndEveryMoreSevereLevel) {
    struct Case {
        LogLevel minimum;
        std::vector<LogLevel> kept;
    };
    const Case cases[] = {
        {LogLevel::Debug, {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}},
        {LogLevel::Info, {LogLevel::Info, LogLevel::Warning, LogLevel::Error}},
        {LogLevel::Warning, {LogLevel::Warning, LogLevel::Error}},
        {LogLevel::Error, {LogLevel::Error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.minimum));
        engine::RecordingLog log;
        log.setMinimumLevel(c.minimum);
        log.debug("mDown");
        log.info("started");
        log.warning("no sound");
        log.error("bad file");
        std::vector<LogLevel> kept;
        // Comparing whole vectors checks order and count as well: with Warning as the minimum,
        // exactly Warning then Error must remain.
        for (const auto& line : log.lines()) {
            kept.push_back(line.level);
        }
        EXPECT_EQ(kept, c.kept);
    }
    engine::RecordingLog fresh;
    fresh.debug("mDown");
    EXPECT_EQ(fresh.texts(LogLevel::Debug).size(), 1u) << "a new log writes every level";
}
