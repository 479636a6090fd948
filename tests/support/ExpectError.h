// EXPECT_ERROR(statement, pattern): the statement throws CError and the
// error's message matches the regular expression (ECMAScript, searched, so
// anchor with ^ and $ to match the whole message).  Extra text for the
// failure report can be streamed in with <<, as with EXPECT_EQ.
#pragma once

#include "base/Error.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace tessarin;

namespace test_support {

template <typename Statement>
::testing::AssertionResult ThrowsErrorMatching(const char* statementText, const char*,
                                               Statement statement, const std::string& pattern) {
    try {
        statement();
    } catch (const CError& error) {
        if (std::regex_search(error.Message(), std::regex(pattern)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << statementText << " threw CError \"" << error.Message()
               << "\", expected to match \"" << pattern << "\"";
    }
    return ::testing::AssertionFailure() << statementText << " threw no CError";
}

} // namespace test_support

#define EXPECT_ERROR(statement, pattern)                                                           \
    EXPECT_PRED_FORMAT2(                                                                           \
        ::test_support::ThrowsErrorMatching, [&] { statement; }, pattern)
