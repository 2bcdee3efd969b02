// The setup's start-up guard message: the system's own words for what went
// wrong stand between the quotes of a fixed head and tail.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace zirk::testing {

inline void ExpectGuardMessage(const std::string& text) {
    const std::string head = std::string(
        "При загрузке программы ZIRKSetup возникла системная ошибка EInOutError\r\nс "
        "диагностикой \"");
    const std::string tail = std::string(
        "\".\r\nВозможно, программа запущена с носителя, недоступного для записи (например, с "
        "компакт-диска).");
    ASSERT_GT(text.size(), head.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

}  // namespace zirk::testing
