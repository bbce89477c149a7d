#pragma once
// Receiver replies taken apart into tokens. Every reply check works on its own copy of the
// line, so the line itself is never cut up; the telemetry's modem driver copies its answers
// the same way.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

inline constexpr size_t kTokenBufferSize = 512;

// Copies a reply line into a token buffer: at most 511 characters, then the terminator. A
// longer text is cut there. Returns the characters copied.
size_t CopyToTokenBuffer(char (&buffer)[kTokenBufferSize], const char* text);

// A line split at any of the delimiter characters. Runs of delimiters count as one and empty
// tokens are skipped; tokens beyond the twentieth are not looked at.
class ReplyTokens {
public:
    static constexpr size_t kMaxTokens = 20;

    ReplyTokens(const char* line, const char* delimiters);
    ReplyTokens(const ReplyTokens&) = delete;
    ReplyTokens& operator=(const ReplyTokens&) = delete;

    size_t Count() const { return m_count; }
    // Empty beyond the last token.
    std::string_view operator[](size_t index) const;
    // True when the first tokens are exactly these, in this order.
    bool StartWith(std::initializer_list<std::string_view> expected) const;

private:
    char m_buffer[kTokenBufferSize];
    std::array<std::string_view, kMaxTokens> m_tokens{};
    size_t m_count = 0;
};
