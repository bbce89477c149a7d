#pragma once
// Splits a text at a one-character delimiter: receiver replies line by line ("\n") on the GPS
// setup page, blend-profile fields ("*").
#include <string>

class HVLTokenizer {
public:
    explicit HVLTokenizer(std::string text);
    virtual std::string NextToken();
    virtual bool HasMoreTokens() const;
    virtual ~HVLTokenizer() = default;

    void SetDelimiter(std::string delimiter);

private:
    std::string m_rest;
    std::string m_delimiter = " ";
    bool m_lastPending = false;
};
