// The C locale of the tests: switched for an object's lifetime, and a fixture whose cases run
// in C.UTF-8 (the terminal and the settings file convert through the locale's character set).
#pragma once

#include <clocale>
#include <gtest/gtest.h>
#include <string>

class ScopedLocale {
public:
    // Leaves the locale as it is when `name` is not installed: see Active().
    explicit ScopedLocale(const char* name)
        : m_previous(std::setlocale(LC_ALL, nullptr)), m_active(std::setlocale(LC_ALL, name) != nullptr)
    {
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

inline constexpr char kUtf8Locale[] = "C.UTF-8";

class Utf8LocaleTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!m_locale.Active())
            GTEST_SKIP() << kUtf8Locale << " locale not installed";
    }

private:
    ScopedLocale m_locale{kUtf8Locale};
};
