/*
 * Copies the line into the object's own buffer and records each token as a view into that buffer,
 * so tokens live only as long as the object; that is why copying is deleted.
 */
#include "devices/ReplyTokens.h"

#include <cstring>

size_t CopyToTokenBuffer(char (&buffer)[kTokenBufferSize], const char* text)
{
    size_t length = 0;
    // A null text copies as an empty line.
    if (text)
        while (length < kTokenBufferSize - 1 && text[length] != '\0')
            ++length;
    std::memcpy(buffer, text ? text : "", length);
    buffer[length] = '\0';
    return length;
}

ReplyTokens::ReplyTokens(const char* line, const char* delimiters)
{
    const size_t length = CopyToTokenBuffer(m_buffer, line);
    const std::string_view delims(delimiters ? delimiters : "");
    size_t i = 0;
    while (m_count < kMaxTokens) {
        // Leading and repeated delimiters are skipped: with "," the line "OK,,12," gives just the
        // two tokens OK and 12.
        while (i < length && delims.find(m_buffer[i]) != std::string_view::npos)
            ++i;
        if (i == length)
            break;
        const size_t start = i;
        while (i < length && delims.find(m_buffer[i]) == std::string_view::npos)
            ++i;
        m_tokens[m_count++] = std::string_view(m_buffer + start, i - start);
    }
}

std::string_view ReplyTokens::operator[](size_t index) const
{
    return index < m_count ? m_tokens[index] : std::string_view();
}

bool ReplyTokens::StartWith(std::initializer_list<std::string_view> expected) const
{
    // An empty list always matches.
    if (expected.size() > m_count)
        return false;
    size_t i = 0;
    for (std::string_view token : expected)
        if (m_tokens[i++] != token)
            return false;
    return true;
}
