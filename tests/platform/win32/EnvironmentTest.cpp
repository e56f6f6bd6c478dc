/*
 * Sets variables through the system's calls and reads them back both there and with getenv, which
 * shows the stored UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/Environment.h"
#include "platform/win32/LastError.h"

namespace {

TEST(EnvironmentTest, ValuesConvertAndNamesIgnoreCase) {
    ASSERT_TRUE(SetEnvironmentVariableA("VelmoraTestVar", "网络传真"));
    EXPECT_STREQ(std::getenv("VelmoraTestVar"), reinterpret_cast<const char*>(u8"网络传真"));
    char buf[32];
    // Four characters of two GBK bytes each; the terminator is not counted, but the size needed,
    // 9, includes it.
    EXPECT_EQ(GetEnvironmentVariableA("VELMORATESTVAR", buf, sizeof buf), 8u);
    EXPECT_STREQ(buf, "网络传真");
    EXPECT_EQ(GetEnvironmentVariableA("VelmoraTestVar", buf, 8), 9u);  // the size needed

    // Setting under another case replaces the one variable.
    ASSERT_TRUE(SetEnvironmentVariableA("VELMORATESTVAR", ""));
    EXPECT_EQ(std::getenv("VelmoraTestVar"), nullptr);
    // Zero is returned for an empty value as well as a missing one, so the last error must be
    // reset to tell them apart.
    SetLastError(12345);
    EXPECT_EQ(GetEnvironmentVariableA("velmoratestvar", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    ASSERT_TRUE(SetEnvironmentVariableA("VelmoraTestVar", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("VelmoraTestVar", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
}

}  // namespace
