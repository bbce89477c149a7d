#pragma once
// The failure the steps of FileOperations throw: the system's message for an error code, or a
// text of the class's own (code 0). Code 0 with an empty message is a cancel by the user.
#include <string>

class CFExeption {
public:
    CFExeption(std::string message, int code) : m_message(std::move(message)), m_code(code) {}
    virtual ~CFExeption() = default;

    bool IsCancel() const { return m_code == 0 && m_message.empty(); }

    std::string m_message;
    int m_code;
};
