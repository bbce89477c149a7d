/*
 * Consumes the text from the front: each token and the delimiter after it are erased, and once no
 * delimiter remains the rest is marked pending and returned by the next call.
 */
#include "foundation/HVLTokenizer.h"

HVLTokenizer::HVLTokenizer(std::string text) : m_rest(std::move(text)) {}

void HVLTokenizer::SetDelimiter(std::string delimiter)
{
    m_delimiter = std::move(delimiter);
}

bool HVLTokenizer::HasMoreTokens() const
{
    return m_lastPending || (!m_delimiter.empty() && m_rest.find(m_delimiter) != std::string::npos);
}

std::string HVLTokenizer::NextToken()
{
    if (m_lastPending) {
        m_lastPending = false;
        return m_rest;
    }
    const size_t at = m_delimiter.empty() ? std::string::npos : m_rest.find(m_delimiter);
    std::string token;
    if (at != std::string::npos) {
        token = m_rest.substr(0, at);
        // Erasing at + 1 drops exactly one character, the delimiter.
        m_rest.erase(0, at + 1);
    }
    if (m_delimiter.empty() || m_rest.find(m_delimiter) == std::string::npos)
        m_lastPending = true;
    return token;
}
